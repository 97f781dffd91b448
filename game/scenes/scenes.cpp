#include "game/scenes/scenes.h"

namespace game {

// Placeholder scenes until the scene builders land.
void RegisterGameScenes(engine::Engine& engine) {
    engine.RegisterScene("Startup", [](engine::Engine& e) { e.CreateObject("Startup"); });
    engine.RegisterScene("Home", [](engine::Engine& e) { e.CreateObject("Home"); });
    engine.RegisterScene("play", [](engine::Engine& e) { e.CreateObject("play"); });
}

}  // namespace game
