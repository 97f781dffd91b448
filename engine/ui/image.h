#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/sprite.h"

namespace engine {

enum class ImageType { Simple, Filled };

class Image final : public Behaviour {
public:
    Sprite sprite;
    Color color = Color::White();
    ImageType type = ImageType::Simple;
    float fillAmount = 1;  // Filled: radial from the top, clockwise
    bool raycastTarget = true;
};

}  // namespace engine
