#pragma once

#include <SDL2/SDL.h>

#include <map>
#include <optional>
#include <vector>

#include "app/input_router.h"

namespace frontend {

// Game controllers through SDL's game controller API, turned into the keys of the input router:
// the D-pad or the left stick moves the focus (repeating while held), A taps, B closes or goes
// back, X hint, Y swap, Start pauses, the shoulder buttons step through the buttons.
// Controllers may come and go while the game runs.
class Gamepads {
public:
    using Key = InputRouter::Key;
    static constexpr double kRepeatDelay = 0.4;  // seconds a direction is held before it repeats
    static constexpr double kRepeatInterval = 0.12;  // seconds between repeats
    static constexpr Sint16 kStickPress = 16000;     // a stick beyond this points a way
    static constexpr Sint16 kStickRelease = 9000;    // and back within this lets go

    Gamepads() = default;
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // The keys an SDL event stands for (none for events of other kinds). Opens and closes
    // controllers as they are plugged in and out.
    std::vector<Key> Handle(const SDL_Event& event);
    // The repeats of a held direction over `seconds` of wall time.
    std::vector<Key> Tick(double seconds);

    int connected() const { return static_cast<int>(open_.size()); }

private:
    struct Held {
        Key key;
        double until = kRepeatDelay;  // seconds to the next repeat
    };
    std::vector<Key> Press(Key key, bool repeats);
    void Release(Key key);
    std::vector<Key> Stick(SDL_JoystickID id, bool horizontal, Sint16 value);

    std::map<SDL_JoystickID, SDL_GameController*> open_;
    std::map<SDL_JoystickID, std::optional<Key>> stickX_, stickY_;  // the way each stick points
    std::optional<Held> held_;
};

}  // namespace frontend
