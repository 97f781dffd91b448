#include "game/rules/ui_stars_manager.h"

namespace game {

// Contract stubs: the rules work fills these in.
void UI_StarsManager::IPlay() {}
void UI_StarsManager::Start() {}
void UI_StarsManager::Update() {}

}  // namespace game
