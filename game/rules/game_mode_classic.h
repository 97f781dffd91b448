#pragma once

#include <string>
#include <vector>

#include "game/common/types.h"

namespace game {

class HandleGameplay;

// A mode object: hands its settings and the mode's stored progress to the game controller and
// switches on the board of the level reached.
class GameMode_Classic : public Behaviour, public NullListener {
public:
    std::string GameModeName = "Game Mode";  // title and prefix of the mode's stored keys
    bool isTimeChallenge = false;
    std::string Message = "Message of the game mode";
    std::vector<HandleGameplay*> Levels;  // each on its own board object, all switched off
    int Hint = 9;                         // stock for a start at level 1
    int Swap = 15;

    void CheckLevel();

    // The board (1-based, before clamping to the boards present) that a level plays on.
    static int BoardNumberFor(int level);

protected:
    void Start() override;
};

}  // namespace game
