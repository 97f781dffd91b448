#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/java_bridge.h"
#include "game/common/types.h"
#include "game/rules/game_manager.h"
#include "game/rules/global_value.h"
#include "game/screens/menu_manager.h"
#include "game/services/audio_synth.h"
#include "game/services/orvane_sdk_manager.h"
#include "game/services/sound_manager.h"

namespace screens_test {

using namespace game;

constexpr double kFrame = 1.0 / 30.0;

// The platform class as a script: records every static call, answers the channel.
class RecordingHost : public JavaClassHost {
public:
    std::vector<std::string> calls;  // method names, in order
    JavaValue channel = std::string("desktop");

    JavaValue CallStatic(const std::string& method, const std::vector<std::string>&) override {
        calls.push_back(method);
        if (method == "getChannel") return channel;
        if (method == "getOnlineState") return 1;
        return {};
    }
    int Count(const std::string& method) const {
        int n = 0;
        for (const auto& c : calls)
            n += c == method ? 1 : 0;
        return n;
    }
    // The advert requests only, in order.
    std::vector<std::string> Adverts() const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c == "showInsertAd" || c == "showBannerAd" || c == "hideBannerAd") out.push_back(c);
        return out;
    }
};

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::UseMemory();
        previous_ = Audio::SetBackend(&audio);
        Log::SetEchoToStderr(false);
        GlobalValue::isSound = true;
        GlobalValue::isMusic = true;
        GlobalValue::gameMode = GameMode::ClassicEasy;
        Random::InitState(11);
        AudioListener::SetVolume(1);
        host = std::make_shared<RecordingHost>();
        AndroidJavaClass::RegisterHost(OrvaneSdkManager::kJavaClass, host);
    }
    void TearDown() override {
        AndroidJavaClass::UnregisterHost(OrvaneSdkManager::kJavaClass);
        Audio::SetBackend(previous_);
        Log::SetEchoToStderr(true);
    }

    OrvaneSdkManager& MakeBridge() {
        GameObject* made = nullptr;
        engine.Build([&] { made = &MakeSdkBridgeObject(engine); });
        return *made->GetComponent<OrvaneSdkManager>();
    }
    SoundManager& MakeSoundManager() {
        SoundManager* made = nullptr;
        engine.Build([&] {
            made = &engine.CreateObject("SoundManager").AddComponent<SoundManager>();
            ConfigureSoundManager(*made);
        });
        return *made;
    }
    // Clicks heard: one-shots of the click clip at a volume above 0.
    int AudibleClicks() const {
        int n = 0;
        for (const auto& e : audio.events)
            n += e.kind == RecordingAudioBackend::Event::Kind::OneShot && e.clip == "soundClick" &&
                 e.volume > 0;
        return n;
    }

    RecordingAudioBackend audio;  // outlives the engine
    std::shared_ptr<RecordingHost> host;
    Engine engine;

private:
    AudioBackend* previous_ = nullptr;
};

}  // namespace screens_test
