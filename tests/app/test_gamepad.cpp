// Gamepad play of a whole headless run, with SDL's virtual game controller plugged in and out,
// and the run's end through SDL's quit event (the window's close button).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/gamepad.h"
#include "app_test_support.h"
#include "engine/core/engine.h"
#include "engine/prefs/player_prefs.h"
#include "game/board/handle_gameplay.h"
#include "game/board/onet_item.h"
#include "game/rules/game_manager.h"
#include "game/scenes/scene_names.h"
#include "game/screens/menu_manager.h"

namespace frontend {
namespace {

using engine::Engine;
using engine::GameObject;
using testing::IsTile;

// A controller with every button and axis of SDL's game controller layout, its buttons and axes
// numbered as the layout numbers them.
class VirtualPad {
public:
    VirtualPad() { Plug(); }
    ~VirtualPad() { Unplug(); }
    // Attaches the pad and opens it. If either step fails, stick_ stays null and ok() is false. It
    // may be called again after Unplug, which resets both fields.
    void Plug() {
        SDL_VirtualJoystickDesc d;
        // Fields not set below, the optional callbacks among them, stay null.
        SDL_zero(d);
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        // One bit for each button or axis that exists: with 6 axes the mask is (1 << 6) - 1 = 63.
        d.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        d.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        d.name = "virtual pad";
        index_ = SDL_JoystickAttachVirtualEx(&d);
        stick_ = index_ >= 0 ? SDL_JoystickOpen(index_) : nullptr;
    }
    void Unplug() {
        // The handle is closed before its device is detached. After an earlier Unplug both
        // conditions are false, so the destructor can call this again without effect.
        if (stick_) SDL_JoystickClose(stick_);
        stick_ = nullptr;
        if (index_ >= 0) {
            // The device index of a virtual pad is where it is in the list now.
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
        }
        index_ = -1;
    }
    bool ok() const { return stick_ != nullptr; }
    // SDL takes over the value at its next joystick update, not at once, so an effect can only be
    // looked for on a later frame.
    void Button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(stick_, b, down ? 1 : 0);
    }
    void Axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(stick_, a, v); }

private:
    int index_ = -1;
    SDL_Joystick* stick_ = nullptr;
};

// One thing to do and what should follow from it, a frame or more later.
struct Move {
    // Names the move in failure messages.
    const char* what;
    // Runs once, when the move's turn comes.
    std::function<void(VirtualPad&)> act;
    // Asked once a frame after that until it returns true. It may also note values that later
    // moves compare with.
    std::function<bool(Engine&, InputRouter&)> then;
};

// Looked up afresh at each call. The moves are the only callers, and they run after the opening,
// when the game manager exists.
game::GameManager& Gm() {
    return *game::GameManager::Instance;
}
// The button is captured by value, since the returned function outlives this call. It only
// presses: the frame callback lets go of the button again.
std::function<void(VirtualPad&)> Press(SDL_GameControllerButton b) {
    return [b](VirtualPad& pad) { pad.Button(b, true); };
}

TEST(Gamepad, PlaysALevelAndComesAndGoes) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    testing::ScratchDir dir;
    testing::LogFile log(dir);
    testing::Opening opening;
    // Created inside the run once the opening is over, so the first move sees the pad arrive in a
    // game already under way.
    std::unique_ptr<VirtualPad> pad;
    // These variables carry values from one move to the next, so the moves depend on their order:
    // moving right, for instance, is judged against the tile the D-pad move found.
    int hints = 0, swaps = 0;
    const GameObject* focused = nullptr;
    float focusX = 0;
    const std::vector<Move> moves = {
        {"plug in", [](VirtualPad&) {},
         [&](Engine&, InputRouter&) {
             return log.ContainsSubstring("pairlane: gamepad connected: virtual pad");
         }},
        {"D-pad right shows the focus on a tile", Press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
         [&](Engine&, InputRouter& in) {
             // Written at every poll, so when the move succeeds it holds the focused tile for the
             // next one to compare with.
             focused = in.focus();
             return IsTile(focused);
         }},
        {"the left stick moves it right",
         [](VirtualPad& p) { p.Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000); },
         [&](Engine&, InputRouter& in) {
             // The focus must be on a different tile before positions are compared, otherwise a
             // stick not yet read would look like an answer.
             if (!IsTile(in.focus()) || in.focus() == focused) return false;
             focusX = InputRouter::WorldCentre(*in.focus()).x;
             return focusX > InputRouter::WorldCentre(*focused).x;
         }},
        {"the stick back in the middle",
         [](VirtualPad& p) { p.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0); },
         [&](Engine&, InputRouter& in) { return IsTile(in.focus()); }},
        {"A taps the focused tile", Press(SDL_CONTROLLER_BUTTON_A),
         [&](Engine&, InputRouter& in) {
             auto* board = game::HandleGameplay::Instance;
             // The start item is empty until a tile has been chosen, hence the null check before
             // its object is compared with the focus.
             return board->startItem.Get() && &board->startItem.Get()->gameObject() == in.focus();
         }},
        {"X takes a hint",
         [&](VirtualPad& p) {
             // Noted just before the press, so the check asks for a drop of exactly one whatever
             // the count was.
             hints = Gm().HintLeft;
             p.Button(SDL_CONTROLLER_BUTTON_X, true);
         },
         [&](Engine&, InputRouter&) { return Gm().HintLeft == hints - 1; }},
        {"Y swaps",
         [&](VirtualPad& p) {
             swaps = Gm().SwapLeft;
             p.Button(SDL_CONTROLLER_BUTTON_Y, true);
         },
         [&](Engine&, InputRouter&) { return Gm().SwapLeft == swaps - 1; }},
        {"Start pauses", Press(SDL_CONTROLLER_BUTTON_START),
         [&](Engine& e, InputRouter&) {
             return Gm().State == game::GameState::Pause && e.timeScale() == 0;
         }},
        {"Start resumes", Press(SDL_CONTROLLER_BUTTON_START),
         [&](Engine& e, InputRouter&) {
             return Gm().State == game::GameState::Playing && e.timeScale() == 1;
         }},
        {"X with no hint left opens the offer",
         [&](VirtualPad& p) {
             // With the count forced to zero there is no hint to spend, and the same button has to
             // lead to the offer.
             Gm().HintLeft = 0;
             p.Button(SDL_CONTROLLER_BUTTON_X, true);
         },
         [&](Engine& e, InputRouter&) { return e.Find(game::names::kHintOfferPanel) != nullptr; }},
        {"B closes it", Press(SDL_CONTROLLER_BUTTON_B),
         [&](Engine& e, InputRouter&) {
             return !e.Find(game::names::kHintOfferPanel) && Gm().isPlaying;
         }},
        {"unplug", [](VirtualPad& p) { p.Unplug(); },
         [&](Engine&, InputRouter&) {
             return log.ContainsSubstring("pairlane: gamepad disconnected");
         }},
        {"plug in again", [](VirtualPad& p) { p.Plug(); },
         [&](Engine&, InputRouter&) {
             // The log still holds the first connection, so the second plug-in brings the count to
             // two.
             return log.Count("pairlane: gamepad connected: virtual pad") == 2;
         }},
        {"Start pauses again", Press(SDL_CONTROLLER_BUTTON_START),
         [&](Engine&, InputRouter&) { return Gm().State == game::GameState::Pause; }},
    };
    // next is the move in hand, acted tells whether it has been carried out, and waited counts the
    // frames on which its check has failed.
    size_t next = 0;
    int waited = 0;
    bool acted = false;
    Options o = testing::Headless(game::GameMode::ClassicEasy, 9, dir);
    RunResult r = frontend::Run(o, [&](Engine& e, InputRouter& in, const Letterbox& box) {
        if (!opening.Advance(e, in, box)) return true;
        if (!pad) {
            pad = std::make_unique<VirtualPad>();
            if (!pad->ok()) {
                ADD_FAILURE() << "no virtual gamepad: " << SDL_GetError();
                return false;
            }
        }
        const Move& m = moves[next];
        // Acting and checking fall on different frames, which gives the run time to read the pad
        // in between.
        if (!acted) {
            m.act(*pad);
            acted = true;
            waited = 0;
            return true;
        }
        // Buttons go up again once their press has been seen.
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
            if (pad->ok()) pad->Button(static_cast<SDL_GameControllerButton>(b), false);
        if (!m.then(e, in)) {
            // The first nine failed checks wait for another frame; the tenth gives up and names
            // the move.
            if (++waited < 10) return true;
            ADD_FAILURE() << "no effect of: " << m.what;
            return false;
        }
        acted = false;
        // Moves on to the next entry, and ends the run after the last one.
        return ++next < moves.size();
    });
    pad.reset();
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_EQ(r.exitCode, 0);
    // A run that stopped early leaves next on the move that failed. When all are done it equals
    // the size, so the name is read only below that.
    EXPECT_EQ(next, moves.size()) << "stopped at: "
                                  << (next < moves.size() ? moves[next].what : "");
}

TEST(Gamepad, AHeldDirectionRepeatsAfterAPause) {
    // No device is involved: events and elapsed time are handed over directly, which makes the
    // timing exact.
    Gamepads pads;
    SDL_Event down{};
    down.type = SDL_CONTROLLERAXISMOTION;
    down.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    // Negative values on a vertical stick axis mean up.
    down.caxis.value = -20000;
    EXPECT_EQ(pads.Handle(down), std::vector{InputRouter::Key::Up});
    // Wobbling past the release point is no new press.
    down.caxis.value = -12000;
    EXPECT_TRUE(pads.Handle(down).empty());
    EXPECT_TRUE(pads.Tick(0.3).empty());
    // Together with the 0.3 s before, this passes the first delay. Later repeats come sooner, with
    // the next one due by 0.6 s.
    EXPECT_EQ(pads.Tick(0.15).size(), 1u);  // 0.45 s held
    EXPECT_TRUE(pads.Tick(0.05).empty());   // 0.5 s
    EXPECT_EQ(pads.Tick(0.1).size(), 1u);   // 0.6 s
    EXPECT_EQ(pads.Tick(10).size(), 1u);    // a stalled frame: one repeat, not a burst
    down.caxis.value = 2000;
    EXPECT_TRUE(pads.Handle(down).empty());  // let go
    // After the release even a full second brings no repeat.
    EXPECT_TRUE(pads.Tick(1).empty());
}

TEST(Gamepad, TheWindowsCloseButtonEndsTheRunAndSaves) {
    testing::ScratchDir dir;
    testing::Opening opening;
    int after = 0;
    Options o = testing::Headless(game::GameMode::ClassicEasy, 9, dir);
    RunResult r = frontend::Run(o, [&](Engine& e, InputRouter& in, const Letterbox& box) {
        if (!opening.Advance(e, in, box)) return true;
        // Only the first call after the opening acts. If the quit event were ignored, the limit
        // below would still end the run, and the count would show it.
        if (after++ == 0) {
            in.Press(e, InputRouter::Key::Pause);  // even with a panel open
            // The test never saves this itself, so the value can reach the disk only through the
            // run.
            engine::PlayerPrefs::SetInt("unsaved", 5);
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        return after < 30;
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(after, 1) << "the run went on after the close button";
    engine::Engine reader;
    engine::PlayerPrefs::Open(dir.path() / "settings.sqlite3");
    // Read back from the settings file after the run. The default of 0 tells a missing value from
    // the saved 5.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("unsaved", 0), 5);
}

}  // namespace
}  // namespace frontend
