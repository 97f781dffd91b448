/*
 * Copies GameManager's numbers to the heads-up display each frame and, while a level is running,
 * drives the timer bar, the low-time sound and the time-out. Hint and Swap spend stock on the
 * board, or open an offer when none is left; Timer opens the extra-time offer. Opening an offer
 * clears isPlaying, which keeps Update from calling TimePlay; AddTimer and IUnPause set it again.
 */
#include "game/screens/gui_ui.h"

#include <string>

#include "game/board/handle_gameplay.h"
#include "game/board/onet_item.h"
#include "game/rules/game_manager.h"
#include "game/screens/menu_manager.h"
#include "game/services/orvane_sdk_manager.h"
#include "game/services/sound_manager.h"

namespace game {
namespace {

void Show(Text* field, const std::string& value) {
    if (field) field->text = value;
}

void SetHorizontalScale(GameObject* bar, float x) {
    if (!bar) return;
    Vec3 s = bar->transform().localScale();
    s.x = x;
    bar->transform().SetLocalScale(s);
}

constexpr int kLowTime = 3;  // seconds left below which the warning sounds

}  // namespace

GUI_UI* GUI_UI::instance = nullptr;

void GUI_UI::Start() {
    if (Combo) Combo->SetActive(false);
    Show(timer, "---");
    instance = this;
}

void GUI_UI::OnDestroy() {
    // Clears the pointer only if it still refers to this object, so a newer display that has
    // already taken it over stays registered.
    if (instance == this) instance = nullptr;
}

// Refreshed every frame in every state, so stock raised by a reward or a star shows at once.
void GUI_UI::Update() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    Show(level, "Level " + std::to_string(gm->CurrentLevel));
    Show(score, std::to_string(gm->Score));
    Show(bestScore, std::to_string(gm->BestScore));
    Show(hint, std::to_string(gm->HintLeft));
    Show(swap, std::to_string(gm->SwapLeft));
    if (gm->State == GameState::Playing && gm->isPlaying) TimePlay();
}

// Relies on Update having checked that GameManager::Instance exists.
void GUI_UI::TimePlay() {
    GameManager& gm = *GameManager::Instance;
    time = gm.time;
    // The bar shows the share of time left: 30 of 120 seconds gone gives 0.75. A limit of 0 gives
    // an empty bar instead of a division by zero.
    SetHorizontalScale(timerBar, gm.Timer > 0 ? Clamp01(1 - time / gm.Timer) : 0);
    const int t = RoundToEven(static_cast<double>(gm.Timer - time));
    Show(timer, std::to_string(t));
    if (Combo) Combo->SetActive(gm.Combo > 1);
    if (SoundManager* sound = SoundManager::instance)
        sound->TimerSound(static_cast<float>(t), kLowTime);
    // Tests the rounded value, so 0.3 seconds past the limit still counts as 0 and play goes on,
    // while 0.8 past it gives -1 and ends the level.
    if (t < 0) gm.OutOfTime();
}

void GUI_UI::Hint() {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->isPlaying) return;
    if (gm->HintLeft >= 1) {
        HandleGameplay* board = HandleGameplay::Instance;
        if (!board) return;
        board->CheckHint();
        // Stock is taken only after the board was found, so a press without a board costs nothing.
        gm->HintLeft -= 1;
        if (OnetItem* start = board->startItem.Get()) start->UnPicked();
        board->startItem = nullptr;
        return;
    }
    if (MenuManager* menu = MenuManager::Instance) menu->ShowVideoAdsHint();
    gm->isPlaying = false;
}

void GUI_UI::Swap() {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->isPlaying) return;
    if (gm->SwapLeft >= 1) {
        HandleGameplay* board = HandleGameplay::Instance;
        if (!board) return;
        board->Swap();
        gm->SwapLeft -= 1;
        // The selection is dropped after the swap; Get yields null if the tile is already gone,
        // and then only the reference is reset.
        if (OnetItem* start = board->startItem.Get()) start->UnPicked();
        board->startItem = nullptr;
        return;
    }
    if (MenuManager* menu = MenuManager::Instance) menu->ShowVideoAdsLives();
    gm->isPlaying = false;
}

void GUI_UI::Timer() {
    GameManager* gm = GameManager::Instance;
    // No offer opens in time challenge mode or once the elapsed time has reached the limit.
    if (!gm || !gm->isPlaying || gm->isTimeChallenge || gm->time >= gm->Timer) return;
    if (MenuManager* menu = MenuManager::Instance) menu->ShowVideoAdsTimerPanel();
    gm->isPlaying = false;  // the clock waits while the offer is open
}

void GUI_UI::AddTimer(int timesec) {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    // Extra time is taken off the elapsed time and the limit stays as it is: 50 seconds elapsed
    // less 30 leaves 20, while 20 less 30 stops at 0, so the bar never exceeds full.
    if (gm->time > static_cast<float>(timesec)) {
        gm->time -= static_cast<float>(timesec);
    } else {
        gm->time = 0;
    }
    gm->isPlaying = true;
    if (MenuManager* menu = MenuManager::Instance) menu->HideTimerPanel();
}

void GUI_UI::IUnPause() {
    if (OrvaneSdkManager* sdk = OrvaneSdkManager::instance) sdk->hideBannerAd("", nullptr);
    if (GameManager* gm = GameManager::Instance) gm->isPlaying = true;
}

}  // namespace game
