#pragma once

#include "engine/core/engine.h"

namespace game {

// Scene list positions.
inline constexpr int kStartupScene = 0;  // "Startup": loading caption, the platform bridge
inline constexpr int kHomeScene = 1;     // "Home"
inline constexpr int kPlayScene = 2;     // "play"

inline constexpr const char* kStartupSceneName = "Startup";
inline constexpr const char* kHomeSceneName = "Home";
inline constexpr const char* kPlaySceneName = "play";

// Registers the three scenes, in scene-list order. A front end then loads kStartupScene and
// steps the engine; the start-up scene moves on to the home screen by itself. The names of the
// objects that the scenes hold are listed in game/scenes/scene_names.h.
void RegisterGameScenes(engine::Engine& engine);

// The builders, for tests that open one scene on its own.
void BuildStartupScene(engine::Engine& engine);
void BuildHomeScene(engine::Engine& engine);
void BuildPlayScene(engine::Engine& engine);

}  // namespace game
