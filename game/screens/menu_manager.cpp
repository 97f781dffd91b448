/*
 * Switches the play scene's panels on and off in answer to buttons and game events, and pairs some
 * of them with advert requests. Buttons that change the game pass through GameManager, while the
 * listener callbacks show the outcome. The static Instance is set in Awake and cleared on
 * destruction, so it is null outside that span. Pausing also changes global state, the time scale
 * and the listener volume, and both must be put back on resume.
 */
#include "game/screens/menu_manager.h"

#include <string>

#include "engine/core/facades.h"
#include "game/rules/game_manager.h"
#include "game/screens/screen_calls.h"

namespace game {

MenuManager* MenuManager::Instance = nullptr;

void MenuManager::Awake() {
    Instance = this;
    // The start panel stays hidden until FinishInit turns it on; the heads-up display is on from
    // the beginning.
    SetShown(GUI_StartUI, false);
    SetShown(GUI_UI, true);
    for (GameObject* panel :
         {GUI_Success, GUI_Pause, GUI_OutOfSwap, GUI_ShowRunOutOfTime, GUI_CantLinkItems, GUI_WIN,
          GUI_VideoAdsLives, GUI_VideoAdsHint, GUI_VIDEOADSTimer, Loading})
        SetShown(panel, false);
}

void MenuManager::Start() {
    ShowSwitchesAndApplyMusic(Music, musicOn, musicOff, Sound, soundOn, soundOff);
}

void MenuManager::OnDestroy() {
    // A newer manager may already have taken Instance when the old one is destroyed; the test
    // keeps that pointer intact.
    if (Instance == this) Instance = nullptr;
}

void MenuManager::FinishInit() {
    SetShown(GUI_StartUI, true);
}

void MenuManager::PlayGame() {
    PlayClick();
    if (GameManager::Instance) GameManager::Instance->StartGame();
    HideBanner();
}

void MenuManager::ShowCantLinkBoard() {
    SetShown(GUI_CantLinkItems, true);
    if (swapCantLinkUI && GameManager::Instance)
        swapCantLinkUI->text = std::to_string(GameManager::Instance->SwapLeft);
}

void MenuManager::ShowRunOutOfSwap() {
    if (outOfSwapReason) outOfSwapReason->text = kNoMovesLeft;
    SetShown(GUI_OutOfSwap, true);
    RequestInterstitial();
    ShowBanner();
}

void MenuManager::ShowWrongPair() {
    ShowRunOutOfSwap();
    // Has to follow the call, which writes kNoMovesLeft into the same text.
    if (outOfSwapReason) outOfSwapReason->text = kWrongPair;
}

void MenuManager::ShowRunOutOfTime() {
    SetShown(GUI_ShowRunOutOfTime, true);
}

void MenuManager::WIN() {
    SetShown(GUI_WIN, true);
    RequestInterstitial();
    ShowBanner();
}

void MenuManager::ShowVideoAdsLives() {
    ShowBanner();
    SetShown(GUI_VideoAdsLives, true);
}

void MenuManager::ShowVideoAdsHint() {
    ShowBanner();
    SetShown(GUI_VideoAdsHint, true);
}

void MenuManager::ShowVideoAdsTimerPanel() {
    ShowBanner();
    SetShown(GUI_VIDEOADSTimer, true);
}

void MenuManager::HideTimerPanel() {
    SetShown(GUI_VIDEOADSTimer, false);
}

void MenuManager::Restart() {
    PlayClick();
    SetShown(Loading, true);
    if (GameManager::Instance) GameManager::Instance->Restart();
}

void MenuManager::Home() {
    PlayClick();
    SetShown(Loading, true);
    if (GameManager::Instance) GameManager::Instance->Home();
}

void MenuManager::Next() {
    PlayClick();
    SetShown(Loading, true);
    if (GameManager::Instance) GameManager::Instance->Next();
}

void MenuManager::Pause() {
    PlayClick();
    if (GameManager::Instance) GameManager::Instance->Pause();
}

void MenuManager::TurnMusic() {
    PlayClick();
    FlipMusicSwitch(Music, musicOn, musicOff);
}

void MenuManager::TurnSound() {
    PlayClick();
    FlipSoundSwitch(Sound, soundOn, soundOff);
}

void MenuManager::IPlay() {
    SetShown(GUI_StartUI, false);
}

void MenuManager::ISuccess() {
    RequestInterstitial();
    ShowBanner();
    GameManager* gm = GameManager::Instance;
    // Level 9 of 10 shows the success panel and level 10 of 10 the final one; a missing
    // GameManager also leads to the final one.
    if (gm && gm->CurrentLevel < gm->TotalLevel)
        SetShown(GUI_Success, true);
    else
        SetShown(GUI_WIN, true);
}

// One handler both pauses and resumes: the time scale tells which.
void MenuManager::IPause() {
    // Exactly 1 counts as running; any other scale, 0.5 as much as 0, takes the resume branch.
    if (Time::timeScale() == 1) {
        SetShown(GUI_Pause, true);
        Time::SetTimeScale(0);
        AudioListener::SetVolume(0);
        RequestInterstitial();
        ShowBanner();
    } else {
        SetShown(GUI_Pause, false);
        Time::SetTimeScale(1);
        HideBanner();
        if (GameManager::Instance) GameManager::Instance->UnPause();
        AudioListener::SetVolume(1);
    }
}

// The resume branch of IPause already restores panel, time scale and volume, so nothing is left to
// do here.
void MenuManager::IUnPause() {}

void MenuManager::IGameOver() {
    SetShown(GUI_UI, false);
    RequestInterstitial();
    ShowBanner();
}

}  // namespace game
