/*
 * Checks the synthesised audio at three levels: every named clip as a packaged resource, the
 * synthesiser's repeatability, and a sound manager configured with the clips. The name lists for
 * effects and music drive the first test, so a newly listed clip is covered without changes here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/services/audio_synth.h"
#include "services_fixture.h"

namespace game {
namespace {

using AudioSynthTest = testing_support::ServicesTest;

TEST_F(AudioSynthTest, EveryClipIsPackagedUnderItsNameAndIsCleanSound) {
    // The lookups by path below depend on this registration.
    RegisterPackagedAudio();
    for (const auto* list : {&audio::EffectNames(), &audio::MusicNames()}) {
        for (const std::string& name : *list) {
            ClipPtr clip = Resources::LoadAudioClip("Audio/" + name);
            ASSERT_TRUE(clip) << name;
            EXPECT_EQ(clip->name, name);
            EXPECT_EQ(clip->channels, 1);
            EXPECT_GT(clip->length(), 0.03f) << name;
            float peak = 0;
            for (float v : clip->samples) {
                // Tested apart from the peak, because std::max(peak, NaN) keeps the old peak and
                // would hide a bad sample.
                ASSERT_TRUE(std::isfinite(v)) << name;
                peak = std::max(peak, std::abs(v));
            }
            EXPECT_GT(peak, 0.3f) << name;  // audible
            EXPECT_LE(peak, 1.0f) << name;  // never clips
        }
    }
    for (const std::string& name : audio::MusicNames()) {
        ClipPtr clip = PackagedAudioClip(name);
        EXPECT_GE(clip->length(), 8.0f) << name;
        EXPECT_LE(clip->length(), 20.0f) << name;
        // Loops without a click: both ends are near silence.
        EXPECT_LT(std::abs(clip->samples.front()), 0.05f) << name;
        // A loop jumps from the last sample to the first, so a large value at either end would be
        // heard as a click.
        EXPECT_LT(std::abs(clip->samples.back()), 0.05f) << name;
    }
    // An unknown name gives null, not an empty clip.
    EXPECT_EQ(audio::Synthesize("nope"), nullptr);
}

TEST_F(AudioSynthTest, SynthesisIsDeterministic) {
    for (const char* name : {"swap", "music2"})
        EXPECT_EQ(audio::Synthesize(name)->samples, audio::Synthesize(name)->samples) << name;
}

TEST_F(AudioSynthTest, ConfiguredManagerPlaysThePackagedClips) {
    // Configured inside the build, so the clips are in place when the manager starts its music.
    SoundManager& sm = MakeSoundManager([](SoundManager& s) { ConfigureSoundManager(s); });
    EXPECT_EQ(sm.sounds.size(), audio::EffectNames().size());
    EXPECT_EQ(sm.musics.size(), audio::MusicNames().size());
    for (const ClipPtr* field : {&sm.correct, &sm.pick, &sm.wrong, &sm.winning, &sm.swap,
                                 &sm.timerOut, &sm.gameover, &sm.unlock, &sm.soundClick})
        EXPECT_TRUE(*field);
    EXPECT_EQ(sm.warningSource()->clip->name, "timerOut");
    EXPECT_TRUE(sm.musicSource()->isPlaying());
    SoundManager::PlaySfx("reward");
    // Here audio is the fixture's recording back end; in audio::EffectNames above, the qualifier
    // can only mean the namespace.
    EXPECT_EQ(audio.CountOneShots("reward"), 1);
}

}  // namespace
}  // namespace game
