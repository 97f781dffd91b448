/*
 * Holds a label's content and look as plain data for drawing and hit testing to read.
 */
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

class Text final : public Behaviour {
public:
    std::string text;
    Color color = Color::White();
    int fontSize = 40;  // canvas units
    TextAlign alignment = TextAlign::Center;
    bool bold = false;
    // Off by default, so taps pass through labels.
    bool raycastTarget = false;
};

}  // namespace engine
