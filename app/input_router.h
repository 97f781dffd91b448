#pragma once

#include <optional>

#include "app/letterbox.h"
#include "engine/core/engine.h"
#include "engine/render/draw_list.h"
#include "engine/ui/ui.h"

namespace frontend {

// The player's devices mapped to the game's commands: taps go to the UI at the canvas point under
// them; keys (and a gamepad's buttons) stand for the game's back, hint, swap and pause, and move
// a focus frame over what the game says can be tapped, which Enter or Space activates. The
// arrows move over the tiles (over the buttons where no tile can be tapped); Tab steps through
// the buttons. What a command means in each state is the game's business.
class InputRouter {
public:
    enum class Key { Escape, Pause, Hint, Swap, Left, Right, Up, Down, Activate, Next, Previous };

    // A tap at an output pixel. Taps on the bars beside the canvas do nothing. Returns the
    // clicked button, if any.
    engine::Button* Tap(engine::Engine& engine, const Letterbox& box, engine::Vec2 screen);
    // A tap at a world point (the keyboard and the built-in player tap through here too).
    engine::Button* TapWorld(engine::Engine& engine, const Letterbox& box, engine::Vec2 world);
    // True when the key did something.
    bool Press(engine::Engine& engine, Key key);

    // The frame to draw around the keyboard's target, while the keyboard is in use and the target
    // can be tapped (nothing has come over it since).
    std::optional<engine::DrawItem> FocusFrame(const engine::Engine& engine) const;
    engine::GameObject* focus() const { return focus_.Get(); }
    void HideFocus() { showFocus_ = false; }

    // The game's own answers, at hand for whoever drives the front end: what a tap may reach
    // now, the first such target of a name, where an object sits (world units).
    static std::vector<engine::GameObject*> Tappable(const engine::Engine& engine);
    static engine::GameObject* FindTappable(const engine::Engine& engine, const std::string& name);
    static engine::Vec2 WorldCentre(const engine::GameObject& go);
    static engine::Vec2 WorldSize(const engine::GameObject& go);

private:
    bool Move(engine::Engine& engine, engine::Vec2 direction);
    static engine::GameObject* NextTile(const engine::Engine& engine,
                                        const engine::GameObject& from, engine::Vec2 direction);
    bool Cycle(engine::Engine& engine, int step);
    engine::GameObject* EnsureFocus(engine::Engine& engine);

    engine::Ref<engine::GameObject> focus_;
    bool showFocus_ = false;
};

}  // namespace frontend
