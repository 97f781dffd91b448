/*
 * Runs a caption loop and, from the end of its first cycle, a second routine that loads the next
 * scene after a random wait.
 */
#include "game/screens/loading_in_game.h"

#include <string>

#include "engine/core/facades.h"
#include "game/screens/loading.h"

namespace game {

void LoadingInGame::Start() {
    StartCoroutine(LoadInGame());
}

Routine LoadingInGame::LoadInGame() {
    co_await WaitForSeconds{1};
    for (;;) {
        for (int step = 1; step < 4; ++step) {
            if (loadingText) loadingText->text = kLoadingCaptions[step];
            co_await WaitForSeconds{1};
        }
        if (loadingText) loadingText->text = kLoadingCaptions[0];
        // Reached 4 s in; 2 or 3 s more put the load at 6 or 7, before the loop returns here at 8.
        StartCoroutine(InGame());
        co_await WaitForSeconds{1};
    }
}

Routine LoadingInGame::InGame() {
    int seconds = Random::Range(2, 4);
    co_await WaitForSeconds{static_cast<float>(seconds)};
    SceneManager::LoadScene(kNextScene);
}

}  // namespace game
