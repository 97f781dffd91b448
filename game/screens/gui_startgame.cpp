/*
 * Fills the start panel's captions from GameManager once, in Start, so later changes to those
 * values don't show.
 */
#include "game/screens/gui_startgame.h"

#include <string>

#include "game/rules/game_manager.h"

namespace game {

void GUI_STARTGAME::Start() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    if (mode) mode->text = gm->GameMode;
    if (level) level->text = "关卡: " + std::to_string(gm->CurrentLevel);
    if (message) message->text = gm->Message;
}

}  // namespace game
