#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/java_bridge.h"
#include "game/common/types.h"
#include "game/desktop/desktop_platform.h"
#include "game/rules/game_manager.h"
#include "game/rules/global_value.h"
#include "game/services/orvane_sdk_manager.h"
#include "game/services/sound_manager.h"

namespace game::testing_support {

constexpr double kFrame = 1.0 / 30.0;

// A clip of silence that only needs a name and a length.
inline ClipPtr Clip(const std::string& name, float seconds = 0.5f) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->samples.assign(static_cast<size_t>(seconds * static_cast<float>(c->sampleRate)), 0.0f);
    return c;
}

// The platform class as a script: records every static call and answers the two queries.
class RecordingHost : public JavaClassHost {
public:
    struct Call {
        std::string method;
        std::vector<std::string> args;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    JavaValue channel = std::string("desktop");
    JavaValue onlineState = 1;

    JavaValue CallStatic(const std::string& method, const std::vector<std::string>& args) override {
        calls.push_back({method, args});
        if (method == "getChannel") return channel;
        if (method == "getOnlineState") return onlineState;
        return {};
    }
    int Count(const std::string& method) const {
        int n = 0;
        for (const Call& c : calls)
            n += c.method == method ? 1 : 0;
        return n;
    }
};

// One engine, an in-memory settings store, a recording audio back end and quiet logs.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::UseMemory();
        previousBackend_ = Audio::SetBackend(&audio);
        Log::SetEchoToStderr(false);
        GlobalValue::isSound = true;
        GlobalValue::isMusic = true;
        Random::InitState(7);
    }
    void TearDown() override {
        desktop::UninstallDesktopPlatform();
        AndroidJavaClass::UnregisterHost(OrvaneSdkManager::kJavaClass);
        Audio::SetBackend(previousBackend_);
        Log::SetEchoToStderr(true);
    }

    std::shared_ptr<RecordingHost> InstallRecordingHost() {
        auto host = std::make_shared<RecordingHost>();
        AndroidJavaClass::RegisterHost(OrvaneSdkManager::kJavaClass, host);
        return host;
    }

    SoundManager& MakeSoundManager(const std::function<void(SoundManager&)>& setup = {}) {
        SoundManager* made = nullptr;
        engine.Build([&] {
            made = &engine.CreateObject("SoundManager").AddComponent<SoundManager>();
            if (setup) setup(*made);
        });
        return *made;
    }

    GameManager& MakeGameManager(const std::string& mode = "Classic") {
        GameManager* made = nullptr;
        engine.Build([&] {
            made = &engine.CreateObject("GameManager").AddComponent<GameManager>();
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

    RecordingAudioBackend audio;  // outlives the engine, whose sources report to it
    Engine engine;
    LogCapture log;

private:
    AudioBackend* previousBackend_ = nullptr;
};

}  // namespace game::testing_support
