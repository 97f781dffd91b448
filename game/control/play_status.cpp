/*
 * Works out how a level stands from the game manager's state, the visibility of the menu's panels
 * and the tiles of the board, changing none of them. The singletons are looked up on each call and
 * may be absent, which gives None, no value or zero.
 */
#include "game/control/play_status.h"

#include <map>

#include "game/board/handle_gameplay.h"
#include "game/board/onet_item.h"
#include "game/rules/game_manager.h"
#include "game/rules/ui_stars_manager.h"
#include "game/screens/menu_manager.h"

namespace game {
namespace {

bool Shown(const GameObject* panel) {
    return panel && panel->activeInHierarchy();
}

}  // namespace

LevelOutcome CurrentOutcome() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return LevelOutcome::None;
    MenuManager* menu = MenuManager::Instance;
    switch (gm->State) {
        case GameState::GameSuccess:
            return LevelOutcome::Won;
        case GameState::GameOver:
            // GameOver does not tell the cause, so the time panel decides; with no menu, or that
            // panel not up, the loss counts as one of swaps.
            return menu && Shown(menu->GUI_ShowRunOutOfTime) ? LevelOutcome::LostTime
                                                             : LevelOutcome::LostSwaps;
        case GameState::Playing:
            // A wrong pair where no mistake is allowed stops the game with the no-swap panel.
            return menu && Shown(menu->GUI_OutOfSwap) ? LevelOutcome::LostSwaps
                                                      : LevelOutcome::None;
        default:
            return LevelOutcome::None;
    }
}

std::optional<int> StarsOnShow(const Engine& engine) {
    MenuManager* menu = MenuManager::Instance;
    if (!menu || !(Shown(menu->GUI_Success) || Shown(menu->GUI_WIN))) return std::nullopt;
    auto* stars = engine.FindObjectOfType<UI_StarsManager>();
    return stars ? stars->numberStar : 0;
}

int StrandedTiles() {
    HandleGameplay* board = HandleGameplay::Instance;
    if (!board) return 0;
    std::map<int, int> perPicture;
    // Disabled tiles are not counted. Enabled IDs 3, 3, 5, 7, 7, 7 give counts of 2, 1 and 3, so
    // the result is 1.
    for (const OnetItem* tile : board->onetItems)
        if (tile->enabled()) ++perPicture[tile->ID];
    int alone = 0;
    for (const auto& [id, count] : perPicture)
        alone += count == 1 ? 1 : 0;
    return alone;
}

}  // namespace game
