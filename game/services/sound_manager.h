#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/common/types.h"

namespace game {

// Music, one-shot effects and the looping low-time warning of a scene. Its three sources are
// components of its own object. The static operations do nothing while no scene has one (the
// name lookups log it).
class SoundManager : public Behaviour {
public:
    static SoundManager* instance;

    std::vector<ClipPtr> musics;
    float musicVolume = 0.7f;
    std::vector<ClipPtr> sounds;
    ClipPtr correct, pick, wrong, winning, swap, timerOut, gameover, unlock, soundClick;

    static float MusicVolume();
    static void MusicVolume(float value);  // exactly 1 stands for `musicVolume`
    static float SoundVolume();
    static void SoundVolume(float value);
    static void PlaySfx(const ClipPtr& clip);
    static void PlaySfx(const ClipPtr& clip, float volume);
    static void PlaySfx(const std::string& nameSound);
    static void PlayMusic(const std::string& nameMusic);
    static void PlayMusic(const ClipPtr& clip, float volume);

    void TimerSound(float timer, int low);

    AudioSource* musicSource() const { return musicAudio; }
    AudioSource* effectsSource() const { return soundFx; }
    AudioSource* warningSource() const { return timerOutSource; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Music is restarted with the clip; every other source plays a one-shot scaled by SoundVolume.
    void PlaySound(const ClipPtr& clip, AudioSource* source);
    void PlaySound(const ClipPtr& clip, AudioSource* source, float volume);
    // The first clip of `pool` named `name` (exact text), routed as above.
    void PlaySound(const std::string& name, const std::vector<ClipPtr>& pool, AudioSource* source);

    AudioSource* musicAudio = nullptr;
    AudioSource* soundFx = nullptr;
    AudioSource* timerOutSource = nullptr;
};

}  // namespace game
