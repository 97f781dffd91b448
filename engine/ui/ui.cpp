/*
 * Implements the UI's behaviour: button clicks, grid layout, canvas creation, hit testing and the
 * draw list. Hit testing and drawing both start from RootsInCanvasOrder and go depth-first with
 * parents before children, so the last candidate collected is also the topmost one drawn. For
 * drawing, a single Walk carries opacity and animator effects down the tree, and Visit restores it
 * on the way out. The two traversals must keep the same order, or taps would land on something
 * other than what is seen on top.
 */
#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/render/draw_list.h"
#include "engine/render/line_renderer.h"

namespace engine {

// Listeners run in the order they were added. One removed during the click still runs and one
// added waits for the next click, because the loop goes over the copy. Empty functions are
// skipped, since calling one would throw.
void Button::Click() {
    auto listeners = onClick;  // a listener may rebind the button
    for (auto& fn : listeners)
        if (fn) fn();
}

void GridLayoutGroup::SetLayoutNow() {
    std::vector<Transform*> cells;
    Transform& self = transform();
    for (int i = 0; i < self.ChildCount(); ++i) {
        Transform& c = self.GetChild(i);
        // Children that are inactive or not rects take no cell, so the ones after them close the
        // gap.
        if (c.isRect() && c.gameObject().activeSelf()) cells.push_back(&c);
    }
    if (cells.empty()) return;
    // Zero or negative counts become one column, which keeps the division and modulo below
    // defined.
    int cols = std::max(1, constraintCount);
    int n = static_cast<int>(cells.size());
    int rows = (n + cols - 1) / cols;
    float pitchX = cellSize.x + spacing.x;
    float pitchY = cellSize.y + spacing.y;
    float width = cols * cellSize.x + (cols - 1) * spacing.x;
    float height = rows * cellSize.y + (rows - 1) * spacing.y;
    for (int k = 0; k < n; ++k) {
        // With 3 columns, k = 4 gives column 1, row 1: the middle of the second row.
        int col = k % cols;
        int row = k / cols;
        Transform& c = *cells[static_cast<size_t>(k)];
        Vec3 p = c.localPosition();
        // Rows go down while y points up, hence the subtraction: two rows 100 high with spacing 10
        // give height 210 and centres at 55 and -55. Depth is kept.
        c.SetLocalPosition({-width / 2 + cellSize.x / 2 + col * pitchX,
                            height / 2 - cellSize.y / 2 - row * pitchY, p.z});
        c.SetSize(cellSize);
    }
}

GameObject& CreateCanvas(Engine& engine, const std::string& name, int sortingOrder,
                         Transform* parent) {
    GameObject& go = engine.CreateUiObject(name, parent, {kReferenceWidth, kReferenceHeight});
    float s = 1.0f / kCanvasUnitsPerWorldUnit;
    if (!parent) go.transform().SetLocalScale({s, s, s});
    go.AddComponent<Canvas>().sortingOrder = sortingOrder;
    return go;
}

namespace {

struct Candidate {
    GameObject* object;
    Vec2 center, size;
    float rotation;
};

// Turns the point back by the box's rotation, so the box can be tested as if upright. For a box at
// 90 degrees, an offset of (0, 3) becomes (3, 0) and is compared with half the width.
bool Contains(const Candidate& c, Vec2 p) {
    Vec2 d = p - c.center;
    if (c.rotation != 0) {
        double r = -c.rotation * 3.14159265358979323846 / 180.0;
        double x = std::cos(r) * d.x - std::sin(r) * d.y;
        double y = std::sin(r) * d.x + std::cos(r) * d.y;
        d = {static_cast<float>(x), static_cast<float>(y)};
    }
    // Mirrored scales make a size negative, hence the absolute values; points on the edge count as
    // inside.
    return std::abs(d.x) <= std::abs(c.size.x) / 2 && std::abs(d.y) <= std::abs(c.size.y) / 2;
}

// Appends an object before its children, which RaycastUi's backward scan relies on to try children
// first.
void CollectTargets(GameObject& go, std::vector<Candidate>& out) {
    if (!go.activeSelf()) return;
    if (auto* cg = go.GetComponent<CanvasGroup>(); cg && cg->enabled() && !cg->blocksRaycasts)
        return;
    Transform& t = go.transform();
    bool target = false;
    if (auto* img = go.GetComponent<Image>(); img && img->enabled() && img->raycastTarget)
        target = true;
    if (auto* txt = go.GetComponent<Text>(); txt && txt->enabled() && txt->raycastTarget)
        target = true;
    if (target) {
        Vec3 s = t.lossyScale();
        out.push_back({&go, t.position().xy(), {t.size().x * s.x, t.size().y * s.y}, t.rotation()});
    }
    for (int i = 0; i < t.ChildCount(); ++i)
        CollectTargets(t.GetChild(i).gameObject(), out);
}

std::vector<GameObject*> RootsInCanvasOrder(const Engine& engine) {
    auto roots = engine.Roots();
    auto order = [](GameObject* g) {
        auto* c = g->GetComponent<Canvas>();
        return c ? c->sortingOrder : 0;
    };
    std::stable_sort(roots.begin(), roots.end(),
                     [&](GameObject* a, GameObject* b) { return order(a) < order(b); });
    return roots;
}

}  // namespace

GameObject* RaycastUi(const Engine& engine, Vec2 worldPoint) {
    std::vector<Candidate> all;
    for (GameObject* r : RootsInCanvasOrder(engine))
        CollectTargets(*r, all);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (Contains(*it, worldPoint)) return it->object;
    return nullptr;
}

Button* ClickUi(const Engine& engine, Vec2 worldPoint) {
    GameObject* hit = RaycastUi(engine, worldPoint);
    if (!hit) return nullptr;
    for (Transform* t = &hit->transform(); t; t = t->parent()) {
        auto* b = t->gameObject().GetComponent<Button>();
        if (!b || !b->isActiveAndEnabled()) continue;
        if (!b->interactable) return nullptr;
        // Starts at the button's own object and goes up to the root, so one enabled,
        // non-interactable group anywhere on that path blocks the click.
        for (Transform* u = t; u; u = u->parent())
            if (auto* cg = u->gameObject().GetComponent<CanvasGroup>();
                cg && cg->enabled() && !cg->interactable)
                return nullptr;
        b->Click();
        return b;
    }
    return nullptr;
}

// ---- draw list ---------------------------------------------------------------------------

namespace {

// A scale and turn about a world point, taken from an Animator and applied to its whole subtree.
struct Effect {
    Vec2 origin;
    float scale;
    float rotation;
};

struct Walk {
    std::vector<DrawItem>* out;
    std::vector<Effect> effects;  // outermost first
    float alpha = 1;

    // Goes innermost first, because each origin is stored as it was before any effect. With scale
    // 2 about (1, 0) inside scale 2 about (0, 0), the point (2, 0) goes to (3, 0) and then (6, 0);
    // the other order would give (7, 0).
    Vec2 Apply(Vec2 p) const {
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

// Emits items for one object, then for its children. The object's own group and animator are
// applied first, so they affect it as well as its subtree.
void Visit(GameObject& go, Walk& w) {
    if (!go.activeSelf()) return;
    Transform& t = go.transform();
    float savedAlpha = w.alpha;
    size_t savedEffects = w.effects.size();
    if (auto* cg = go.GetComponent<CanvasGroup>(); cg && cg->enabled()) w.alpha *= cg->alpha;
    if (auto* an = go.GetComponent<Animator>(); an && an->enabled()) {
        w.alpha *= an->alpha();
        // An animator that neither scales nor turns adds no effect, though its alpha still counts.
        // The origin is the plain position; outer effects move it later, in Apply.
        if (an->scale() != 1 || an->rotation() != 0)
            w.effects.push_back({t.position().xy(), an->scale(), an->rotation()});
    }
    Vec3 ls = t.lossyScale();
    float k = w.Scale();
    Vec2 center = w.Apply(t.position().xy());
    // Transform scale and animator scale multiply: width 200 at 0.01 under an animator at 1.5
    // gives 3 world units.
    Vec2 size{t.size().x * ls.x * k, t.size().y * ls.y * k};
    float rot = t.rotation() + w.Rotation();

    if (auto* img = go.GetComponent<Image>(); img && img->enabled()) {
        DrawItem d;
        d.kind = DrawItem::Kind::Image;
        d.object = &go;
        d.center = center;
        d.size = size;
        d.rotation = rot;
        d.color = img->color;
        // Fades the item's copy, so the component keeps its own colour and opacity does not build
        // up from frame to frame.
        d.color.a *= w.alpha;
        d.sprite = img->sprite.name;
        d.filled = img->type == ImageType::Filled;
        d.fillAmount = img->fillAmount;
        w.out->push_back(std::move(d));
    }
    if (auto* sr = go.GetComponent<SpriteRenderer>(); sr && sr->enabled()) {
        DrawItem d;
        d.kind = DrawItem::Kind::Image;
        d.object = &go;
        d.center = center;
        // Uses the renderer's own size in place of the transform's, with the same scaling.
        d.size = {sr->size.x * ls.x * k, sr->size.y * ls.y * k};
        d.rotation = rot;
        d.color = sr->color;
        d.color.a *= w.alpha;
        d.sprite = sr->sprite;
        w.out->push_back(std::move(d));
    }
    // Empty text yields no item, yet it can still be a raycast target.
    if (auto* txt = go.GetComponent<Text>(); txt && txt->enabled() && !txt->text.empty()) {
        DrawItem d;
        d.kind = DrawItem::Kind::Text;
        d.object = &go;
        d.center = center;
        d.size = size;
        d.rotation = rot;
        d.color = txt->color;
        d.color.a *= w.alpha;
        d.text = txt->text;
        // Follows the vertical scale: size 40 at 0.01 with no animator scaling is 0.4 world units.
        d.fontSize = txt->fontSize * ls.y * k;
        d.align = txt->alignment;
        d.bold = txt->bold;
        w.out->push_back(std::move(d));
    }
    if (auto* lr = go.GetComponent<LineRenderer>();
        lr && lr->enabled() && lr->positionCount() > 1) {
        DrawItem d;
        d.kind = DrawItem::Kind::Line;
        d.object = &go;
        // Points are already in world space, so only animator effects move them; the object's
        // transform is not applied. The widths likewise take k alone.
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
    for (int i = 0; i < t.ChildCount(); ++i)
        Visit(t.GetChild(i).gameObject(), w);
    // Undoes what this object added, so its siblings start from the parent's opacity and effects.
    w.alpha = savedAlpha;
    w.effects.resize(savedEffects);
}

}  // namespace

std::vector<DrawItem> BuildDrawList(const Engine& engine) {
    std::vector<DrawItem> out;
    // Starts fully opaque with no effects; each root's Visit leaves it that way for the next.
    Walk w{&out, {}, 1};
    for (GameObject* r : RootsInCanvasOrder(engine))
        Visit(*r, w);
    return out;
}

}  // namespace engine
