#pragma once

#include "game/common/types.h"

namespace game {

// Spins its object about its own position.
class AudoRotate : public Behaviour {
public:
    float speed = 10;  // degrees per scaled second, counter-clockwise

protected:
    void Update() override;
};

}  // namespace game
