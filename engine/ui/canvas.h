#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class Engine;
class GameObject;
class Transform;

// Canvas units per world unit: a canvas root is scaled by 1/kCanvasUnitsPerWorldUnit, so the
// reference canvas of 1920 x 1080 units spans 19.2 x 10.8 world units around the origin.
inline constexpr float kCanvasUnitsPerWorldUnit = 100.0f;
inline constexpr float kReferenceWidth = 1920.0f;
inline constexpr float kReferenceHeight = 1080.0f;

// Marks a root of UI: its subtree is drawn in canvas order (higher sortingOrder on top).
class Canvas : public Behaviour {
public:
    int sortingOrder = 0;
};

// A full-screen (reference canvas) root, scaled to world units.
GameObject& CreateCanvas(Engine& engine, const std::string& name, int sortingOrder = 0,
                         Transform* parent = nullptr);

// Roots in canvas order: stable by the sorting order of their Canvas (0 without one), so later
// roots are drawn over and hit before earlier ones.
std::vector<GameObject*> RootsInCanvasOrder(const Engine& engine);

}  // namespace engine
