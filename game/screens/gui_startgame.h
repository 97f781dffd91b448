#pragma once

#include "game/common/types.h"

namespace game {

// The start-of-level caption on the start panel: mode name, level and the mode's message.
class GUI_STARTGAME : public Behaviour {
public:
    Text* mode = nullptr;
    Text* level = nullptr;
    Text* message = nullptr;

protected:
    void Start() override;
};

}  // namespace game
