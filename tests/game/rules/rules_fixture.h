#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/board/handle_gameplay.h"
#include "game/common/types.h"
#include "game/rules/combo.h"
#include "game/rules/game_manager.h"
#include "game/rules/game_mode_classic.h"
#include "game/rules/game_mode_manager.h"
#include "game/rules/global_value.h"
#include "game/rules/ui_stars_manager.h"
#include "game/screens/floating_text.h"
#include "game/screens/gui_ui.h"
#include "game/screens/menu_manager.h"
#include "game/services/sound_manager.h"

namespace rules_test {

using namespace game;
// Engine names the tests use beyond those the game itself speaks in.
using engine::Audio;
using engine::AudioBackend;
using engine::LogCapture;
using engine::RecordingAudioBackend;

// Writes every event it hears into a shared log as "tag:Event"; `onEvent` runs after the entry.
class EventRecorder : public Behaviour, public IListener {
public:
    std::string tag;
    std::vector<std::string>* log = nullptr;
    std::function<void(const std::string& event)> onEvent;
    bool playingAtIPlay = false;

    void IPlay() override {
        if (GameManager::Instance) playingAtIPlay = GameManager::Instance->isPlaying;
        Record("IPlay");
    }
    void ISuccess() override { Record("ISuccess"); }
    void IPause() override { Record("IPause"); }
    void IUnPause() override { Record("IUnPause"); }
    void IGameOver() override { Record("IGameOver"); }

private:
    void Record(const std::string& event) {
        if (log) log->push_back(tag + ":" + event);
        if (onEvent) onEvent(event);
    }
};

// The six mode objects in the order GameModeManager names them.
inline constexpr int kModeCount = 6;
enum ModeSlot { kEasy, kMedium, kHard, kNoMistake, kExplosion, kTimeChallenge };

struct SceneOptions {
    int boards = 15;  // boards per mode object
    std::array<std::string, kModeCount> names{"Easy",      "Medium",    "Hard",
                                              "NoMistake", "Explosion", "TimeChallenge"};
    int targetFramRate = 30;
};

// Handles into the scene built by BuildPlayScene.
struct PlayScene {
    GameManager* gm = nullptr;
    GUI_UI* hud = nullptr;
    Text *level = nullptr, *score = nullptr, *bestScore = nullptr, *hint = nullptr, *swap = nullptr,
         *timer = nullptr;
    GameObject* timerBar = nullptr;
    GameObject* comboObject = nullptr;
    Text* comboText = nullptr;
    Image* ring = nullptr;
    Animator* comboAnim = nullptr;
    UI_StarsManager* stars = nullptr;
    Image *star1 = nullptr, *star2 = nullptr, *star3 = nullptr;
    GameObject* starBar = nullptr;
    MenuManager* menu = nullptr;
    GameObject *pausePanel = nullptr, *outOfSwapPanel = nullptr, *cantLinkPanel = nullptr,
               *outOfTimePanel = nullptr, *timerOffer = nullptr, *hintOffer = nullptr,
               *swapOffer = nullptr, *successPanel = nullptr, *winPanel = nullptr;
    SoundManager* sound = nullptr;  // every named clip set, each clip named as its field
    GameModeManager* modeManager = nullptr;
    std::array<GameObject*, kModeCount> modeObjects{};
    std::array<GameMode_Classic*, kModeCount> modes{};
    // Boards sit under a switched-off shelf: switching one on marks it chosen, but it never runs,
    // so these scenes do not depend on the board's own behaviour.
    std::array<std::vector<GameObject*>, kModeCount> boards;

    // Number (1-based) of the one board of `slot` that is switched on; 0 for none, -1 for many.
    int BoardOn(int slot) const;
};

PlayScene BuildPlayScene(Engine& engine, const SceneOptions& options);

// A board that never runs, published as the board being played: lets the rules read a board's
// mode and tile count without the board's own behaviour.
HandleGameplay& ParkBoard(Engine& engine, int tiles, GameMode mode = GameMode::ClassicEasy);

// A quiet engine with the scene list "Startup", "Home", "play" (a fresh engine: an empty
// settings store, time scale 1); the play scene is loaded and has run its first frame.
class RulesTest : public ::testing::Test {
protected:
    RulesTest();
    ~RulesTest() override;

    void LoadPlay();      // (re)loads "play" and runs its first frame
    void StartPlaying();  // StartGame() with a 300-second limit, as the board would hand over
    EventRecorder& AddRecorder(const std::string& tag, Transform* parent = nullptr);
    GameManager& gm() const { return *GameManager::Instance; }

    // How often the scene's sound service has played this clip as an effect.
    int OneShots(const std::string& clip) const { return audio.CountOneShots(clip); }

    SceneOptions options;
    RecordingAudioBackend audio;  // declared before the engine: outlives its sources
    Engine engine{{.echoLogToStderr = false}};
    PlayScene scene;
    std::vector<std::string> events;
};

}  // namespace rules_test
