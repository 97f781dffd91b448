/*
 * Turns the scene tree into a flat list of draw items, parents before their children. One Walk is
 * carried through the recursion, holding the output, the fade so far and the stack of animator
 * effects around the current object. Each Visit adds its object's fade and effect, emits that
 * object's items, descends into its children and then restores what it changed. Poses are computed
 * without animator effects, which are applied on top when an item's place, size and turn are
 * worked out.
 */
#include "engine/render/draw_list.h"

#include <cmath>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

// A uniform scale and a turn in degrees about a fixed point, the animated object's position before
// any effect.
struct Effect {
    Vec2 origin;
    float scale;
    float rotation;
};

struct Walk {
    std::vector<DrawItem>* out;
    std::vector<Effect> effects;  // outermost first
    float alpha = 1;

    Vec2 Apply(Vec2 p) const {
        // Innermost first, because each origin is an unanimated position: the outer effects must
        // then carry the inner result along. With origin (1,0), scale 2 and rotation 90, the point
        // (3,0) has offset (2,0), turns to (0,2), doubles to (0,4) and lands on (1,4).
        for (auto it = effects.rbegin(); it != effects.rend(); ++it) {
            Vec2 d = p - it->origin;
            if (it->rotation != 0) {
                double r = it->rotation * 3.14159265358979323846 / 180.0;
                d = {static_cast<float>(std::cos(r) * d.x - std::sin(r) * d.y),
                     static_cast<float>(std::sin(r) * d.x + std::cos(r) * d.y)};
            }
            p = it->origin + d * it->scale;
        }
        return p;
    }
    float Scale() const {
        float s = 1;
        for (auto& e : effects)
            s *= e.scale;
        return s;
    }
    float Rotation() const {
        float r = 0;
        for (auto& e : effects)
            r += e.rotation;
        return r;
    }
};

// The first component of each drawing type on an object, found in one pass. The types are final,
// so comparing the dynamic type is the same test as a cast, without walking the class graph.
struct Parts {
    CanvasGroup* group = nullptr;
    Animator* animator = nullptr;
    Image* image = nullptr;
    SpriteRenderer* sprite = nullptr;
    Text* text = nullptr;
    LineRenderer* line = nullptr;

    template <class T>
    static void Take(T*& slot, Component* c, const std::type_info& type) {
        static_assert(std::is_final_v<T>);
        // The first component of a type keeps the slot even when it is disabled, so a second,
        // enabled one is not drawn.
        if (!slot && type == typeid(T)) slot = static_cast<T*>(c);
    }
    explicit Parts(const GameObject& go) {
        for (const auto& owned : go.components()) {
            Component* c = owned.get();
            const std::type_info& type = typeid(*c);
            Take(group, c, type);
            Take(animator, c, type);
            Take(image, c, type);
            Take(sprite, c, type);
            Take(text, c, type);
            Take(line, c, type);
        }
    }
};

void Visit(GameObject& go, Walk& w, const Transform::Pose& pose) {
    // An inactive object hides its whole subtree. Returning before the walk is changed means there
    // is nothing to restore.
    if (!go.activeSelf()) return;
    Transform& t = go.transform();
    float savedAlpha = w.alpha;
    size_t savedEffects = w.effects.size();
    Parts parts(go);
    // Fades multiply down the tree: a group at 0.5 holding an animator at 0.5 gives 0.25, and a
    // tint alpha of 0.8 then becomes 0.2.
    if (auto* cg = parts.group; cg && cg->enabled()) w.alpha *= cg->alpha;
    if (auto* an = parts.animator; an && an->enabled()) {
        w.alpha *= an->alpha();
        if (an->scale() != 1 || an->rotation() != 0)
            w.effects.push_back({pose.position.xy(), an->scale(), an->rotation()});
    }
    const Vec3& ls = pose.scale;
    float k = w.Scale();
    // The object's own effect is already on the stack, but its origin is this very position, so it
    // scales and turns the object in place. Only effects of ancestors can move the center.
    Vec2 center = w.Apply(pose.position.xy());
    Vec2 size{t.size().x * ls.x * k, t.size().y * ls.y * k};
    float rot = pose.rotation + w.Rotation();

    // What every drawn item of this object shares: where it is, its turn and its faded tint.
    auto item = [&](DrawItem::Kind kind, Vec2 itemSize, Color color) {
        DrawItem d;
        d.kind = kind;
        d.object = &go;
        d.center = center;
        d.size = itemSize;
        d.rotation = rot;
        d.color = color;
        d.color.a *= w.alpha;
        return d;
    };
    if (auto* img = parts.image; img && img->enabled()) {
        DrawItem d = item(DrawItem::Kind::Image, size, img->color);
        d.sprite = img->sprite.name;
        d.filled = img->type == ImageType::Filled;
        d.fillAmount = img->fillAmount;
        w.out->push_back(std::move(d));
    }
    if (auto* sr = parts.sprite; sr && sr->enabled()) {
        // Sized by the sprite's own size, not the transform's as for an image.
        DrawItem d =
            item(DrawItem::Kind::Image, {sr->size.x * ls.x * k, sr->size.y * ls.y * k}, sr->color);
        d.sprite = sr->sprite;
        w.out->push_back(std::move(d));
    }
    if (auto* txt = parts.text; txt && txt->enabled() && !txt->text.empty()) {
        DrawItem d = item(DrawItem::Kind::Text, size, txt->color);
        d.text = txt->text;
        d.fontSize = txt->fontSize * ls.y * k;
        d.align = txt->alignment;
        d.bold = txt->bold;
        w.out->push_back(std::move(d));
    }
    // A line needs at least two points. Each point goes through the effects by itself, without the
    // object's pose, so center, size and rotation are not set here. Widths follow the effect scale
    // but not the pose scale.
    if (auto* lr = parts.line; lr && lr->enabled() && lr->positionCount() > 1) {
        DrawItem d;
        d.kind = DrawItem::Kind::Line;
        d.object = &go;
        for (const Vec3& p : lr->positions)
            d.points.push_back(w.Apply(p.xy()));
        d.startWidth = lr->startWidth * k;
        d.endWidth = lr->endWidth * k;
        d.color = lr->startColor;
        d.color.a *= w.alpha;
        d.endColor = lr->endColor;
        d.endColor.a *= w.alpha;
        d.material = lr->material;
        w.out->push_back(std::move(d));
    }
    for (int i = 0; i < t.ChildCount(); ++i) {
        Transform& child = t.GetChild(i);
        // The child's pose builds on the parent's pose without effects; those reach it through the
        // stack, so they are not applied twice.
        Visit(child.gameObject(), w, child.PoseFrom(pose));
    }
    // Siblings must not inherit this object's fade or effect.
    w.alpha = savedAlpha;
    w.effects.resize(savedEffects);
}

}  // namespace

std::vector<DrawItem> BuildDrawList(const Engine& engine) {
    std::vector<DrawItem> out;
    Walk w{&out, {}, 1};
    for (GameObject* r : RootsInCanvasOrder(engine))
        Visit(*r, w, r->transform().pose());
    return out;
}

}  // namespace engine
