#pragma once

#include "game/common/types.h"

namespace game {

// Pulses its object's scale between two limits, a fixed step per frame.
class SpriteScaleAnimation : public Behaviour {
public:
    bool isScaleToSmall = true;
    float speed = 0.02f;  // scale change per frame
    float scaleMax = 1;
    float scaleMin = 0.8f;

    void Update() override;
};

}  // namespace game
