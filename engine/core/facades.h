#pragma once

#include <cstdint>
#include <string>

#include "engine/core/engine.h"

namespace engine {

// Static views of the current engine (see Engine::Current()), as the scene framework the game is
// written against spells them. They hold no state of their own; a behaviour that has its engine
// at hand may as well ask it (gameObject().engine()).
struct Time {
    static float deltaTime() { return Engine::Current().deltaTime(); }
    static float unscaledDeltaTime() { return Engine::Current().unscaledDeltaTime(); }
    static double time() { return Engine::Current().time(); }
    static float timeScale() { return Engine::Current().timeScale(); }
    static void SetTimeScale(float s) { Engine::Current().SetTimeScale(s); }
    static uint64_t frameCount() { return Engine::Current().frameCount(); }
};

struct Application {
    static int targetFrameRate() { return Engine::Current().targetFrameRate; }
    static void SetTargetFrameRate(int fps) { Engine::Current().targetFrameRate = fps; }
};

struct Screen {
    static int width() { return Engine::Current().screenWidth; }
    static int height() { return Engine::Current().screenHeight; }
};

struct SceneManager {
    static void LoadScene(const std::string& name) { Engine::Current().LoadScene(name); }
    static void LoadScene(int index) { Engine::Current().LoadScene(index); }
    static void LoadSceneAsync(const std::string& name) { Engine::Current().LoadSceneAsync(name); }
    static void LoadSceneAsync(int index) { Engine::Current().LoadSceneAsync(index); }
    static SceneInfo GetActiveScene() { return Engine::Current().activeScene(); }
};

inline void Destroy(GameObject& obj, float delaySeconds = 0) {
    Engine::Current().Destroy(obj, delaySeconds);
}
inline GameObject& Instantiate(const Template& t, Transform* parent = nullptr) {
    return Engine::Current().Instantiate(t, parent);
}
inline GameObject& Instantiate(const Template& t, Vec3 position, float rotation,
                               Transform* parent = nullptr) {
    return Engine::Current().Instantiate(t, position, rotation, parent);
}

}  // namespace engine
