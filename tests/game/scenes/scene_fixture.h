#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/java_bridge.h"
#include "game/board/handle_gameplay.h"
#include "game/board/onet_item.h"
#include "game/common/types.h"
#include "game/rules/game_manager.h"
#include "game/rules/global_value.h"
#include "game/scenes/scene_names.h"
#include "game/scenes/scenes.h"
#include "game/scenes/ui_kit.h"
#include "game/services/orvane_sdk_manager.h"

namespace scenes_test {

using namespace game;

// The platform class as a script: records the names of the static calls.
class RecordingHost : public JavaClassHost {
public:
    std::vector<std::string> calls;
    JavaValue CallStatic(const std::string& method, const std::vector<std::string>&) override {
        calls.push_back(method);
        if (method == "getChannel") return std::string("desktop");
        if (method == "getOnlineState") return 1;
        return {};
    }
    int Count(const std::string& method) const {
        int n = 0;
        for (const auto& c : calls)
            n += c == method ? 1 : 0;
        return n;
    }
};

// The whole game, headless: the three scenes, an in-memory settings store, a silent audio back
// end and a platform side that only records.
class GameTest : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 30.0;

    void SetUp() override {
        PlayerPrefs::UseMemory();
        previous_ = Audio::SetBackend(&audio);
        Log::SetEchoToStderr(false);
        GlobalValue::isSound = true;
        GlobalValue::isMusic = true;
        GlobalValue::gameMode = GameMode::ClassicEasy;
        AudioListener::SetVolume(1);
        Random::InitState(20240611);
        host = std::make_shared<RecordingHost>();
        AndroidJavaClass::RegisterHost(OrvaneSdkManager::kJavaClass, host);
        RegisterGameScenes(engine);
    }
    void TearDown() override {
        AndroidJavaClass::UnregisterHost(OrvaneSdkManager::kJavaClass);
        Audio::SetBackend(previous_);
        Log::SetEchoToStderr(true);
    }

    // Steps frames until `done` holds; false when `seconds` of frames passed first.
    bool StepUntil(const std::function<bool()>& done, double seconds, double dt = kDt) {
        for (int frame = 0; frame < static_cast<int>(seconds / dt) + 1; ++frame) {
            if (done()) return true;
            engine.Step(dt);
        }
        return done();
    }
    bool InScene(const char* name) const { return engine.activeScene().name == name; }

    GameObject* Find(const std::string& name) const { return engine.Find(name); }
    // A child of a switched-on object, by name.
    GameObject* FindIn(const std::string& parent, const std::string& child) const {
        GameObject* p = engine.Find(parent);
        return p ? ui::FindChild(*p, child) : nullptr;
    }
    bool Shown(const std::string& name) const { return engine.Find(name) != nullptr; }
    std::string TextOf(GameObject* obj) const {
        auto* t = obj ? obj->GetComponent<Text>() : nullptr;
        return t ? t->text : "<none>";
    }

    // A tap at the object's centre, as a player would make it; the button it reached, if any.
    Button* Tap(GameObject* obj) {
        if (!obj) return nullptr;
        return ClickUi(engine, obj->transform().position().xy());
    }
    // Taps a button and checks that the tap reached that very button.
    void Press(GameObject* button) {
        ASSERT_NE(button, nullptr);
        Button* hit = Tap(button);
        ASSERT_EQ(hit, button->GetComponent<Button>())
            << "the tap on " << button->name << " was caught by something else";
    }

    // From the start-up scene to the home screen.
    void OpenHome() {
        engine.LoadScene(kStartupScene);
        ASSERT_TRUE(StepUntil([&] { return InScene(kHomeSceneName); }, 8.0));
        engine.Step(kDt);
    }
    // From the home screen into the play scene of a mode, up to the start panel.
    void OpenMode(const char* panelButton, const char* modeButton) {
        Press(Find(panelButton));
        engine.Step(kDt);
        Press(Find(modeButton));
        ASSERT_TRUE(Shown(names::kHomeLoading));
        ASSERT_TRUE(StepUntil([&] { return InScene(kPlaySceneName); }, 3.0));
        ASSERT_TRUE(StepUntil([&] { return Shown(names::kStartPanel); }, 15.0));
        engine.Step(kDt);
    }
    // Links one pair by tapping its tiles; false when the board has none.
    bool LinkOnePair() {
        HandleGameplay* board = HandleGameplay::Instance;
        if (!board) return false;
        auto pair = board->FindLinkablePair();
        if (!pair) return false;
        ClickUi(engine, pair->first->Centre());
        ClickUi(engine, pair->second->Centre());
        return true;
    }

    RecordingAudioBackend audio;  // outlives the engine
    std::shared_ptr<RecordingHost> host;
    Engine engine;

private:
    AudioBackend* previous_ = nullptr;
};

}  // namespace scenes_test
