/*
 * Draws one index at random in Start, activates that background and destroys the objects of the
 * others.
 */
#include "game/visuals/bg.h"
#include "engine/core/facades.h"

#include <cstddef>

namespace game {

void BG::Start() {
    if (backGround.empty()) return;
    int keep = Random::Range(0, static_cast<int>(backGround.size()));
    for (size_t k = 0; k < backGround.size(); ++k) {
        Image* image = backGround[k];
        if (!image) continue;
        // The kept background is switched on explicitly, so the scene may hold it inactive.
        if (static_cast<int>(k) == keep)
            image->gameObject().SetActive(true);
        else
            Destroy(image->gameObject());
    }
}

}  // namespace game
