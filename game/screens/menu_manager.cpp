#include "game/screens/menu_manager.h"

namespace game {

// Contract stubs: the screens work fills these in.
MenuManager* MenuManager::Instance = nullptr;

void MenuManager::Awake() {
    Instance = this;
}
void MenuManager::Start() {}
void MenuManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}
void MenuManager::FinishInit() {}
void MenuManager::PlayGame() {}
void MenuManager::ShowCantLinkBoard() {}
void MenuManager::ShowRunOutOfSwap() {}
void MenuManager::ShowRunOutOfTime() {}
void MenuManager::WIN() {}
void MenuManager::ShowVideoAdsLives() {}
void MenuManager::ShowVideoAdsHint() {}
void MenuManager::ShowVideoAdsTimerPanel() {}
void MenuManager::HideTimerPanel() {}
void MenuManager::Restart() {}
void MenuManager::Home() {}
void MenuManager::Next() {}
void MenuManager::Pause() {}
void MenuManager::TurnMusic() {}
void MenuManager::TurnSound() {}
void MenuManager::IPlay() {}
void MenuManager::ISuccess() {}
void MenuManager::IPause() {}
void MenuManager::IUnPause() {}
void MenuManager::IGameOver() {}

}  // namespace game
