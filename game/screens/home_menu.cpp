/*
 * Drives the home screen: a mode button plays the click, stores the chosen mode in GlobalValue,
 * covers the screen with the loading panel and loads the play scene after a delay. The mode has to
 * be stored before the load, because the load call itself carries only the scene name.
 * Store-related behaviour follows the channel name given by the platform bridge; without a bridge
 * those buttons do no more than click.
 */
#include "game/screens/home_menu.h"

#include <optional>
#include <string>

#include "engine/core/facades.h"
#include "game/rules/global_value.h"
#include "game/screens/screen_calls.h"
#include "game/services/orvane_sdk_manager.h"

namespace game {
namespace {

// Without a bridge the result is empty, and an empty optional equals no string, so Start takes
// neither channel branch.
std::optional<std::string> Channel() {
    if (OrvaneSdkManager* sdk = OrvaneSdkManager::instance) return sdk->getChannel();
    return std::nullopt;
}

}  // namespace

void HomeMenu::Awake() {
    SetShown(UI, true);
    SetShown(Classic, false);
    SetShown(Arcade, false);
    SetShown(Loading, false);
}

void HomeMenu::Start() {
    ShowSwitchesAndApplyMusic(Music, musicOn, musicOff, Sound, soundOn, soundOff);
    ShowBanner();
    std::optional<std::string> channel = Channel();
    if (channel == "appstore") {
        if (moreGameText) moreGameText->text = "隐私政策";
    } else if (channel == "xiaomi") {
        SetShown(btnMoreGame, false);
    }
}

void HomeMenu::OpenClassicEasy() {
    Open(GameMode::ClassicEasy);
}
void HomeMenu::OpenClassicMedium() {
    Open(GameMode::ClassicMedium);
}
void HomeMenu::OpenClassicHard() {
    Open(GameMode::ClassicHard);
}
void HomeMenu::OpenArcadeNoMistake() {
    Open(GameMode::NoMistake);
}
void HomeMenu::OpenArcadeExplosion() {
    Open(GameMode::Explosion);
}
void HomeMenu::OpenArcadeTimeChallenge() {
    Open(GameMode::TimeChallenge);
}

void HomeMenu::Open(GameMode mode) {
    PlayClick();
    GlobalValue::Mode(mode);
    LoadPlay();
}

void HomeMenu::LoadPlay() {
    SetShown(Loading, true);
    StartCoroutine(LoadScene());
}

Routine HomeMenu::LoadScene() {
    // The wait runs on scaled time, so at a time scale of 0 the loading panel would stay up and
    // the load would not come.
    co_await WaitForSeconds{kLoadDelay};
    SceneManager::LoadSceneAsync("play");
}

void HomeMenu::TurnMusic() {
    PlayClick();
    FlipMusicSwitch(Music, musicOn, musicOff);
}

// The click follows the switch here, so switching sound off is silent.
void HomeMenu::TurnSound() {
    FlipSoundSwitch(Sound, soundOn, soundOff);
    PlayClick();
}

void HomeMenu::RateGame() {
    PlayClick();
    if (OrvaneSdkManager* sdk = OrvaneSdkManager::instance) sdk->showRate();
}

void HomeMenu::MoreGame() {
    PlayClick();
    OrvaneSdkManager* sdk = OrvaneSdkManager::instance;
    if (!sdk) return;
    if (sdk->getChannel() == "appstore")
        sdk->showPrivacyPolicy();
    else
        sdk->showMoreGame();
}

}  // namespace game
