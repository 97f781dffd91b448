#pragma once

#include "engine/core/engine.h"

namespace game {

// Scene list positions.
inline constexpr int kStartupScene = 0;  // "Startup": loading caption, the platform bridge
inline constexpr int kHomeScene = 1;     // "Home"
inline constexpr int kPlayScene = 2;     // "play"

// Registers the three scenes, in scene-list order.
void RegisterGameScenes(engine::Engine& engine);

}  // namespace game
