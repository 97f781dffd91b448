#pragma once

#include "game/common/types.h"

namespace game {

// Glides its object towards a target point, then holds it there. Starts switched off on a tile;
// the tile switches it on when it is given somewhere to go.
class Moving : public Behaviour {
public:
    Vec3 targetPos{0, 0, 0};  // world units
    float speed = 10;         // world units per scaled second

    void Init(Vec3 target) { targetPos = target; }

protected:
    void Update() override;
};

}  // namespace game
