/*
 * Builds a board's objects in code, with no asset files for their structure. The Make functions
 * pair a name with a builder that receives a bare root object and adds its components and
 * children; CreateBoardObject hands these templates to the board, whose Awake copies the tile.
 * Tile copies share one animation controller, so triggers set by the board and the tile must use
 * the names given here. Sizes and offsets of the tile's parts are fractions of kTemplateCell,
 * which lets the board rescale a copy by a single ratio per axis.
 */
#include "game/board/board_templates.h"

#include <cmath>
#include <functional>
#include <utility>

#include "game/board/draw_line_effect.h"
#include "game/board/effect_lighning.h"
#include "game/board/handle_gameplay.h"
#include "game/board/onet_item.h"
#include "game/common/sprites.h"
#include "game/visuals/moving.h"

namespace game {

namespace {

// Removes a short-lived effect once it has played.
class FxLifetime : public Behaviour {
public:
    float seconds = 0.5f;

protected:
    // The builder assigns seconds after adding the component, so the value is read here and not at
    // construction.
    void Start() override { gameObject().engine().Destroy(gameObject(), seconds); }
};

constexpr float kHintLoop = 0.9f;  // seconds: one pulse of a hinted tile

// Shows the tile's hint frame while its animator plays the hint look, and its red frame while
// it plays the wrong-pair look, each with a glow pulse of its own; the animator's curves only
// scale, turn and fade the tile as a whole.
class TileMarks : public Behaviour {
public:
    Animator* anim = nullptr;
    Image* hintFrame = nullptr;
    Image* wrongFrame = nullptr;

protected:
    // The state is compared by name on every late update, so a frame goes out by itself as soon as
    // the animator leaves that state. With no animator, or a disabled one, kNone matches neither
    // name and both frames are hidden.
    void LateUpdate() override {
        const std::string& state = anim && anim->enabled() ? anim->currentState() : kNone;
        // Runs from 1 down to 0 and back once per kHintLoop. The hint frame's alpha is thus 1.0 at
        // 0 s, 0.6 at 0.45 s and 1.0 again at 0.9 s, so it is faintest when the hint clip has the
        // tile at its largest.
        const float pulse =
            0.5f + 0.5f * std::cos(anim ? anim->stateTime() * 2 * kPi / kHintLoop : 0);
        Mark(hintFrame, state == "hint", 0.6f + 0.4f * pulse);
        Mark(wrongFrame, state == "wrong", 1);
    }

private:
    static constexpr float kPi = 3.14159265f;
    inline static const std::string kNone;
    // Overwrites alpha only, so the tint chosen in the template survives; a frame that was not
    // wired up is skipped.
    static void Mark(Image* frame, bool on, float alpha) {
        if (!frame) return;
        frame->gameObject().SetActive(on);
        frame->color.a = alpha;
    }
};

// Keys are pairs of time and value, with time in seconds from the start of the clip.
AnimCurve Curve(AnimProperty property, std::vector<Keyframe> keys) {
    return AnimCurve{property, std::move(keys)};
}

AnimClip Clip(std::string name, float length, bool loop, std::vector<AnimCurve> curves,
              std::string endEvent = {}) {
    return AnimClip{std::move(name), length, loop, std::move(curves), std::move(endEvent)};
}

AnimTransition OnTrigger(std::vector<std::string> from, std::string to, std::string trigger) {
    AnimTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.trigger = std::move(trigger);
    return t;
}

// The flag name is fixed here and must match the one HandleGameplay::Swap clears on the animators.
AnimTransition OnFlag(std::vector<std::string> from, std::string to, bool value) {
    AnimTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.flag = "ispicked";
    t.flagValue = value;
    return t;
}

// Meant for clips that do not loop: the states handed to it below are all built with loop false.
AnimTransition OnEnd(std::string from, std::string to) {
    AnimTransition t;
    t.from = {std::move(from)};
    t.to = std::move(to);
    t.onClipEnd = true;
    return t;
}

GameObject& UiChild(GameObject& parent, const std::string& name, Vec2 size, Vec2 at = {}) {
    GameObject& go = parent.engine().CreateUiObject(name, &parent.transform(), size);
    go.transform().SetLocalPosition({at.x, at.y, 0});
    return go;
}

// Decorations pass false for raycastTarget so that a badge or glow lying over the tile does not
// take the tap meant for it.
Image& AddImage(GameObject& go, const Sprite& sprite, Color color, bool raycastTarget) {
    Image& img = go.AddComponent<Image>();
    img.sprite = sprite;
    img.color = color;
    img.raycastTarget = raycastTarget;
    return img;
}

// The one-shot clips that lead back to "idle" finish at scale 1 or at an upright angle (360
// degrees for "swap"), so the change of state shows no jump. Transition order matters: when Swap
// sets the "swap" trigger and clears "ispicked" on a picked tile, the trigger's entry comes first
// and the tile spins instead of dropping straight to "idle".
std::shared_ptr<const AnimatorController> BuildTileController() {
    using P = AnimProperty;
    auto c = std::make_shared<AnimatorController>();
    // A new tile therefore starts at scale 0 and stays unseen until the "showup" trigger reaches
    // it.
    c->entry = "hidden";
    c->states = {
        Clip("hidden", 1, true, {Curve(P::Scale, {{0, 0}})}),
        Clip("showup", 0.3f, false,
             {Curve(P::Scale, {{0, 0}, {0.18f, 1.12f}, {0.3f, 1}}),
              Curve(P::Alpha, {{0, 0}, {0.12f, 1}})}),
        Clip("idle", 1, true, {Curve(P::Scale, {{0, 1}})}),
        Clip("picked", 0.8f, true, {Curve(P::Scale, {{0, 1}, {0.4f, 1.08f}, {0.8f, 1}})}),
        Clip("hint", kHintLoop, true,
             {Curve(P::Scale, {{0, 1}, {kHintLoop / 2, 1.1f}, {kHintLoop, 1}})}),
        // A short shake: the tile was one of a rejected pair.
        Clip("wrong", 0.4f, false,
             {Curve(P::Rotation, {{0, 0},
                                  {0.05f, -10},
                                  {0.1f, 10},
                                  {0.15f, -8},
                                  {0.2f, 8},
                                  {0.27f, -4},
                                  {0.34f, 4},
                                  {0.4f, 0}})}),
        Clip("swap", 0.35f, false,
             {Curve(P::Rotation, {{0, 0}, {0.35f, 360}}),
              Curve(P::Scale, {{0, 1}, {0.17f, 0.7f}, {0.35f, 1}})}),
        Clip("correct", 0.35f, false,
             {Curve(P::Scale, {{0, 1}, {0.08f, 1.15f}, {0.35f, 0}}),
              Curve(P::Alpha, {{0, 1}, {0.35f, 0}})},
             "DisableAnimator"),
    };
    // "showup" is left out on purpose of this list: "hint" and "reset" have no transition out of
    // the pop-in, whereas "correct", "swap" and "wrong" name it themselves and can interrupt it.
    const std::vector<std::string> shown{"idle", "picked", "hint", "swap", "wrong"};
    // First match wins. Nothing leaves "correct": a removed tile always reaches its end event.
    // A tile not yet shown stays hidden, swallowing what is set on it meanwhile.
    c->transitions = {
        OnTrigger({"hidden", "showup", "idle", "picked", "hint", "swap", "wrong"}, "correct",
                  "correct"),
        OnTrigger({"hidden"}, "showup", "showup"),
        OnTrigger({"hidden"}, "hidden", "swap"),
        OnTrigger({"hidden"}, "hidden", "reset"),
        OnTrigger({"hidden"}, "hidden", "hint"),
        OnTrigger({"hidden"}, "hidden", "wrong"),
        OnTrigger({"showup", "idle", "picked", "hint", "swap", "wrong"}, "swap", "swap"),
        // Before the flags: the start tile of a rejected pair is let go in the same step.
        OnTrigger({"showup", "idle", "picked", "hint", "swap", "wrong"}, "wrong", "wrong"),
        OnTrigger(shown, "hint", "hint"),
        OnTrigger(shown, "idle", "reset"),
        OnFlag({"idle", "hint"}, "picked", true),
        OnFlag({"picked"}, "idle", false),
        OnEnd("showup", "idle"),
        OnEnd("swap", "idle"),
        OnEnd("wrong", "idle"),
    };
    return c;
}

// Children are added from back to front, so a new child's place in this sequence decides what it
// covers and what covers it.
void BuildTile(GameObject& root) {
    Transform& t = root.transform();
    t.SetIsRect(true);
    // FitToCell divides the board's cell by this size to get its ratio, so it has to agree with
    // the kTemplateCell fractions used for the children.
    t.SetSize({kTemplateCell, kTemplateCell});
    // The tile behaviour comes first: the link search looks it up on every collider it meets.
    OnetItem& item = root.AddComponent<OnetItem>();
    Image& frame = AddImage(root, sprites::kTile, Color::White(), true);
    Button& button = root.AddComponent<Button>();
    BoxCollider2D& box = root.AddComponent<BoxCollider2D>();
    box.size = {kTemplateCell, kTemplateCell};
    Animator& animator = root.AddComponent<Animator>();
    animator.controller = TileAnimatorController();
    root.AddComponent<Moving>().SetEnabled(false);
    TileMarks& marks = root.AddComponent<TileMarks>();  // after the animator: reads its state
    marks.anim = &animator;

    GameObject& glow =
        UiChild(root, "PickedEffect", {kTemplateCell * 1.14f, kTemplateCell * 1.14f});
    AddImage(glow, sprites::kGlow, Color::Rgb255(255, 226, 120, 220), false);
    glow.SetActive(false);
    // The frames lie over the tile's own frame and under its picture.
    auto markFrame = [&](const char* name, Color color) {
        GameObject& go = UiChild(root, name, {kTemplateCell * 1.06f, kTemplateCell * 1.06f});
        Image& image = AddImage(go, sprites::kTileMark, color, false);
        // Starts switched off; from then on TileMarks alone decides from the animator state
        // whether it shows.
        go.SetActive(false);
        return &image;
    };
    marks.hintFrame = markFrame("HintEffect", Color::Rgb255(40, 220, 255));
    marks.wrongFrame = markFrame("WrongEffect", Color::Rgb255(240, 50, 50));
    GameObject& picture = UiChild(root, "Picture", {kTemplateCell * 0.78f, kTemplateCell * 0.78f});
    // The picture is blank at this point; RandomPosition passes each tile its sprite through Init
    // when the board is dealt.
    Image& pictureImage = AddImage(picture, Sprite{}, Color::White(), true);
    // A corner badge, like the bomb's: a locked tile must still show its picture to be matched.
    GameObject& lock = UiChild(root, "Lock", {kTemplateCell * 0.52f, kTemplateCell * 0.52f},
                               {-kTemplateCell * 0.25f, -kTemplateCell * 0.25f});
    AddImage(lock, sprites::kLock, Color::White(), false);
    lock.SetActive(false);
    // The bomb sits in the corner opposite the lock because one tile can carry both marks. With
    // centred rects the bomb covers 12 to 48 on both axes and the lock -51 to 1, so they do not
    // overlap.
    GameObject& bomb = UiChild(root, "Explosion", {kTemplateCell * 0.36f, kTemplateCell * 0.36f},
                               {kTemplateCell * 0.3f, kTemplateCell * 0.3f});
    AddImage(bomb, sprites::kBomb, Color::White(), false);
    bomb.SetActive(false);
    GameObject& burst =
        UiChild(root, "CorrectEffect", {kTemplateCell * 1.3f, kTemplateCell * 1.3f});
    AddImage(burst, sprites::kSpark, Color::Rgb255(255, 240, 160), false);
    burst.SetActive(false);

    // These pointers refer to components and children of this same root, so they must be wired per
    // copy and not shared between tiles.
    item.itemImage = &pictureImage;
    item.imageBox = &frame;
    item.normalSprite = sprites::kTile;
    item.pickedSprite = sprites::kTilePicked;
    item.pickedEffect = &glow;
    item.correctEffect = &burst;
    item.explosionObject = &bomb;
    item.lockedObj = &lock;
    // Only the template is stored; no burst object is created while the tile is being built.
    item.UnlockFX = MakeUnlockFxTemplate();
    // The listener holds a Ref and looks it up on each click, so a click that comes after the tile
    // is gone does nothing instead of following a dangling pointer.
    button.AddListener([tile = Ref<OnetItem>(&item)] {
        if (OnetItem* it = tile.Get()) it->Pick();
    });
}

// For the segment lines, DrawLineEffect::Awake writes material and width again from its own
// fields, so changing those means changing the effect; the colour is set only here. The lightning
// line keeps everything given here.
GameObject& LineChild(GameObject& root, const std::string& name, const char* material, float width,
                      Color color) {
    GameObject& go = root.engine().CreateObject(name, &root.transform());
    LineRenderer& lr = go.AddComponent<LineRenderer>();
    lr.material = material;
    lr.startWidth = lr.endWidth = width;
    lr.startColor = lr.endColor = color;
    return go;
}

}  // namespace

// The function-local static is built on the first call and then handed out again, so all tiles
// point at one const controller. Nothing that differs between tiles may be stored in it.
std::shared_ptr<const AnimatorController> TileAnimatorController() {
    static const std::shared_ptr<const AnimatorController> controller = BuildTileController();
    return controller;
}

// The length of this list also caps the variety of a deal, since RandomItem takes the smaller of
// it and maxTypeOfItems.
std::vector<Sprite> DefaultTilePictures() {
    std::vector<Sprite> pictures;
    pictures.reserve(sprites::kPictureCount);
    for (int n = 0; n < sprites::kPictureCount; ++n)
        pictures.push_back(sprites::Picture(n));
    return pictures;
}

Template MakeTileTemplate() {
    return {"Tile", BuildTile};
}

Template MakePlaceholderTemplate() {
    return {"Placeholder", [](GameObject& root) {
                // The size is needed by FitToCell: with a size of zero its ratio falls back to 1
                // and the mark would not follow the cell.
                root.transform().SetIsRect(true);
                root.transform().SetSize({kTemplateCell, kTemplateCell});
                AddImage(root, sprites::kPlaceholder, Color::Rgb255(255, 255, 255, 90), false);
            }};
}

Template MakeLinkEffectTemplate(LinkLook look) {
    return {"LinkEffect", [look](GameObject& root) {
                // Both tests are written as "not the other look", so LinesAndLightning passes both
                // and gets both components on one root, while Lines and Lightning pass one each.
                if (look != LinkLook::Lightning) {
                    auto& effect = root.AddComponent<DrawLineEffect>();
                    effect.material = sprites::kLineLink;
                    const Color color = Color::Rgb255(255, 236, 120);
                    effect.lr1 = LineChild(root, "Line1", sprites::kLineLink, effect.width, color)
                                     .GetComponent<LineRenderer>();
                    effect.lr2 = LineChild(root, "Line2", sprites::kLineLink, effect.width, color)
                                     .GetComponent<LineRenderer>();
                    effect.lr3 = LineChild(root, "Line3", sprites::kLineLink, effect.width, color)
                                     .GetComponent<LineRenderer>();
                }
                if (look != LinkLook::Lines) {
                    auto& effect = root.AddComponent<EffectLighning>();
                    effect.lightning = LineChild(root, "Lightning", sprites::kLineLightning, 0.12f,
                                                 Color::Rgb255(200, 235, 255))
                                           .GetComponent<LineRenderer>();
                }
            }};
}

Template MakeUnlockFxTemplate() {
    return {"UnlockFX", [](GameObject& root) {
                auto& sprite = root.AddComponent<SpriteRenderer>();
                sprite.sprite = sprites::kSpark.name;
                sprite.color = Color::Rgb255(255, 245, 200);
                sprite.size = {1, 1};
                // Unlike the tile's controller, this one is made anew for each burst and kept
                // alive by the animator's shared pointer.
                auto controller = std::make_shared<AnimatorController>();
                controller->entry = "burst";
                controller->states = {Clip("burst", 0.45f, false,
                                           {Curve(AnimProperty::Scale, {{0, 0.4f}, {0.45f, 1.5f}}),
                                            Curve(AnimProperty::Alpha, {{0, 1}, {0.45f, 0}})})};
                root.AddComponent<Animator>().controller = controller;
                // Slightly longer than the 0.45 s clip, so the burst has faded to alpha 0 before
                // it is destroyed.
                root.AddComponent<FxLifetime>().seconds = 0.5f;
            }};
}

HandleGameplay& CreateBoardObject(Engine& engine, Transform& parent, const std::string& name) {
    GameObject& go = engine.CreateUiObject(name, &parent, {kReferenceWidth, kReferenceHeight});
    // Switched off before the board component is added, because HandleGameplay::Awake makes the
    // tiles from onetObj and matrixSize; run too early, it would find no template, log an error
    // and leave the board without tiles.
    go.SetActive(false);
    // Added ahead of the board, whose Awake looks for it and otherwise logs an error and adds one
    // itself.
    go.AddComponent<GridLayoutGroup>();
    HandleGameplay& board = go.AddComponent<HandleGameplay>();
    board.onetObj = MakeTileTemplate();
    board.emptySprite = MakePlaceholderTemplate();
    board.LineEffect = MakeLinkEffectTemplate();
    board.itemSprites = DefaultTilePictures();
    return board;
}

}  // namespace game
