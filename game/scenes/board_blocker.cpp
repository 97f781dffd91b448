/*
 * Lets the sheet catch taps unless a GameManager exists and its State is Playing, checked on each
 * update.
 */
#include "game/scenes/board_blocker.h"

#include <vector>

#include "game/rules/game_manager.h"

namespace game {

void BoardBlocker::Update() {
    auto* sheet = gameObject().GetComponent<Image>();
    if (!sheet) return;
    GameManager* gm = GameManager::Instance;
    sheet->raycastTarget = !gm || gm->State != GameState::Playing;
}

}  // namespace game
