/*
 * Finds the buttons a tap can reach by running the UI hit test at the centre of each candidate,
 * and sends taps through that same UI layer. TappableTargets gathers the reachable ones, and the
 * tile and button lists are filtered from it by opposite tests, so a target is in exactly one of
 * them. Nothing is cached: a list holds plain pointers and describes the scene at the moment of
 * the call.
 */
#include "game/control/tap_targets.h"

#include <algorithm>
#include <cmath>

#include "game/board/onet_item.h"

namespace game {
namespace {

// Climbs from the hit object to its ancestors, because a ray may land on a child such as a
// caption. A null hit gives false.
bool IsWithin(const GameObject* hit, const GameObject& root) {
    for (const Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}

// The canvas spans the reference size around the origin, y up; its top and left edges belong
// to it, as the top-left pixel of the picture does.
bool OnCanvas(Vec2 world) {
    const float halfW = kReferenceWidth / engine::kCanvasUnitsPerWorldUnit / 2;
    const float halfH = kReferenceHeight / engine::kCanvasUnitsPerWorldUnit / 2;
    return world.x >= -halfW && world.x < halfW && world.y <= halfH && world.y > -halfH;
}

}  // namespace

Vec2 WorldCentre(const GameObject& go) {
    return go.transform().position().xy();
}

Vec2 WorldSize(const GameObject& go) {
    Vec3 s = go.transform().lossyScale();
    // A mirrored object has a negative scale; the absolute value keeps its size positive.
    return {std::abs(go.transform().size().x * s.x), std::abs(go.transform().size().y * s.y)};
}

bool IsTappable(const Engine& engine, const GameObject& go) {
    auto* b = go.GetComponent<Button>();
    if (!b || !b->isActiveAndEnabled() || !b->interactable) return false;
    // The centre alone decides: a button with its middle covered is out of reach even if its rim
    // shows.
    return IsWithin(RaycastUi(engine, WorldCentre(go)), go);
}

std::vector<GameObject*> TappableTargets(const Engine& engine) {
    std::vector<GameObject*> out;
    for (Button* b : engine.FindObjectsOfType<Button>())
        if (IsTappable(engine, b->gameObject())) out.push_back(&b->gameObject());
    return out;
}

GameObject* FindTappable(const Engine& engine, const std::string& name) {
    // Hit testing is the costly part: only for the objects of that name.
    for (Button* b : engine.FindObjectsOfType<Button>())
        if (b->gameObject().name == name && IsTappable(engine, b->gameObject()))
            return &b->gameObject();
    return nullptr;
}

bool IsTile(const GameObject& go) {
    return go.GetComponent<OnetItem>() != nullptr;
}

std::vector<GameObject*> TappableTiles(const Engine& engine) {
    auto all = TappableTargets(engine);
    std::erase_if(all, [](GameObject* go) { return !IsTile(*go); });
    return all;
}

std::vector<GameObject*> TappableButtons(const Engine& engine) {
    auto all = TappableTargets(engine);
    std::erase_if(all, [](GameObject* go) { return IsTile(*go); });
    constexpr float kRowTolerance = 0.3f;  // world units
    std::stable_sort(all.begin(), all.end(), [](GameObject* a, GameObject* b) {
        Vec2 pa = WorldCentre(*a), pb = WorldCentre(*b);
        if (std::abs(pa.y - pb.y) > kRowTolerance) return pa.y > pb.y;
        return pa.x < pb.x;
    });
    return all;
}

Button* TapAt(const Engine& engine, Vec2 world) {
    // A point off the canvas gives null without any hit test.
    return OnCanvas(world) ? ClickUi(engine, world) : nullptr;
}

}  // namespace game
