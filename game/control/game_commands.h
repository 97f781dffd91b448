#pragma once

#include "game/common/types.h"

namespace game {

class GUI_UI;

// The few things a player asks of the game, whatever the device: go back, take a hint, swap,
// pause, and tap the target in focus. What each means in the state the game is in is decided
// here, so a front end only maps its keys, buttons and taps to these and keeps no rules.
// Every command returns true when it did something.
class GameCommands {
public:
    explicit GameCommands(Engine& engine) : engine_(engine) {}

    // Closes what is on top (the message box, the platform's overlays, an offer or panel with a
    // way out), else pauses or resumes the level, else on the home screen with nothing open asks
    // whether to quit.
    bool Back();
    // Presses the HUD's hint (swap) button, so that a panel over it takes the press as it takes a
    // tap; without the button, asks the HUD directly while the level plays.
    bool Hint();
    bool Swap();
    // Pauses a running level and resumes a paused one; nothing while a panel has stopped play.
    bool Pause();
    // Taps the centre of a focused target (one of TappableTargets()).
    bool Activate(const GameObject& target);

private:
    bool PressHudButton(const char* name, void (GUI_UI::*press)());
    bool OnHomeScreenWithNothingOpen() const;

    Engine& engine_;
};

}  // namespace game
