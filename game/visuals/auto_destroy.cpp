/*
 * Schedules the removal in Awake, so destroyAfterTime must be set before that.
 */
#include "game/visuals/auto_destroy.h"
#include "engine/core/facades.h"

namespace game {

void AutoDestroy::Awake() {
    Destroy(gameObject(), destroyAfterTime);
}

}  // namespace game
