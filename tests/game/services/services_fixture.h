/*
 * Shared ground for the service tests: a fixture that owns an engine with a fixed seed, builds the
 * usual manager objects on request and reads back what the recording audio back end heard. The
 * Make helpers build and return the component without stepping a frame, so tests that depend on
 * start-up work step the engine themselves. Returned references belong to the engine's objects.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/common/types.h"
#include "game/desktop/desktop_platform.h"
#include "game/game_test_support.h"
#include "game/rules/game_manager.h"
#include "game/rules/global_value.h"
#include "game/services/orvane_sdk_manager.h"
#include "game/services/sound_manager.h"
#include "game/sound_clips.h"

namespace game::testing_support {

constexpr double kFrame = 1.0 / 30.0;

inline ClipPtr Clip(const std::string& name, float seconds = 0.5f) {
    return SilentClip(name, seconds);
}

// One quiet engine seeded 7, with a recording audio back end and a capture of its log.
class ServicesTest : public GameTestBase {
protected:
    void SetUp() override { SetUpGame(engine); }
    void TearDown() override {
        // Removed ahead of the game teardown, while the engine it was installed on still exists.
        // It runs after every test, including those that installed no platform.
        desktop::UninstallDesktopPlatform();
        TearDownGame();
    }

    SoundManager& MakeSoundManager(const std::function<void(SoundManager&)>& setup = {}) {
        SoundManager* made = nullptr;
        engine.Build([&] {
            made = &engine.CreateObject("SoundManager").AddComponent<SoundManager>();
            // Runs inside the build, right after the component is added, so its fields are filled
            // before the first frame.
            if (setup) setup(*made);
        });
        return *made;
    }

    GameManager& MakeGameManager(const std::string& mode = "Classic") {
        GameManager* made = nullptr;
        engine.Build([&] {
            made = &engine.CreateObject("GameManager").AddComponent<GameManager>();
            // Set during the build for the same reason: the mode is in place before the first
            // frame.
            made->GameMode = mode;
        });
        return *made;
    }

    OrvaneSdkManager& MakeBridge() {
        return *MakeSdkBridgeObject(engine).GetComponent<OrvaneSdkManager>();
    }

    // A message as the platform side sends it, delivered on the next frame.
    void Deliver(const std::string& method, const std::string& arg = {}) {
        engine.SendMessage(OrvaneSdkManager::kObjectName, method, arg);
        // Sending only queues the message; without this step the receiver would not have run when
        // the caller checks.
        engine.Step(kFrame);
    }

    std::vector<RecordingAudioBackend::Event> EventsOf(const AudioSource* source) const {
        std::vector<RecordingAudioBackend::Event> out;
        for (const auto& e : audio.events)
            if (e.source == source->id()) out.push_back(e);
        return out;
    }
    int Count(const AudioSource* source, RecordingAudioBackend::Event::Kind kind) const {
        int n = 0;
        for (const auto& e : EventsOf(source))
            n += e.kind == kind ? 1 : 0;
        return n;
    }

    Engine engine{Seeded(7)};
    // Declared after engine, because members are initialised in order and this one takes the
    // engine's log.
    engine::LogCapture log{engine.log()};
};

}  // namespace game::testing_support
