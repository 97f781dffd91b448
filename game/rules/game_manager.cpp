/*
 * Runs the level from start to outcome and carries its progress over to the next scene load.
 * StartGame gathers the scene's listeners and sets the clock going; the pause, success and
 * game-over methods then set State and pass their event on through Send. StartGame has to run
 * first, as it alone fills the listener list. Leaving through Home or Restart stores the hint and
 * swap stock, then a coroutine loads the scene after a delay, where the mode object reads the
 * stored values back.
 */
#include "game/rules/game_manager.h"

#include <cstddef>
#include <memory>

#include "engine/core/facades.h"
#include "game/board/handle_gameplay.h"
#include "game/rules/global_value.h"
#include "game/screens/floating_text.h"
#include "game/screens/gui_ui.h"
#include "game/screens/menu_manager.h"
#include "game/services/sound_manager.h"

namespace game {
namespace {

// Scenes built without a sound service (tests, tools) stay silent instead of failing.
void PlayEffect(ClipPtr SoundManager::*clip) {
    if (SoundManager* sound = SoundManager::instance) SoundManager::PlaySfx(sound->*clip);
}

constexpr float kLeaveDelay = 5;  // scaled seconds behind the loading cover

}  // namespace

GameManager* GameManager::Instance = nullptr;

void GameManager::Awake() {
    Instance = this;
    Application::SetTargetFrameRate(targetFramRate);
}

void GameManager::Start() {
    Combo = 0;
    menuManager = gameObject().engine().FindObjectOfType<GUI_UI>();
}

void GameManager::Update() {
    if (isPlaying) time += Time::deltaTime();
}

// A scene left while paused must not leave the next one frozen. Its own engine: at teardown
// another engine may be the current one.
void GameManager::OnDisable() {
    gameObject().engine().SetTimeScale(1);
}

void GameManager::OnDestroy() {
    // The next scene's controller may already have taken Instance in its Awake, so only the
    // current holder clears it.
    if (Instance == this) Instance = nullptr;
}

void GameManager::Send(void (IListener::*event)()) {
    // A handler may start another pass (the pause toggle resumes from inside IPause); walking a
    // copy keeps this pass on the list it began with.
    const auto members = listeners;
    // Tested just before each call, so a listener destroyed by an earlier handler in the same pass
    // is skipped too.
    const auto alive = listenerRefs_;
    for (size_t k = 0; k < members.size(); ++k) {
        if (!alive[k]) continue;  // removed tiles stay listed; their objects are gone
        (members[k]->*event)();
    }
}

void GameManager::StartGame() {
    State = GameState::Playing;
    listeners.clear();
    listenerRefs_.clear();
    for (IListener* listener : gameObject().engine().FindObjectsOfType<IListener>()) {
        auto* behaviour = dynamic_cast<Component*>(listener);
        if (!behaviour) continue;
        listeners.push_back(listener);
        // Grows in step with listeners: index k must mean the same object in both, since Send
        // checks one and calls the other.
        listenerRefs_.emplace_back(behaviour);
    }
    const auto members = listeners;
    const auto alive = listenerRefs_;
    for (size_t k = 0; k < members.size(); ++k) {
        if (!alive[k]) continue;
        // Set before the call, so an IPlay handler already sees play running.
        isPlaying = true;
        members[k]->IPlay();
    }
    isHighScore = false;
}

void GameManager::Success() {
    // A tie counts as a high score: 120 against a best of 120 sets isHighScore.
    if (Score >= BestScore) {
        GlobalValue::HighScore(GameMode, Score);
        isHighScore = true;
    }
    State = GameState::GameSuccess;
    Send(&IListener::ISuccess);
    if (SoundManager::instance) {
        PlayEffect(&SoundManager::winning);
        SoundManager::MusicVolume(0.15f);
    }
}

void GameManager::WrongLink() {
    HandleGameplay* board = HandleGameplay::Instance;
    // Qualified because the string member GameMode hides the enum of the same name here.
    if (!board || board->Mode != game::GameMode::NoMistake) return;
    if (MenuManager* menu = MenuManager::Instance) menu->ShowWrongPair();
}

void GameManager::CantLink() {
    MenuManager* menu = MenuManager::Instance;
    // With a swap left the level goes on and State stays as it is; only at zero is it lost.
    if (SwapLeft >= 1) {
        if (menu) menu->ShowCantLinkBoard();
        return;
    }
    NoMovesLeft();
}

void GameManager::NoMovesLeft() {
    if (MenuManager* menu = MenuManager::Instance) menu->ShowRunOutOfSwap();
    Send(&IListener::IGameOver);
    // Puts the stored level back to 1 and the stored score to 0, so the mode's next start takes
    // fresh stock.
    GlobalValue::ResetMode(GameMode);
    isPlaying = false;
    State = GameState::GameOver;
    PlayEffect(&SoundManager::gameover);
}

void GameManager::OutOfTime() {
    isPlaying = false;
    State = GameState::GameOver;
    if (MenuManager* menu = MenuManager::Instance) menu->ShowRunOutOfTime();
    Send(&IListener::IGameOver);
    PlayEffect(&SoundManager::gameover);
}

void GameManager::Pause() {
    // Set before the event and not touched after it, so a handler that resumes from inside IPause
    // leaves State at Playing.
    State = GameState::Pause;
    Send(&IListener::IPause);
}

void GameManager::UnPause() {
    State = GameState::Playing;
    Send(&IListener::IUnPause);
}

void GameManager::Home() {
    if (State == GameState::GameSuccess) SaveLevel();
    // The leave delay counts scaled seconds; at the paused scale of 0 the coroutine would never
    // reach the load.
    Time::SetTimeScale(1);
    GlobalValue::HINT(GameMode, HintLeft);
    GlobalValue::SWAP(GameMode, SwapLeft);
    StartCoroutine(LoadHome());
}

void GameManager::Restart() {
    GlobalValue::HINT(GameMode, HintLeft);
    GlobalValue::SWAP(GameMode, SwapLeft);
    Time::SetTimeScale(1);
    StartCoroutine(LoadRestart());
}

void GameManager::Next() {
    // Raises the stored level first: Restart reloads the same scene, and the mode object picks its
    // board from that value.
    SaveLevel();
    Restart();
}

void GameManager::DeleteAll() {
    PlayerPrefs::DeleteAll();
    Restart();
}

void GameManager::ShowFloatingText(std::optional<std::string> text, Vec2 positon, Color color) {
    // A combo of 0 earns 5 points, a combo of 3 earns 20. They are added before the display
    // checks, so they count even when no text can be shown.
    const int points = Combo * 5 + 5;
    Score += points;
    GUI_UI* hud = menuManager.Get();
    if (!FloatingText || !hud) return;
    GameObject& copy = Instantiate(FloatingText, &hud->transform());
    copy.transform().SetPosition(Vec3{positon.x, positon.y, 0});
    // Appended: GCC 12 at -O3 falsely warns (-Wrestrict) on "+" + std::to_string().
    if (auto* shown = copy.GetComponentInChildren<game::FloatingText>())
        shown->SetText(text ? *text : std::string("+").append(std::to_string(points)), color);
}

void GameManager::SaveLevel() {
    // Finishing level 7 stores 8; finishing the last level sends the mode back to 1.
    if (CurrentLevel < TotalLevel) {
        GlobalValue::Reach(GameMode, CurrentLevel + 1);
    } else {
        Log::Info("Complete this Mode");
        GlobalValue::ResetMode(GameMode);
    }
    GlobalValue::CurrentScore(GameMode, 0);
    if (Score >= BestScore) GlobalValue::HighScore(GameMode, Score);
    GlobalValue::HINT(GameMode, HintLeft);
    GlobalValue::SWAP(GameMode, SwapLeft);
}

Routine GameManager::LoadHome() {
    co_await WaitForSeconds{kLeaveDelay};
    SceneManager::LoadSceneAsync("Home");
}

Routine GameManager::LoadRestart() {
    co_await WaitForSeconds{kLeaveDelay};
    SceneManager::LoadSceneAsync(SceneManager::GetActiveScene().buildIndex);
}

}  // namespace game
