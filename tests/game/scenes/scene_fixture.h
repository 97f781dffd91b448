#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/board/handle_gameplay.h"
#include "game/board/onet_item.h"
#include "game/common/types.h"
#include "game/game_test_support.h"
#include "game/rules/game_manager.h"
#include "game/rules/global_value.h"
#include "game/scenes/scene_names.h"
#include "game/scenes/scenes.h"
#include "game/scenes/ui_kit.h"
#include "game/services/orvane_sdk_manager.h"

namespace scenes_test {

using namespace game;
// Engine names the tests use beyond those the game itself speaks in.
using engine::Audio;
using engine::AudioBackend;
using engine::LogCapture;
using engine::RecordingAudioBackend;

using testing_support::RecordingHost;

// The whole game, headless: the three scenes, an in-memory settings store, a silent audio back
// end and a platform side that only records.
class GameTest : public testing_support::GameTestBase {
protected:
    static constexpr double kDt = 1.0 / 30.0;

    void SetUp() override {
        SetUpGame(engine);
        host = InstallRecordingHost();
        RegisterGameScenes(engine);
    }
    void TearDown() override { TearDownGame(); }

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

    std::shared_ptr<RecordingHost> host;
    Engine engine{Seeded(20240611)};
};

}  // namespace scenes_test
