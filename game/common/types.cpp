/*
 * Maps a game mode to fixed text equal to its enumerator's name; the switch has no default, so a
 * value outside the enumeration reaches the last return and gives "Unknown", not null.
 */
#include "game/common/types.h"

namespace game {

const char* ToString(GameMode mode) {
    switch (mode) {
        case GameMode::ClassicEasy:
            return "ClassicEasy";
        case GameMode::ClassicMedium:
            return "ClassicMedium";
        case GameMode::ClassicHard:
            return "ClassicHard";
        case GameMode::Gravity:
            return "Gravity";
        case GameMode::Explosion:
            return "Explosion";
        case GameMode::TimeChallenge:
            return "TimeChallenge";
        case GameMode::NoMistake:
            return "NoMistake";
    }
    return "Unknown";
}

}  // namespace game
