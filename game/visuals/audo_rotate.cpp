/*
 * Turns its object every frame, scaled by frame time so the speed does not depend on frame rate.
 */
#include "game/visuals/audo_rotate.h"
#include "engine/core/facades.h"

namespace game {

void AudoRotate::Update() {
    transform().Rotate(speed * Time::deltaTime());
}

}  // namespace game
