#pragma once

#include "game/common/types.h"

namespace game {

// Wipes every stored setting: progress of every mode, coins and the platform keys alike.
class Reset : public Behaviour {
public:
    void ResetAll();
};

}  // namespace game
