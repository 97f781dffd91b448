#include "game/rules/game_manager.h"

namespace game {

// Contract stubs: the rules work fills these in.
GameManager* GameManager::Instance = nullptr;

void GameManager::Awake() {
    Instance = this;
}
void GameManager::Start() {}
void GameManager::Update() {}
void GameManager::OnDisable() {}
void GameManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}
void GameManager::StartGame() {}
void GameManager::Success() {}
void GameManager::WrongLink() {}
void GameManager::CantLink() {}
void GameManager::OutOfTime() {}
void GameManager::Pause() {}
void GameManager::UnPause() {}
void GameManager::Home() {}
void GameManager::Restart() {}
void GameManager::Next() {}
void GameManager::DeleteAll() {}
void GameManager::ShowFloatingText(std::optional<std::string>, Vec2, Color) {}
void GameManager::SaveLevel() {}
void GameManager::Send(void (IListener::*)()) {}
Routine GameManager::LoadHome() {
    co_return;
}
Routine GameManager::LoadRestart() {
    co_return;
}

}  // namespace game
