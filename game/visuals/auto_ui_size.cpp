/*
 * Computes one uniform scale that lets an element fill the screen and applies it to the transform.
 */
#include "game/visuals/auto_ui_size.h"
#include "engine/core/facades.h"

#include <string>

namespace game {

// A 100 x 100 rect on a 200 x 300 screen has ratios 2 and 3; scale 3 covers both sides and
// overhangs the width by 100. Both rect sides must be nonzero.
float AutoUiSize::CoverScale(float screenW, float screenH, float w, float h) {
    float sx = screenW / w;
    float sy = screenH / h;
    return sx > sy ? sx : sy;
}

Routine AutoUiSize::UpdateSize() {
    Vec2 size = transform().size();
    float s = CoverScale(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()),
                         size.x, size.y);
    transform().SetLocalScale({s, s, s});
    Log::Info("Scale is " + std::to_string(s));
    co_return;
}

}  // namespace game
