#pragma once

#include "game/common/types.h"

namespace game {

// Switches on the one mode object that the chosen mode asks for.
class GameModeManager : public Behaviour {
public:
    GameObject* _ClassicEasy = nullptr;
    GameObject* _ClassicMedium = nullptr;
    GameObject* _ClassicHard = nullptr;
    GameObject* ArcadeNoMistake = nullptr;
    GameObject* ArcadeExplosion = nullptr;
    GameObject* ArcadeTimeChallenge = nullptr;

    void CheckMode();

protected:
    void Awake() override;
};

}  // namespace game
