#pragma once

#include <string>
#include <vector>

#include "game/common/types.h"

namespace game {

class SoundManager;

// The game's own sounds, synthesised in code: the effects and the music tracks, packaged as
// resources under "Audio/<name>" (e.g. "Audio/correct", "Audio/music1"). Each clip carries its
// name, which is what name lookups in SoundManager compare.
namespace audio {

inline constexpr int kSampleRate = 22050;  // mono; plenty for these tones, half the work

// Effect names, one per SoundManager clip field, plus the reward sparkle of the offers.
inline constexpr const char* kCorrect = "correct";
inline constexpr const char* kPick = "pick";
inline constexpr const char* kWrong = "wrong";
inline constexpr const char* kWinning = "winning";
inline constexpr const char* kSwap = "swap";
inline constexpr const char* kTimerOut = "timerOut";
inline constexpr const char* kGameover = "gameover";
inline constexpr const char* kUnlock = "unlock";
inline constexpr const char* kSoundClick = "soundClick";
inline constexpr const char* kReward = "reward";

// Every effect name, and every music track name ("music1", ...), in a fixed order.
const std::vector<std::string>& EffectNames();
const std::vector<std::string>& MusicNames();

// Synthesises one clip by name (effect or music track); nullptr for an unknown name. Pure and
// deterministic: the same name always gives the same samples.
ClipPtr Synthesize(const std::string& name);

}  // namespace audio

// Registers every effect and music track under "Audio/<name>". The clips are made on the first
// call and kept, so later calls (after Resources::Clear, or a second engine) only re-register.
void RegisterPackagedAudio();

// A packaged clip by name ("correct", "music2", ...), registering the set first if needed;
// nullptr for an unknown name.
ClipPtr PackagedAudioClip(const std::string& name);

// Gives a SoundManager the packaged clips: the nine named effects, every effect in `sounds`
// and every track in `musics`. Call before the manager's object is awoken (in a scene build).
void ConfigureSoundManager(SoundManager& manager);

}  // namespace game
