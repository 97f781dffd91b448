#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"

struct Mix_Chunk;

namespace frontend {

// The engine's sound requests played through SDL_mixer. Each source owns at most one mixer
// channel for what it plays (looping music included); one-shots take any free channel. Clips are
// converted to the device's format once and kept.
class MixerAudioBackend : public engine::AudioBackend {
public:
    static constexpr int kChannels = 32;

    // Opens the default audio device. nullptr (after one log line) when there is none; the game
    // then runs silently.
    static std::unique_ptr<MixerAudioBackend> Open();
    ~MixerAudioBackend() override;

    void Play(uint64_t source, const engine::ClipPtr& clip, bool loop, float volume) override;
    void Stop(uint64_t source) override;
    void SetVolume(uint64_t source, float volume) override;
    void PlayOneShot(uint64_t source, const engine::ClipPtr& clip, float volume) override;
    void SetMasterVolume(float volume) override;

    // The device's format, as opened.
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    size_t convertedClips() const { return chunks_.size(); }
    // The mixer channel a source is playing on, or -1.
    int ChannelOf(uint64_t source) const;

    // The converted samples of a clip for the opened device (nullptr if it cannot be converted).
    Mix_Chunk* ChunkFor(const engine::ClipPtr& clip);

private:
    MixerAudioBackend(int frequency, uint16_t format, int channels);
    int PlayChunk(Mix_Chunk* chunk, int loops, float volume, int channel);

    struct Converted {
        engine::ClipPtr clip;  // keeps the clip, so its address is not reused while cached
        std::vector<uint8_t> bytes;
        Mix_Chunk* chunk = nullptr;
    };
    struct Playing {
        int channel = -1;
        Mix_Chunk* chunk = nullptr;
    };
    int frequency_;
    uint16_t format_;
    int channels_;
    std::map<const engine::AudioClip*, std::unique_ptr<Converted>> chunks_;
    std::map<uint64_t, Playing> sources_;
};

}  // namespace frontend
