/*
 * Fills the controller from the mode's settings and stored progress, then switches on the board
 * for the level reached. It runs in Start, after the controller's Awake has set Instance.
 */
#include "game/rules/game_mode_classic.h"

#include <algorithm>
#include <cstddef>

#include "game/board/handle_gameplay.h"
#include "game/rules/game_manager.h"
#include "game/rules/global_value.h"

namespace game {

// Past the fifteenth level the last five boards repeat: 12, 13, 14, 15, 11, 12, ...
int GameMode_Classic::BoardNumberFor(int level) {
    // Level 16 gives 1 + 11 = 12 and level 20 gives 0 + 11 = 11.
    return level < 16 ? level : level % 5 + 11;
}

void GameMode_Classic::Start() {
    GameManager* gm = GameManager::Instance;
    if (!gm) {
        Log::Error("GameMode_Classic '" + GameModeName + "': no GameManager in the scene");
        return;
    }
    const std::string& name = GameModeName;
    gm->BestScore = GlobalValue::HighScore(name);
    gm->Score = GlobalValue::CurrentScore(name);
    gm->GameMode = name;
    gm->isTimeChallenge = isTimeChallenge;
    gm->Message = Message;
    const int reach = GlobalValue::Reach(name);
    gm->CurrentLevel = reach;
    gm->TotalLevel = GlobalValue::kMaxReach;
    // A fresh start, or one after the mode went back to level 1, takes this object's stock.
    gm->HintLeft = reach == 1 ? Hint : GlobalValue::HINT(name);
    gm->SwapLeft = reach == 1 ? Swap : GlobalValue::SWAP(name);
    // Comes last, so the board switched on here finds the controller's level, score and stock
    // already filled in.
    CheckLevel();
}

void GameMode_Classic::CheckLevel() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    if (Levels.empty()) {
        Log::Error("GameMode_Classic '" + GameModeName + "': no boards in Levels");
        return;
    }
    const int last = static_cast<int>(Levels.size()) - 1;
    // With ten boards present, level 14 asks for index 13 and gets 9, the last one.
    const int index = std::clamp(BoardNumberFor(gm->CurrentLevel) - 1, 0, last);
    HandleGameplay* board = Levels[static_cast<size_t>(index)];
    if (!board) {
        Log::Error("GameMode_Classic '" + GameModeName + "': board " + std::to_string(index + 1) +
                   " is not set");
        return;
    }
    board->gameObject().SetActive(true);
}

}  // namespace game
