#pragma once

#include "game/common/types.h"

namespace game {

// The combo display: the run's link count and a ring that empties over the combo window; an
// empty ring ends the run.
class Combo : public Behaviour {
public:
    Text* combo = nullptr;
    Image* circleTimer = nullptr;  // radial fill: the part of the window left

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    int currentCombo = 0;  // highest count seen since the display was switched on
    Animator* anim = nullptr;
    float time = 0;  // scaled seconds since the count last rose
};

}  // namespace game
