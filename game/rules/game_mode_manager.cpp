/*
 * Turns the mode chosen for the process into one active mode object, after switching off all those
 * that are set.
 */
#include "game/rules/game_mode_manager.h"

#include "game/rules/global_value.h"

namespace game {

void GameModeManager::Awake() {
    for (GameObject* mode : {_ClassicEasy, _ClassicMedium, _ClassicHard, ArcadeNoMistake,
                             ArcadeExplosion, ArcadeTimeChallenge})
        if (mode) mode->SetActive(false);
    CheckMode();
}

// Only switches on and relies on Awake having cleared the rest; a second call after a mode change
// would leave the earlier object active as well.
void GameModeManager::CheckMode() {
    GameObject* chosen = nullptr;
    switch (GlobalValue::gameMode) {
        case GameMode::ClassicMedium:
            chosen = _ClassicMedium;
            break;
        case GameMode::ClassicHard:
            chosen = _ClassicHard;
            break;
        case GameMode::Explosion:
            chosen = ArcadeExplosion;
            break;
        case GameMode::TimeChallenge:
            chosen = ArcadeTimeChallenge;
            break;
        case GameMode::NoMistake:
            chosen = ArcadeNoMistake;
            break;
        case GameMode::ClassicEasy:
        case GameMode::Gravity:  // no rules of its own
        default:
            chosen = _ClassicEasy;
            break;
    }
    // A mode whose object is unset is reported, with no fallback to another.
    if (chosen) {
        chosen->SetActive(true);
    } else {
        Log::Error("GameModeManager: no mode object set for the chosen mode");
    }
}

}  // namespace game
