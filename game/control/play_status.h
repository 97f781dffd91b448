#pragma once

#include <optional>

#include "game/common/types.h"

namespace game {

// How the level in play has ended, as the player sees it.
enum class LevelOutcome {
    None,       // still playing, or no level
    Won,        // the board was cleared
    LostTime,   // the clock ran out
    LostSwaps,  // no move and no swap left, or a wrong pair where no mistake is allowed
};

// What a watcher outside the game (the built-in player, a run's report) may read of the level in
// play, without reaching into the panels and the board.
LevelOutcome CurrentOutcome();
// The stars the level-complete panel pays, while it shows: what the star bar holds then (0 with
// no bar). None while the panel is not up.
std::optional<int> StarsOnShow(const Engine& engine);
// Tiles left on the board whose picture no other tile left shows: a board that can no longer be
// cleared, however the level ended.
int StrandedTiles();

}  // namespace game
