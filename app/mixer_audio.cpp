/*
 * Plays engine clips on SDL_mixer channels. Open starts the device and records the format it
 * really got; ChunkFor converts a clip to that format on first use and caches the result by clip
 * address. Play remembers which channel and chunk a source was given, and Stop and SetVolume find
 * the channel again through ChannelOf, which checks that the record still holds.
 */
#include "app/mixer_audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/quiet_stderr.h"
#include "engine/core/log.h"

namespace frontend {
namespace {

// Maps 0..1 onto the mixer's whole-number scale, whose top is 128: 0.5 gives 64, and anything
// above 1 stays at 128.
int MixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open() {
    std::string failure;
    {
        // The sound libraries probe every driver and print their own complaints about missing
        // cards; the one line below says it all.
        QuietStderr quiet;
        // The error text is copied into a string at once, because shutting the subsystem down
        // could replace it, and because it is logged only after stderr has been restored.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failure = SDL_GetError();
        } else if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            failure = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (!failure.empty()) {
        engine::Log::Error("pairlane: no audio device (" + failure + "); playing without sound");
        return nullptr;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // The device may settle on another rate or channel count than the one asked for, so clips are
    // converted to what is queried here.
    Mix_QuerySpec(&freq, &format, &channels);
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(freq, format, channels));
}

MixerAudioBackend::MixerAudioBackend(int frequency, uint16_t format, int channels)
    : frequency_(frequency), format_(format), channels_(channels) {}

MixerAudioBackend::~MixerAudioBackend() {
    // Order matters: channels stop before their chunks are freed, and the chunks go before the
    // mixer closes. Mix_FreeChunk leaves the sample bytes alone, since they belong to each
    // Converted entry.
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : chunks_)
        if (c->chunk) Mix_FreeChunk(c->chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioBackend::ChunkFor(const engine::ClipPtr& clip) {
    if (!clip || clip->samples.empty() || clip->channels <= 0 || clip->sampleRate <= 0)
        return nullptr;
    auto it = chunks_.find(clip.get());
    // A clip that failed to convert is cached too, with a null chunk, so its error is logged once
    // and not at every play.
    if (it != chunks_.end()) return it->second->chunk;
    auto conv = std::make_unique<Converted>();
    conv->clip = clip;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, static_cast<Uint8>(clip->channels), clip->sampleRate,
                          format_, static_cast<Uint8>(channels_), frequency_) < 0) {
        engine::Log::Error("pairlane: cannot convert the sound " + clip->name + " (" +
                           SDL_GetError() + ")");
        chunks_.emplace(clip.get(), std::move(conv));
        return nullptr;
    }
    size_t inBytes = clip->samples.size() * sizeof(float);
    cvt.len = static_cast<int>(inBytes);
    // SDL converts in place and may need room to grow, so the buffer is len_mult times the input.
    // 1000 float samples take 4000 bytes; with a len_mult of 2 the buffer gets 8000.
    conv->bytes.resize(inBytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(conv->bytes.data(), clip->samples.data(), inBytes);
    cvt.buf = conv->bytes.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        engine::Log::Error("pairlane: cannot convert the sound " + clip->name + " (" +
                           SDL_GetError() + ")");
        chunks_.emplace(clip.get(), std::move(conv));
        return nullptr;
    }
    conv->bytes.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    // The chunk points into conv->bytes without copying, so that vector must not be resized from
    // here on. Moving the unique_ptr into the map leaves the buffer where it is.
    conv->chunk = Mix_QuickLoad_RAW(conv->bytes.data(), static_cast<Uint32>(conv->bytes.size()));
    Mix_Chunk* chunk = conv->chunk;
    chunks_.emplace(clip.get(), std::move(conv));
    return chunk;
}

int MixerAudioBackend::PlayChunk(Mix_Chunk* chunk, int loops, float volume, int channel) {
    int ch = Mix_PlayChannel(channel, chunk, loops);
    if (ch < 0) return -1;  // every channel busy: this sound is dropped
    // A mixer channel keeps its volume from one sound to the next, so it has to be set after each
    // start.
    Mix_Volume(ch, MixVolume(volume));
    return ch;
}

int MixerAudioBackend::ChannelOf(uint64_t source) const {
    auto it = sources_.find(source);
    if (it == sources_.end()) return -1;
    // A finished channel may have been taken by another sound since.
    if (!Mix_Playing(it->second.channel) || Mix_GetChunk(it->second.channel) != it->second.chunk)
        return -1;
    return it->second.channel;
}

void MixerAudioBackend::Play(uint64_t source, const engine::ClipPtr& clip, bool loop,
                             float volume) {
    // Stopping first keeps a source to one channel, and silences its old sound even if the new
    // clip turns out to be unplayable.
    Stop(source);
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return;
    // A loop count of -1 repeats without end and 0 plays once; channel -1 asks for the first free
    // one.
    int ch = PlayChunk(chunk, loop ? -1 : 0, volume, -1);
    if (ch < 0) return;
    // Sources come and go with their scenes: forget those whose sound has ended.
    if (sources_.size() >= kChannels)
        std::erase_if(sources_, [&](const auto& kv) { return ChannelOf(kv.first) < 0; });
    sources_[source] = {ch, chunk};
}

void MixerAudioBackend::Stop(uint64_t source) {
    int ch = ChannelOf(source);
    if (ch >= 0) Mix_HaltChannel(ch);
    sources_.erase(source);
}

void MixerAudioBackend::SetVolume(uint64_t source, float volume) {
    int ch = ChannelOf(source);
    if (ch >= 0) Mix_Volume(ch, MixVolume(volume));
}

// One-shots are not entered in sources_, so a later Stop or SetVolume for the same source does not
// reach them.
void MixerAudioBackend::PlayOneShot(uint64_t source, const engine::ClipPtr& clip, float volume) {
    (void)source;
    if (Mix_Chunk* chunk = ChunkFor(clip)) PlayChunk(chunk, 0, volume, -1);
}

void MixerAudioBackend::SetMasterVolume(float volume) {
    Mix_MasterVolume(MixVolume(volume));
}

}  // namespace frontend
