#pragma once

#include "game/rules/global_value.h"
#include "game/services/orvane_sdk_manager.h"
#include "game/services/sound_manager.h"

namespace game {

// The button click of the screens; silent in a scene without a sound service.
inline void PlayClick() {
    if (SoundManager* sound = SoundManager::instance) SoundManager::PlaySfx(sound->soundClick);
}

// Advert requests of the screens go to the surviving bridge object, with no name and no callback.
// Without a bridge (a scene started on its own) they are dropped.
inline void RequestInterstitial() {
    if (OrvaneSdkManager* sdk = OrvaneSdkManager::instance) sdk->showInsertAd("", nullptr);
}
inline void ShowBanner() {
    if (OrvaneSdkManager* sdk = OrvaneSdkManager::instance) sdk->showBannerAd("", nullptr);
}
inline void HideBanner() {
    if (OrvaneSdkManager* sdk = OrvaneSdkManager::instance) sdk->hideBannerAd("", nullptr);
}

// Music and effects volume through the scene's sound service, when it has one.
inline void SetMusicVolume(float v) {
    if (SoundManager::instance) SoundManager::MusicVolume(v);
}
inline void SetSoundVolume(float v) {
    if (SoundManager::instance) SoundManager::SoundVolume(v);
}

// The music and sound switches: flip the process-wide flag, show its look, apply the volume
// (1 stands for the sound service's own music level). The click is the caller's, since the home
// screen and the in-game panels place it differently.
inline void FlipMusicSwitch(Image* icon, const Sprite& on, const Sprite& off) {
    GlobalValue::isMusic = !GlobalValue::isMusic;
    if (icon) icon->sprite = GlobalValue::isMusic ? on : off;
    SetMusicVolume(GlobalValue::isMusic ? 1 : 0);
}
inline void FlipSoundSwitch(Image* icon, const Sprite& on, const Sprite& off) {
    GlobalValue::isSound = !GlobalValue::isSound;
    if (icon) icon->sprite = GlobalValue::isSound ? on : off;
    SetSoundVolume(GlobalValue::isSound ? 1 : 0);
}

// At a screen's opening: both switches show what the statics say, and the music switch is
// applied (the effects volume is the sound service's own business at its creation).
inline void ShowSwitchesAndApplyMusic(Image* music, const Sprite& musicOn, const Sprite& musicOff,
                                      Image* sound, const Sprite& soundOn, const Sprite& soundOff) {
    if (music) music->sprite = GlobalValue::isMusic ? musicOn : musicOff;
    SetMusicVolume(GlobalValue::isMusic ? 1 : 0);
    if (sound) sound->sprite = GlobalValue::isSound ? soundOn : soundOff;
}

inline void SetShown(GameObject* panel, bool shown) {
    if (panel) panel->SetActive(shown);
}

}  // namespace game
