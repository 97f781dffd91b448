#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Engine;

// Canvas units per world unit: a canvas root is scaled by 1/kCanvasUnitsPerWorldUnit, so the
// reference canvas of 1920 x 1080 units spans 19.2 x 10.8 world units around the origin.
inline constexpr float kCanvasUnitsPerWorldUnit = 100.0f;
inline constexpr float kReferenceWidth = 1920.0f;
inline constexpr float kReferenceHeight = 1080.0f;

// A picture, named; the front end decides what pixels a name stands for.
struct Sprite {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const Sprite&) const = default;
};

// Marks a root of UI: its subtree is drawn in canvas order (higher sortingOrder on top).
class Canvas : public Behaviour {
public:
    int sortingOrder = 0;
};

// Opacity (and input) for a whole subtree.
class CanvasGroup : public Behaviour {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

enum class ImageType { Simple, Filled };

class Image : public Behaviour {
public:
    Sprite sprite;
    Color color = Color::White();
    ImageType type = ImageType::Simple;
    float fillAmount = 1;  // Filled: radial from the top, clockwise
    bool raycastTarget = true;
};

enum class TextAlign { Left, Center, Right };

class Text : public Behaviour {
public:
    std::string text;
    Color color = Color::White();
    int fontSize = 40;  // canvas units
    TextAlign alignment = TextAlign::Center;
    bool bold = false;
    bool raycastTarget = false;
};

class Button : public Behaviour {
public:
    bool interactable = true;
    void AddListener(std::function<void()> fn) { onClick.push_back(std::move(fn)); }
    void RemoveAllListeners() { onClick.clear(); }
    void Click();  // what a tap on the button does
    std::vector<std::function<void()>> onClick;
};

// Lays out its active UI children in a grid of fixed column count, filling rows from the top-left,
// left to right then top to bottom, with the same pitch across and down; the block is centred on
// the object. Switching it off freezes the children where they are.
class GridLayoutGroup : public Behaviour {
public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    int constraintCount = 1;  // columns
    void SetLayoutNow();

protected:
    void LayoutPass() override { SetLayoutNow(); }
};

// A full-screen (reference canvas) root, scaled to world units.
GameObject& CreateCanvas(Engine& engine, const std::string& name, int sortingOrder = 0,
                         Transform* parent = nullptr);

// Hit testing: the topmost raycast target under a world point, in draw order, or none. Targets
// under a CanvasGroup that blocks no raycasts are skipped.
GameObject* RaycastUi(const Engine& engine, Vec2 worldPoint);
// A tap at a world point: goes to the topmost target; if it or an ancestor carries an interactable
// button, that button is clicked. Returns the clicked button or nullptr (a target without a
// button swallows the tap: a panel that covers the screen blocks what lies beneath).
Button* ClickUi(const Engine& engine, Vec2 worldPoint);

}  // namespace engine
