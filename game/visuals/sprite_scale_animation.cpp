/*
 * Each update moves the x and y scale one step towards the current limit and turns round once x
 * reaches or passes it, so a limit may be overshot by less than one step.
 */
#include "game/visuals/sprite_scale_animation.h"

namespace game {

void SpriteScaleAnimation::Update() {
    Vec3 s = transform().localScale();
    if (isScaleToSmall) {
        if (s.x > scaleMin) transform().SetLocalScale({s.x - speed, s.y - speed, 1});
        if (transform().localScale().x <= scaleMin) isScaleToSmall = false;
    } else {
        if (s.x < scaleMax) transform().SetLocalScale({s.x + speed, s.y + speed, 1});
        if (transform().localScale().x >= scaleMax) isScaleToSmall = true;
    }
}

}  // namespace game
