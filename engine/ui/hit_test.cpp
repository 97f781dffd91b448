/*
 * Turns a world point into the object or button it lands on. RaycastUi flattens the active tree
 * into world-space boxes in draw order, then scans them from the end so that what is drawn last is
 * hit first. ClickUi climbs from that object to the nearest active, enabled button and clicks it,
 * unless the button or a group at or above it is not interactable.
 */
#include "engine/ui/hit_test.h"

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

struct Candidate {
    GameObject* object;
    Vec2 center, size;
    float rotation;
};

bool Contains(const Candidate& c, Vec2 p) {
    Vec2 d = p - c.center;
    if (c.rotation != 0) {
        double r = -c.rotation * 3.14159265358979323846 / 180.0;
        double x = std::cos(r) * d.x - std::sin(r) * d.y;
        double y = std::sin(r) * d.x + std::cos(r) * d.y;
        d = {static_cast<float>(x), static_cast<float>(y)};
    }
    return std::abs(d.x) <= std::abs(c.size.x) / 2 && std::abs(d.y) <= std::abs(c.size.y) / 2;
}

void CollectTargets(GameObject& go, std::vector<Candidate>& out) {
    if (!go.activeSelf()) return;
    // Returning here drops the children as well as the object; a disabled group has no such
    // effect.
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
        // Size is local, so it takes the accumulated scale: 200 units at 0.01 become 2 world
        // units.
        out.push_back({&go, t.position().xy(), {t.size().x * s.x, t.size().y * s.y}, t.rotation()});
    }
    for (int i = 0; i < t.ChildCount(); ++i)
        CollectTargets(t.GetChild(i).gameObject(), out);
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
        // A disabled button is passed over and the climb goes on, whereas a non-interactable one
        // ends the tap.
        if (!b || !b->isActiveAndEnabled()) continue;
        if (!b->interactable) return nullptr;
        for (Transform* u = t; u; u = u->parent())
            if (auto* cg = u->gameObject().GetComponent<CanvasGroup>();
                cg && cg->enabled() && !cg->interactable)
                return nullptr;
        b->Click();
        return b;
    }
    return nullptr;
}

}  // namespace engine
