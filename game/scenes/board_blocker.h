#pragma once

#include "game/common/types.h"

namespace game {

// An invisible sheet over the board that swallows taps while the level is not being played
// (the show-up before the start panel, and the moments between panels), so no pair is linked
// off the clock.
class BoardBlocker : public Behaviour {
protected:
    void Update() override;
};

}  // namespace game
