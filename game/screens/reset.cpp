/*
 * Clears PlayerPrefs, then saves so the wipe is stored at once.
 */
#include "game/screens/reset.h"

#include "game/screens/screen_calls.h"

namespace game {

void Reset::ResetAll() {
    PlayClick();
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
}

}  // namespace game
