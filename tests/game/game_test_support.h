#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/platform/java_bridge.h"
#include "game/common/types.h"
#include "game/rules/global_value.h"
#include "game/services/orvane_sdk_manager.h"

namespace game::testing_support {

using engine::AndroidJavaClass;
using engine::Audio;
using engine::AudioBackend;
using engine::AudioService;
using engine::EngineSettings;
using engine::JavaClassHost;
using engine::JavaValue;
using engine::RecordingAudioBackend;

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
    // The advert requests only, in order.
    std::vector<std::string> Adverts() const {
        std::vector<std::string> out;
        for (const Call& c : calls)
            if (c.method == "showInsertAd" || c.method == "showBannerAd" ||
                c.method == "hideBannerAd")
                out.push_back(c.method);
        return out;
    }
};

// What a game test needs around its engine: a quiet engine with a fixed seed (a fresh engine has
// an empty settings store and full volume), a recording audio back end and the game's
// process-wide switches at their start values. Derived fixtures declare their Engine after this
// base, so the back end outlives the engine's sources.
class GameTestBase : public ::testing::Test {
protected:
    static EngineSettings Seeded(uint64_t seed) { return {.seed = seed, .echoLogToStderr = false}; }

    void SetUpGame(Engine& engine) {
        AudioService::Of(engine).SetBackend(&audio);
        GlobalValue::isSound = true;
        GlobalValue::isMusic = true;
        GlobalValue::gameMode = GameMode::ClassicEasy;
    }
    void TearDownGame() { AndroidJavaClass::UnregisterHost(OrvaneSdkManager::kJavaClass); }
    std::shared_ptr<RecordingHost> InstallRecordingHost() {
        auto host = std::make_shared<RecordingHost>();
        AndroidJavaClass::RegisterHost(OrvaneSdkManager::kJavaClass, host);
        return host;
    }

    RecordingAudioBackend audio;
};

}  // namespace game::testing_support
