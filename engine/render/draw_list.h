#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/text.h"

namespace engine {

class Engine;
class GameObject;

// One frame's drawing as plain data, in draw order (later items on top). Every geometry is in
// world units, y up, origin at the centre of the reference canvas.
struct DrawItem {
    enum class Kind { Image, Text, Line };
    Kind kind = Kind::Image;
    const GameObject* object = nullptr;  // valid until the next Step
    Vec2 center;
    Vec2 size;           // world units (images and text boxes)
    float rotation = 0;  // degrees
    Color color;         // tint with every opacity applied
    // Image
    std::string sprite;
    bool filled = false;
    float fillAmount = 1;
    // Text
    std::string text;
    float fontSize = 0;  // world units
    TextAlign align = TextAlign::Center;
    bool bold = false;
    // Line
    std::vector<Vec2> points;
    float startWidth = 0, endWidth = 0;
    Color endColor;
    std::string material;
};

// Walks the active objects: roots in canvas order (stable by sortingOrder), each tree depth-first,
// an object before its children. Animators scale and fade their subtrees around their own
// position; canvas groups fade theirs.
std::vector<DrawItem> BuildDrawList(const Engine& engine);

}  // namespace engine
