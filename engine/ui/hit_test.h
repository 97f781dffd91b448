#pragma once

#include "engine/core/math.h"

namespace engine {

class Button;
class Engine;
class GameObject;

// Hit testing: the topmost raycast target under a world point, in draw order, or none. Targets
// under a CanvasGroup that blocks no raycasts are skipped.
GameObject* RaycastUi(const Engine& engine, Vec2 worldPoint);
// A tap at a world point: goes to the topmost target; if it or an ancestor carries an interactable
// button, that button is clicked. Returns the clicked button or nullptr (a target without a
// button swallows the tap: a panel that covers the screen blocks what lies beneath).
Button* ClickUi(const Engine& engine, Vec2 worldPoint);

}  // namespace engine
