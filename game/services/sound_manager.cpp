/*
 * Plays a scene's music, effects and low-time warning. Static calls go through the shared instance
 * pointer to the private PlaySound overloads, where the target source decides between a change of
 * track and a one-shot. Awake sets both the pointer and the sources, so it must run before the
 * other calls can work. Update watches the game manager and ends the warning when play stops.
 */
#include "game/services/sound_manager.h"

#include <cstddef>

#include "game/rules/game_manager.h"
#include "game/rules/global_value.h"

namespace game {

SoundManager* SoundManager::instance = nullptr;

void SoundManager::Awake() {
    // Set first because the static PlayMusic at the end reaches this object only through the
    // pointer. A manager that wakes later takes the pointer over.
    instance = this;

    musicAudio = &gameObject().AddComponent<AudioSource>();
    musicAudio->loop = true;
    musicAudio->SetVolume(musicVolume);

    timerOutSource = &gameObject().AddComponent<AudioSource>();
    timerOutSource->loop = true;
    timerOutSource->SetVolume(musicVolume);
    timerOutSource->clip = timerOut;

    soundFx = &gameObject().AddComponent<AudioSource>();

    // The switches are applied after the normal levels so that "off" wins. The track picked below
    // is still started with music off, only at volume zero.
    if (!GlobalValue::isMusic) musicAudio->SetVolume(0);
    if (!GlobalValue::isSound) {
        soundFx->SetVolume(0);
        timerOutSource->SetVolume(0);
    }

    if (!musics.empty()) {
        const int index = Random::Range(0, static_cast<int>(musics.size()));
        // The volume argument has no effect on the music source: PlaySound swaps the track and
        // keeps the level set above.
        PlayMusic(musics[static_cast<size_t>(index)], musicVolume);
    }
}

void SoundManager::Start() {
    AudioListener::SetVolume(1);
}

// The warning must fall silent as soon as play stops, whatever stopped it.
void SoundManager::Update() {
    const GameManager* gm = GameManager::Instance;
    if (gm && !gm->isPlaying && timerOutSource->isPlaying()) timerOutSource->Stop();
}

// The check matters when a new manager has already woken: destroying the old one must not clear
// the pointer to the new one.
void SoundManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

float SoundManager::MusicVolume() {
    return instance ? instance->musicAudio->volume() : 0;
}

void SoundManager::MusicVolume(float value) {
    if (!instance) return;
    // The switches write 1 for "on", which means this scene's own music level.
    instance->musicAudio->SetVolume(value == 1.0f ? instance->musicVolume : value);
}

float SoundManager::SoundVolume() {
    return instance ? instance->soundFx->volume() : 0;
}

// Effects and warning share one level from here on, which replaces the musicVolume that Awake gave
// the warning.
void SoundManager::SoundVolume(float value) {
    if (!instance) return;
    instance->soundFx->SetVolume(value);
    instance->timerOutSource->SetVolume(value);
}

void SoundManager::PlaySfx(const ClipPtr& clip) {
    if (instance) instance->PlaySound(clip, instance->soundFx);
}

void SoundManager::PlaySfx(const ClipPtr& clip, float volume) {
    if (instance) instance->PlaySound(clip, instance->soundFx, volume);
}

void SoundManager::PlaySfx(const std::string& nameSound) {
    if (!instance) {
        Log::Error("No SoundManager found");
        return;
    }
    instance->PlaySound(nameSound, instance->sounds, instance->soundFx);
}

void SoundManager::PlayMusic(const std::string& nameMusic) {
    if (!instance) {
        Log::Error("No SoundManager found");
        return;
    }
    instance->PlaySound(nameMusic, instance->musics, instance->musicAudio);
}

void SoundManager::PlayMusic(const ClipPtr& clip, float volume) {
    if (instance) instance->PlaySound(clip, instance->musicAudio, volume);
}

void SoundManager::PlaySound(const ClipPtr& clip, AudioSource* source) {
    PlaySound(clip, source, 1);
}

void SoundManager::PlaySound(const ClipPtr& clip, AudioSource* source, float volume) {
    if (!source) return;
    if (source == musicAudio) {
        // The music source keeps its own volume; a new track always starts from the beginning.
        // An empty clip is a track too: the old one stops and nothing is heard.
        musicAudio->Stop();
        musicAudio->clip = clip;
        musicAudio->Play();
        return;
    }
    // With a sound level of 0.5 and a requested volume of 0.8, the clip is played with a scale of
    // 0.4. A null clip is ignored here, unlike on the music source.
    if (clip) source->PlayOneShot(clip, SoundVolume() * volume);
}

void SoundManager::PlaySound(const std::string& name, const std::vector<ClipPtr>& pool,
                             AudioSource* source) {
    for (const ClipPtr& clip : pool) {
        if (clip && clip->name == name) {
            PlaySound(clip, source);
            return;
        }
    }
    Log::Error("No audio found, check the name correctly");
}

// With `low` at 10, a timer of 10.0 silences the warning and 9.9 starts it. The isPlaying checks
// allow repeated calls: a loop that is already running is not started again.
void SoundManager::TimerSound(float timer, int low) {
    const auto threshold = static_cast<float>(low);
    if (timer >= threshold) {
        if (timerOutSource->isPlaying()) timerOutSource->Stop();
    } else if (!timerOutSource->isPlaying()) {
        timerOutSource->Play();
    }
}

}  // namespace game
