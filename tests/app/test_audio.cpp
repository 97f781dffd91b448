/*
 * Drives the mixer backend with short generated tones and checks the result through SDL_mixer's
 * own queries, so volumes and sizes are read where the sound is really mixed. The fixture opens a
 * fresh backend for each of its tests, with the audio driver chosen through the environment
 * beforehand. The last test stands outside the fixture because it needs the opening to fail, and
 * it reads the engine's log instead.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "app/mixer_audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace frontend {
namespace {

engine::ClipPtr Tone(const std::string& name, float seconds, int rate) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->sampleRate = rate;
    clip->channels = 1;
    // Mono, so one sample per frame: 0.2 s at 22050 Hz gives 4410 samples. A length that is not
    // whole is cut down.
    clip->samples.resize(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
    return clip;
}

// SDL's dummy audio driver stands in for a sound card: it consumes the mix in real time.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when audio is initialised, so it has to be set before Open.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        backend_ = MixerAudioBackend::Open();
        ASSERT_TRUE(backend_);
    }
    void TearDown() override {
        backend_.reset();
        unsetenv("SDL_AUDIODRIVER");
    }
    std::unique_ptr<MixerAudioBackend> backend_;
};

TEST_F(MixerTest, SourcesGetTheirOwnChannelsAtTheirVolume) {
    auto music = Tone("music", 2, 22050);
    auto click = Tone("click", 0.2f, 22050);
    backend_->Play(1, music, true, 0.5f);
    backend_->Play(2, click, false, 1.0f);
    int ch1 = backend_->ChannelOf(1), ch2 = backend_->ChannelOf(2);
    ASSERT_GE(ch1, 0);
    ASSERT_GE(ch2, 0);
    EXPECT_NE(ch1, ch2);
    // A volume of -1 asks for the channel's volume without changing it.
    EXPECT_EQ(Mix_Volume(ch1, -1), MIX_MAX_VOLUME / 2);
    backend_->SetVolume(1, 0.25f);
    // A quarter of MIX_MAX_VOLUME, which is 128.
    EXPECT_EQ(Mix_Volume(ch1, -1), 32);
    // A new clip on the same source replaces what it played.
    backend_->Play(1, click, false, 1.0f);
    EXPECT_GE(backend_->ChannelOf(1), 0);
    backend_->Stop(1);
    EXPECT_EQ(backend_->ChannelOf(1), -1);
    backend_->Stop(99);  // never played: nothing happens
}

TEST_F(MixerTest, ClipsAreConvertedOnceToTheDeviceFormat) {
    auto clip = Tone("correct", 1, 22050);
    Mix_Chunk* chunk = backend_->ChunkFor(clip);
    ASSERT_TRUE(chunk);
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    // Bytes for one second in whatever format the device took: at 44100 Hz, stereo, 16 bit, that
    // is 44100 * 2 * 2 = 176400, and the one per cent allowance for resampling is 1764.
    double expected = 1.0 * freq * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    EXPECT_NEAR(static_cast<double>(chunk->alen), expected, expected * 0.01);
    backend_->Play(3, clip, false, 1);
    backend_->PlayOneShot(3, clip, 0.5f);
    backend_->PlayOneShot(4, clip, 0.5f);
    // ChunkFor and the three plays on two sources all share one conversion.
    EXPECT_EQ(backend_->convertedClips(), 1u);
    EXPECT_EQ(backend_->ChunkFor(clip), chunk);
}

TEST_F(MixerTest, EmptyOrBrokenClipsPlayNothing) {
    auto empty = std::make_shared<engine::AudioClip>();
    empty->name = "empty";
    backend_->Play(5, empty, false, 1);
    EXPECT_EQ(backend_->ChannelOf(5), -1);
    backend_->Play(6, nullptr, true, 1);
    EXPECT_EQ(backend_->ChannelOf(6), -1);
    auto broken = Tone("broken", 0.1f, 22050);
    const_cast<engine::AudioClip&>(*broken).channels = 0;
    // There is no result to compare here: the test passes if the call comes back.
    backend_->PlayOneShot(7, broken, 1);
}

TEST_F(MixerTest, MasterVolumeIsTheMixersOutputVolume) {
    backend_->SetMasterVolume(0.5f);
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME / 2);
    backend_->SetMasterVolume(0);
    EXPECT_EQ(Mix_MasterVolume(-1), 0);
    backend_->SetMasterVolume(1);
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
}

TEST(MixerWithoutDevice, OpeningFailsWithOneLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::Engine engine;  // whose log the capture listens to
    engine::LogCapture log;
    auto backend = MixerAudioBackend::Open();
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(backend);
    int lines = 0;
    // Each matching line adds one, so a repeated message fails the test just as a missing one
    // does.
    for (const std::string& l : log.Lines())
        lines += l.find("no audio device") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace frontend
