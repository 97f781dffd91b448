#pragma once

#include <string>

#include "game/common/types.h"

namespace game {

// The score text shown over a removed tile: rises, fades out and removes itself.
class FloatingText : public Behaviour {
public:
    Text* floatingText = nullptr;
    float riseSpeed = 1.2f;  // world units per scaled second
    float lifetime = 0.8f;   // scaled seconds on screen

    // Colour first, then the content.
    void SetText(const std::string& text, Color color);

protected:
    void Start() override;
    void Update() override;

private:
    float age_ = 0;
    float baseAlpha_ = 1;
};

// The template that GameManager copies for every scored tile.
Template MakeFloatingTextTemplate();

}  // namespace game
