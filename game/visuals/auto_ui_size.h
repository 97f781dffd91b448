#pragma once

#include "game/common/types.h"

namespace game {

// A screen-fit scaler that is left idle: the element keeps the size the scene gives it. Its
// routine is kept for scenes that want a cover fit.
class AutoUiSize : public Behaviour {
public:
    // The scale that makes a w x h rect cover a W x H screen: the larger of the two ratios, the
    // height ratio on a tie.
    static float CoverScale(float screenW, float screenH, float w, float h);

private:
    Routine UpdateSize();
};

}  // namespace game
