#pragma once

#include "game/common/types.h"

namespace game {

// Removes its whole object a fixed time after creation.
class AutoDestroy : public Behaviour {
public:
    float destroyAfterTime = 3;  // scaled seconds

protected:
    void Awake() override;
};

}  // namespace game
