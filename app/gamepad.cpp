/*
 * Turns SDL controller events into router keys and keeps a held direction repeating. Handle takes
 * the events: plugging in and out changes the map of open controllers, while buttons and the left
 * stick end in Press or Release. Those two share one held direction with Tick, which counts it
 * down by the time passed and gives the key again when it runs out. Handle gives the first press
 * at once, so Tick yields only the repeats.
 */
#include "app/gamepad.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"

namespace frontend {
namespace {

// Buttons without a key give nullopt, and Handle then ignores both their press and their release.
std::optional<InputRouter::Key> KeyOf(Uint8 button) {
    using Key = InputRouter::Key;
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return Key::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return Key::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return Key::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return Key::Right;
        case SDL_CONTROLLER_BUTTON_A:
            return Key::Activate;
        case SDL_CONTROLLER_BUTTON_B:
            return Key::Escape;
        case SDL_CONTROLLER_BUTTON_X:
            return Key::Hint;
        case SDL_CONTROLLER_BUTTON_Y:
            return Key::Swap;
        case SDL_CONTROLLER_BUTTON_START:
            return Key::Pause;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return Key::Previous;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return Key::Next;
        default:
            return std::nullopt;
    }
}

bool IsDirection(InputRouter::Key k) {
    using Key = InputRouter::Key;
    return k == Key::Up || k == Key::Down || k == Key::Left || k == Key::Right;
}

}  // namespace

Gamepads::~Gamepads() {
    for (auto& [id, pad] : open_)
        SDL_GameControllerClose(pad);
}

std::vector<InputRouter::Key> Gamepads::Handle(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which);
            if (!pad) {
                engine::Log::Warning(std::string("pairlane: cannot open a gamepad: ") +
                                     SDL_GetError());
                break;
            }
            // The added event carries a device index, but later events carry the instance id, so
            // the map is keyed by the id.
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (open_.count(id)) {
                // SDL counts opens of the same controller, so this close only takes back the extra
                // one.
                SDL_GameControllerClose(pad);  // already open: SDL reports those present at start
                break;
            }
            open_[id] = pad;
            const char* name = SDL_GameControllerName(pad);
            engine::Log::Info(std::string("pairlane: gamepad connected: ") +
                              (name ? name : "unnamed"));
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = open_.find(ev.cdevice.which);
            if (it == open_.end()) break;
            SDL_GameControllerClose(it->second);
            open_.erase(it);
            stickX_.erase(ev.cdevice.which);
            stickY_.erase(ev.cdevice.which);
            held_.reset();  // a direction held on it is held no more
            engine::Log::Info("pairlane: gamepad disconnected");
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
            if (auto key = KeyOf(ev.cbutton.button)) return Press(*key, IsDirection(*key));
            break;
        case SDL_CONTROLLERBUTTONUP:
            if (auto key = KeyOf(ev.cbutton.button)) Release(*key);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                return Stick(ev.caxis.which, true, ev.caxis.value);
            if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                return Stick(ev.caxis.which, false, ev.caxis.value);
            break;
        default:
            break;
    }
    return {};
}

std::vector<InputRouter::Key> Gamepads::Press(Key key, bool repeats) {
    // A new direction replaces the one held before and starts with the full kRepeatDelay.
    if (repeats) held_ = Held{key};
    return {key};
}

void Gamepads::Release(Key key) {
    // With Up held and then Right, letting go of Up leaves Right repeating.
    if (held_ && held_->key == key) held_.reset();
}

// A stick points a way once past kStickPress and lets go within kStickRelease, so a stick
// resting near a threshold does not flicker.
std::vector<InputRouter::Key> Gamepads::Stick(SDL_JoystickID id, bool horizontal, Sint16 value) {
    // A reference into the map, made empty on the stick's first motion, so the assignment below is
    // remembered for the next event.
    std::optional<Key>& way = (horizontal ? stickX_ : stickY_)[id];
    // Between the two thresholds the old way stands: 17000 gives Right, 12000 keeps it, 8000
    // clears it, and 12000 after that gives nothing.
    std::optional<Key> now = way;
    if (value >= kStickPress) {
        now = horizontal ? Key::Right : Key::Down;  // SDL's y axis points down
    } else if (value <= -kStickPress) {
        now = horizontal ? Key::Left : Key::Up;
    } else if (value > -kStickRelease && value < kStickRelease) {
        now.reset();
    }
    // Motion events come in streams; only a change of way makes a key.
    if (now == way) return {};
    if (way) Release(*way);
    way = now;
    return now ? Press(*now, true) : std::vector<Key>{};
}

std::vector<InputRouter::Key> Gamepads::Tick(double seconds) {
    std::vector<Key> out;
    if (!held_) return out;
    held_->until -= seconds;
    // A stalled frame makes one repeat, not a burst of them.
    if (held_->until <= 0) {
        out.push_back(held_->key);
        // Adding the interval keeps the overshoot: -0.02 becomes 0.10, so the pace holds. After a
        // one-second stall, -0.99 would become -0.87, and the floor of 0.06 applies instead.
        held_->until = std::max(held_->until + kRepeatInterval, kRepeatInterval / 2);
    }
    return out;
}

}  // namespace frontend
