/*
 * Ties each scene name to its builder, registering them in the order the scene-list positions
 * assume.
 */
#include "game/scenes/scenes.h"

#include <memory>

namespace game {

void RegisterGameScenes(engine::Engine& engine) {
    engine.RegisterScene(kStartupSceneName, BuildStartupScene);
    engine.RegisterScene(kHomeSceneName, BuildHomeScene);
    engine.RegisterScene(kPlaySceneName, BuildPlayScene);
}

}  // namespace game
