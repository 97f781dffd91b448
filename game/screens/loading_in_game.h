#pragma once

#include "game/common/types.h"

namespace game {

// The start-up scene: cycles its caption once a second and, 6 or 7 seconds after it began,
// loads the next scene of the list.
class LoadingInGame : public Behaviour {
public:
    static constexpr int kNextScene = 1;

    Text* loadingText = nullptr;

protected:
    void Start() override;

private:
    Routine LoadInGame();
    Routine InGame();
};

}  // namespace game
