#pragma once

#include <functional>

#include "app/level_tracker.h"
#include "engine/core/engine.h"
#include "game/common/types.h"

namespace game {
class OnetItem;
}

namespace frontend {

// A built-in player that plays like a person, through the same taps a person makes: on the home
// screen it opens its mode, presses play, links the pairs the board's own hint search finds (it
// never spends a hint) at a person's pace, uses a swap when the board offers one, presses Next
// after a win and Restart after a loss, and closes the adverts the platform shows.
class AutoPlayer {
public:
    // Taps a world point through the front end's input; true when a button took the tap.
    using Tap = std::function<bool(engine::Vec2 world)>;
    static constexpr double kTapInterval = 0.4;  // scaled seconds between two taps

    AutoPlayer(Tap tap, game::GameMode mode) : tap_(std::move(tap)), mode_(mode) {}

    // Once per frame, between engine steps; `tracker` tells it how the level ended.
    void Act(engine::Engine& engine, const LevelTracker& tracker);

    uint64_t taps() const { return taps_; }

private:
    bool TapObject(const engine::GameObject& go);
    bool TapNamed(engine::Engine& engine, const char* name);
    bool Home(engine::Engine& engine);
    bool Play(engine::Engine& engine, const LevelTracker& tracker);
    bool Overlays(engine::Engine& engine);

    Tap tap_;
    game::GameMode mode_;
    double nextAt_ = 0;                   // scaled time of the next tap
    double nextAtReal_ = 0;               // unscaled: overlays run while the game is paused
    engine::Ref<game::OnetItem> second_;  // the partner to tap next
    uint64_t taps_ = 0;
};

}  // namespace frontend
