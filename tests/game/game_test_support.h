#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/java_bridge.h"
#include "game/common/types.h"
#include "game/rules/global_value.h"
#include "game/services/orvane_sdk_manager.h"

namespace game::testing_support {

using engine::AndroidJavaClass;
using engine::Audio;
using engine::AudioBackend;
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

// What a game test needs around its engine: an in-memory settings store, a recording audio back
// end, quiet logs, the process-wide switches at their start values and a fixed seed. Derived
// fixtures declare their Engine after this base, so the back end outlives the engine's sources.
class GameTestBase : public ::testing::Test {
protected:
    void SetUpGame(uint64_t seed) {
        PlayerPrefs::UseMemory();
        AudioListener::SetVolume(1);  // before the recording starts: tests see only their own
        previousBackend_ = Audio::SetBackend(&audio);
        Log::SetEchoToStderr(false);
        GlobalValue::isSound = true;
        GlobalValue::isMusic = true;
        GlobalValue::gameMode = GameMode::ClassicEasy;
        Random::InitState(seed);
    }
    void TearDownGame() {
        AndroidJavaClass::UnregisterHost(OrvaneSdkManager::kJavaClass);
        Audio::SetBackend(previousBackend_);
        Log::SetEchoToStderr(true);
    }
    std::shared_ptr<RecordingHost> InstallRecordingHost() {
        auto host = std::make_shared<RecordingHost>();
        AndroidJavaClass::RegisterHost(OrvaneSdkManager::kJavaClass, host);
        return host;
    }

    RecordingAudioBackend audio;

private:
    AudioBackend* previousBackend_ = nullptr;
};

}  // namespace game::testing_support
