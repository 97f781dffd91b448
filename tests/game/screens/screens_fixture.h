/*
 * Gives the screen tests a bare engine with a host that records calls, without loading the real
 * scenes. SetUp prepares the game before installing the host, and each test then builds the
 * services and screen objects it needs.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/common/types.h"
#include "game/game_test_support.h"
#include "game/rules/game_manager.h"
#include "game/rules/global_value.h"
#include "game/screens/menu_manager.h"
#include "game/services/audio_synth.h"
#include "game/services/orvane_sdk_manager.h"
#include "game/services/sound_manager.h"

namespace screens_test {

using namespace game;
// Engine names the tests use beyond those the game itself speaks in.
using engine::Audio;
using engine::AudioBackend;
using engine::LogCapture;
using engine::RecordingAudioBackend;

constexpr double kFrame = 1.0 / 30.0;

using testing_support::RecordingHost;

class ScreensTest : public testing_support::GameTestBase {
protected:
    void SetUp() override {
        SetUpGame(engine);
        host = InstallRecordingHost();
    }
    void TearDown() override { TearDownGame(); }

    // The engine owns the object, so the reference is good only while that object lives; a scene
    // load may end it.
    OrvaneSdkManager& MakeBridge() {
        GameObject* made = nullptr;
        engine.Build([&] { made = &MakeSdkBridgeObject(engine); });
        return *made->GetComponent<OrvaneSdkManager>();
    }
    SoundManager& MakeSoundManager() {
        SoundManager* made = nullptr;
        // Configured within the same Build, so its settings are in place before the next frame.
        engine.Build([&] {
            made = &engine.CreateObject("SoundManager").AddComponent<SoundManager>();
            ConfigureSoundManager(*made);
        });
        return *made;
    }
    // Clicks heard: one-shots of the click clip at a volume above 0.
    int AudibleClicks() const {
        int n = 0;
        // Each comparison adds 0 or 1: click one-shots at volumes 0.8 and 0 count as 1.
        for (const auto& e : audio.events)
            n += e.kind == RecordingAudioBackend::Event::Kind::OneShot && e.clip == "soundClick" &&
                 e.volume > 0;
        return n;
    }

    std::shared_ptr<RecordingHost> host;
    // The fixed seed makes random draws repeat from run to run.
    Engine engine{Seeded(11)};
};

}  // namespace screens_test
