#pragma once

// Clips for tests that listen to what the game plays; free of test-framework code.

#include <memory>
#include <string>
#include <utility>

#include "game/services/sound_manager.h"

namespace game::testing_support {

// A clip of silence that only needs a name and a length.
inline ClipPtr SilentClip(const std::string& name, float seconds = 0.1f) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->samples.assign(static_cast<size_t>(seconds * static_cast<float>(c->sampleRate)), 0.0f);
    return c;
}

// Sets every named clip of the sound service, each named as its field.
inline void SetNamedClips(SoundManager& sound) {
    for (auto [field, name] : {std::pair{&SoundManager::correct, "correct"},
                               {&SoundManager::pick, "pick"},
                               {&SoundManager::wrong, "wrong"},
                               {&SoundManager::winning, "winning"},
                               {&SoundManager::swap, "swap"},
                               {&SoundManager::timerOut, "timerOut"},
                               {&SoundManager::gameover, "gameover"},
                               {&SoundManager::unlock, "unlock"},
                               {&SoundManager::soundClick, "soundClick"}})
        sound.*field = SilentClip(name);
}

}  // namespace game::testing_support
