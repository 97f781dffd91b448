/*
 * Builds canvas elements in layers: Node creates the object, Box and Label put a picture or a text
 * on it, and the buttons, modals, covers and bars are assembled from those. The builders hand back
 * what they made, so a caller can nest further elements under it or wire it to a behaviour.
 * Captions on button faces get their colour from a contrast calculation, while FindChild searches
 * a finished tree by name.
 */
#include "game/scenes/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "game/common/sprites.h"
#include "game/screens/loading.h"
#include "game/visuals/audo_rotate.h"
#include "game/visuals/auto_ui_size.h"
#include "game/visuals/bg.h"

namespace game::ui {

GameObject& Node(Engine& e, const std::string& name, Transform& parent, Vec2 pos, Vec2 size) {
    GameObject& go = e.CreateUiObject(name, &parent, size);
    go.transform().SetLocalPosition({pos.x, pos.y, 0});
    return go;
}

Image& Box(Engine& e, const std::string& name, Transform& parent, Vec2 pos, Vec2 size,
           const Sprite& sprite, Color color, bool raycast) {
    Image& img = Node(e, name, parent, pos, size).AddComponent<Image>();
    img.sprite = sprite;
    img.color = color;
    img.raycastTarget = raycast;
    return img;
}

Text& Label(Engine& e, const std::string& name, Transform& parent, Vec2 pos, Vec2 size,
            const std::string& text, int fontSize, Color color, bool bold, TextAlign align) {
    Text& t = Node(e, name, parent, pos, size).AddComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.bold = bold;
    t.alignment = align;
    return t;
}

namespace {

// WCAG relative luminance.
double Luminance(Color c) {
    // Undoes the sRGB curve, because the weights below apply to linear light; they add up to 1, so
    // white gives 1 and black 0.
    auto lin = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

}  // namespace

double ContrastRatio(Color a, Color b) {
    double la = Luminance(a), lb = Luminance(b);
    // The lighter colour goes on top, so the argument order doesn't matter. White against black
    // gives (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Color OnColor(Color face) {
    return ContrastRatio(palette::kWhite, face) >= ContrastRatio(palette::kInk, face)
               ? palette::kWhite
               : palette::kInk;
}

Button& MakeButton(Engine& e, const std::string& name, Transform& parent, Vec2 pos, Vec2 size,
                   Color color, const std::string& caption, std::function<void()> onClick,
                   int fontSize) {
    Image& img = Box(e, name, parent, pos, size, sprites::kButton, color, true);
    Button& b = img.gameObject().AddComponent<Button>();
    // Calling an empty std::function throws, so none is registered; the caller can still add a
    // listener to the returned button.
    if (onClick) b.AddListener(std::move(onClick));
    if (!caption.empty())
        Label(e, name + "Label", img.transform(), {0, 0}, size, caption, fontSize, OnColor(color),
              true);
    return b;
}

Image& Icon(Engine& e, const std::string& name, Transform& parent, Vec2 pos, float size,
            const Sprite& sprite, Color color) {
    return Box(e, name, parent, pos, {size, size}, sprite, color, false);
}

Modal MakeModal(Engine& e, const std::string& name, Transform& parent, Vec2 cardSize,
                const std::string& title, Color backdrop) {
    Image& shade = Box(e, name, parent, {0, 0}, {kReferenceWidth, kReferenceHeight},
                       sprites::kWhite, backdrop, true);
    Image& card =
        Box(e, "Card", shade.transform(), {0, 0}, cardSize, sprites::kPanel, palette::kPaper, true);
    // The title hangs from the card's top edge: on a card 600 high its centre is at 300 - 70 = 230
    // and its box ends at 270, 30 units below the edge.
    if (!title.empty())
        Label(e, "Title", card.transform(), {0, cardSize.y / 2 - 70}, {cardSize.x - 60, 80}, title,
              56, palette::kInk, true);
    return {&shade.gameObject(), &card.transform()};
}

Image& LoadingCover(Engine& e, const std::string& name, Transform& parent) {
    Image& cover = Box(e, name, parent, {0, 0}, {kReferenceWidth, kReferenceHeight},
                       sprites::kWhite, palette::kNight, true);
    Image& spinner = Icon(e, "Spinner", cover.transform(), {0, 40}, 100, sprites::kRing);
    spinner.gameObject().AddComponent<AudoRotate>().speed = -240;
    Text& caption =
        Label(e, "LoadingCaption", cover.transform(), {0, -80}, {600, 70}, kLoadingCaptions[0], 44);
    Loading& anim = caption.gameObject().AddComponent<Loading>();
    anim.text = &caption;
    anim.time = 0.3f;
    return cover;
}

GameObject& FillBar(Engine& e, const std::string& name, Transform& parent, Vec2 pos, Vec2 size,
                    Color back, Color fill) {
    Box(e, name + "Back", parent, pos, size, sprites::kRound, back);
    // The zero-width pivot sits on the bar's left end and the fill hangs half a width to its
    // right, so scaling the pivot leaves that end in place. For a width of 400 at scale 0.5, the
    // fill's centre moves from 200 to 100 and its width shrinks to 200, covering 0 to 200. The
    // back is a sibling, so it keeps its full width.
    GameObject& pivot = Node(e, name, parent, {pos.x - size.x / 2, pos.y}, {0, size.y});
    Box(e, name + "Fill", pivot.transform(), {size.x / 2, 0}, size, sprites::kRound, fill);
    return pivot;
}

// Searches depth first in child order, so a match deep inside the first child wins over a direct
// child further on.
GameObject* FindChild(GameObject& root, const std::string& name) {
    if (root.name == name) return &root;
    Transform& t = root.transform();
    for (int i = 0; i < t.ChildCount(); ++i)
        if (GameObject* f = FindChild(t.GetChild(i).gameObject(), name)) return f;
    return nullptr;
}

void BuildBackground(Engine& e) {
    GameObject& canvas = CreateCanvas(e, "Background", -10);
    BG& bg = canvas.AddComponent<BG>();
    for (int n = 0; n < 3; ++n) {
        Image& img =
            Box(e, "Background" + std::to_string(n), canvas.transform(), {0, 0},
                {kReferenceWidth, kReferenceHeight}, sprites::Background(n), palette::kWhite);
        img.gameObject().AddComponent<AutoUiSize>();
        bg.backGround.push_back(&img);
    }
}

}  // namespace game::ui
