#include "game/visuals/auto_destroy.h"

namespace game {

void AutoDestroy::Awake() {
    Destroy(gameObject(), destroyAfterTime);
}

}  // namespace game
