/*
 * Checks how the sound manager spreads audio over three sources, looping music, a looping time
 * warning and one-shot effects, by reading the events a recording backend collects. Clips and the
 * switches in GlobalValue have to be set before the manager exists, because creation reads them,
 * sets the volumes and starts a track. Later calls mostly go through static methods that reach the
 * manager by SoundManager::instance, while TimerSound is called on the object itself. Starting a
 * track records events of its own, so tests clear the list or filter it by source before they
 * count.
 */
#include <gtest/gtest.h>

#include "services_fixture.h"

namespace game {
namespace {

using testing_support::Clip;
using testing_support::kFrame;
using Kind = engine::RecordingAudioBackend::Event::Kind;

class SoundManagerTest : public testing_support::ServicesTest {
protected:
    // Fills the clips in the callback so that they are there when creation picks a track and gives
    // the warning source its clip; set afterwards, they would come too late for both. timerOut
    // lasts one second, which the looping test relies on.
    SoundManager& MakeWithClips() {
        return MakeSoundManager([&](SoundManager& s) {
            s.timerOut = Clip("timerOut", 1);
            s.pick = Clip("pick", 0.1f);
            s.musics = {Clip("m0", 10), Clip("m1", 10), Clip("m2", 10)};
        });
    }
};

TEST_F(SoundManagerTest, CreationMakesThreeSourcesOnItsObjectAndStartsARandomTrack) {
    SoundManager& sm = MakeWithClips();
    EXPECT_EQ(SoundManager::instance, &sm);
    AudioSource* music = sm.musicSource();
    AudioSource* warning = sm.warningSource();
    AudioSource* fx = sm.effectsSource();
    ASSERT_TRUE(music && warning && fx);
    // The search covers the object and its children, so exactly three sources may exist there,
    // with no spare one left behind.
    EXPECT_EQ(sm.gameObject().GetComponentsInChildren<AudioSource>().size(), 3u);
    EXPECT_TRUE(music->loop);
    EXPECT_FLOAT_EQ(music->volume(), 0.7f);
    EXPECT_TRUE(warning->loop);
    EXPECT_FLOAT_EQ(warning->volume(), 0.7f);
    EXPECT_EQ(warning->clip, sm.timerOut);
    EXPECT_FALSE(fx->loop);
    EXPECT_FLOAT_EQ(fx->volume(), 1.0f);
    EXPECT_FALSE(warning->isPlaying());

    // The track is the one the seeded random source picks.
    const int expected = engine::RandomSource(7).Range(0, 3);
    // The expected index comes from a separate source seeded with 7. That relies on the engine
    // having the same seed and on the track choice being its first draw, so an extra random call
    // during creation can break this test.
    ASSERT_TRUE(music->isPlaying());
    EXPECT_EQ(music->clip, sm.musics[static_cast<size_t>(expected)]);
}

TEST_F(SoundManagerTest, SwitchesReadAtCreationMuteBySourceVolume) {
    // Both switches have to be written before the manager is made, since it turns them into
    // volumes at creation. Muting works by volume alone, so sources still play and events are
    // still recorded.
    GlobalValue::isMusic = false;
    GlobalValue::isSound = false;
    SoundManager& sm = MakeWithClips();
    EXPECT_TRUE(sm.musicSource()->isPlaying());  // the track runs on, silently
    EXPECT_FLOAT_EQ(sm.musicSource()->volume(), 0);
    EXPECT_FLOAT_EQ(sm.effectsSource()->volume(), 0);
    EXPECT_FLOAT_EQ(sm.warningSource()->volume(), 0);
    sm.TimerSound(1, 3);
    ASSERT_FALSE(audio.events.empty());
    EXPECT_EQ(audio.events.back().kind, Kind::Play);
    EXPECT_FLOAT_EQ(audio.events.back().volume, 0);  // the warning plays unheard
}

// The warning belongs to the sounds switch but is made at the music's level.
TEST_F(SoundManagerTest, EachSwitchMutesItsOwnSourcesAndTheWarningPlaysAtTheMusicLevel) {
    // With music off and sound on, the music is at 0, effects at 1 and the warning still at 0.7.
    // With music on and sound off, the music keeps 0.7 and both others drop to 0.
    struct Case {
        bool music, sound;
        float musicVolume, effects, warning;
    };
    for (const Case& c : {Case{true, true, 0.7f, 1, 0.7f}, Case{false, true, 0, 1, 0.7f},
                          Case{true, false, 0.7f, 0, 0}, Case{false, false, 0, 0, 0}}) {
        GlobalValue::isMusic = c.music;
        GlobalValue::isSound = c.sound;
        SoundManager& sm = MakeWithClips();
        EXPECT_FLOAT_EQ(sm.musicSource()->volume(), c.musicVolume) << c.music << c.sound;
        EXPECT_FLOAT_EQ(sm.effectsSource()->volume(), c.effects) << c.music << c.sound;
        // Drops the events from creation, so the one event found for the warning source is the
        // Play that TimerSound causes.
        audio.events.clear();
        sm.TimerSound(1, 3);
        ASSERT_EQ(EventsOf(sm.warningSource()).size(), 1u);
        EXPECT_EQ(EventsOf(sm.warningSource())[0].kind, Kind::Play);
        EXPECT_FLOAT_EQ(EventsOf(sm.warningSource())[0].volume, c.warning) << c.music << c.sound;
        // The next round needs a new manager to read the changed switches, so this one is removed
        // and a frame is run first.
        engine.Destroy(sm.gameObject());
        engine.Step(kFrame);
    }
}

TEST_F(SoundManagerTest, MusicVolumeWrittenAsOneStandsForTheConfiguredLevel) {
    struct Case {
        float configured, written, expected;
    };
    // Exactly 1 is replaced by the configured level, giving 0.7 or, with musicVolume at 0.5, 0.5.
    // The other values are kept as written: 0.99 stays 0.99 and 1.5 is not clamped.
    const Case cases[] = {{0.7f, 1, 0.7f},      {0.7f, 0, 0},    {0.7f, 0.15f, 0.15f},
                          {0.7f, 0.99f, 0.99f}, {0.5f, 1, 0.5f}, {0.7f, 1.5f, 1.5f}};
    SoundManager& sm = MakeWithClips();
    for (const Case& c : cases) {
        sm.musicVolume = c.configured;
        SoundManager::MusicVolume(c.written);
        EXPECT_FLOAT_EQ(SoundManager::MusicVolume(), c.expected) << c.written;
        EXPECT_FLOAT_EQ(sm.warningSource()->volume(), 0.7f);  // the warning is not music
    }
}

TEST_F(SoundManagerTest, SoundVolumeSetsEffectsAndWarningAlike) {
    SoundManager& sm = MakeWithClips();
    SoundManager::SoundVolume(0);
    EXPECT_FLOAT_EQ(sm.effectsSource()->volume(), 0);
    EXPECT_FLOAT_EQ(sm.warningSource()->volume(), 0);
    // Here 1 is taken literally, unlike for the music: the warning, made at 0.7, goes up to 1,
    // while the music stays at 0.7.
    SoundManager::SoundVolume(1);
    EXPECT_FLOAT_EQ(SoundManager::SoundVolume(), 1);
    EXPECT_FLOAT_EQ(sm.warningSource()->volume(), 1);
    EXPECT_FLOAT_EQ(SoundManager::MusicVolume(), 0.7f);
}

TEST_F(SoundManagerTest, EffectsPlayAsOneShotsScaledBySoundVolume) {
    SoundManager& sm = MakeWithClips();
    // With v at 0.5 and a scale of 0.5, the device hears 0.5 x 0.5 x 0.5 = 0.125. At v = 0 an
    // event is still recorded, with volume 0.
    struct Case {
        float v, scale, heard;
    };
    // The scale multiplies the source's own volume: v x v x scale reaches the device.
    for (const Case& c :
         {Case{1, 1, 1}, Case{0.5f, 1, 0.25f}, Case{0.5f, 0.5f, 0.125f}, Case{0, 1, 0}}) {
        SoundManager::SoundVolume(c.v);
        audio.events.clear();
        // A scale of 1 goes through the overload without a scale, so both overloads are held to
        // the same formula.
        if (c.scale == 1) {
            SoundManager::PlaySfx(sm.pick);
        } else {
            SoundManager::PlaySfx(sm.pick, c.scale);
        }
        ASSERT_EQ(audio.events.size(), 1u);
        EXPECT_EQ(audio.events[0].kind, Kind::OneShot);
        EXPECT_EQ(audio.events[0].source, sm.effectsSource()->id());
        EXPECT_FLOAT_EQ(audio.events[0].volume, c.heard) << c.v << " " << c.scale;
    }
}

TEST_F(SoundManagerTest, NameLookupsTakeTheFirstMatchOrLog) {
    SoundManager& sm = MakeWithClips();
    ClipPtr first = Clip("x"), second = Clip("x");
    // "y" comes first so that the lookup has to pass over a clip that does not match.
    sm.sounds = {Clip("y"), first, second};
    audio.events.clear();
    SoundManager::PlaySfx("x");
    ASSERT_EQ(audio.events.size(), 1u);
    EXPECT_EQ(audio.events[0].kind, Kind::OneShot);
    EXPECT_EQ(audio.events[0].clip, "x");

    SoundManager::PlaySfx("X");  // case matters
    sm.sounds.clear();
    SoundManager::PlaySfx("x");
    // One line comes from the wrong case and one from the emptied list. Neither lookup adds an
    // event, so the count below is still the single one from before.
    EXPECT_EQ(log.Count("No audio found, check the name correctly"), 2);
    EXPECT_EQ(audio.events.size(), 1u);
}

TEST_F(SoundManagerTest, PlayMusicByNameRestartsTheTrackKeepingTheVolume) {
    SoundManager& sm = MakeWithClips();
    SoundManager::MusicVolume(0.3f);
    // Asking for the track that is already playing must still restart it, which shows as a Stop
    // followed by a Play on the music source.
    const std::string playing = sm.musicSource()->clip->name;
    audio.events.clear();
    SoundManager::PlayMusic(playing);
    const auto events = EventsOf(sm.musicSource());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::Stop);
    EXPECT_EQ(events[1].kind, Kind::Play);
    EXPECT_EQ(events[1].clip, playing);
    EXPECT_TRUE(events[1].loop);

    SoundManager::PlayMusic(Clip("other"), 0.9f);
    EXPECT_EQ(sm.musicSource()->clip->name, "other");
    EXPECT_FLOAT_EQ(SoundManager::MusicVolume(), 0.3f);  // the volume argument is not applied

    SoundManager::PlayMusic("nope");
    EXPECT_TRUE(log.Contains("No audio found, check the name correctly"));
}

TEST_F(SoundManagerTest, PlayMusicWithAnEmptyClipStopsTheOldTrack) {
    SoundManager& sm = MakeWithClips();
    ASSERT_TRUE(sm.musicSource()->isPlaying());
    audio.events.clear();
    // An empty clip must still stop the source, or the old track would play on while the clip
    // field says there is none.
    SoundManager::PlayMusic(ClipPtr{}, 1);
    EXPECT_EQ(sm.musicSource()->clip, nullptr);
    EXPECT_FALSE(sm.musicSource()->isPlaying());
    EXPECT_EQ(Count(sm.musicSource(), Kind::Stop), 1);
    EXPECT_EQ(Count(sm.musicSource(), Kind::Play), 0);
    SoundManager::PlaySfx(ClipPtr{});  // an empty effect is simply not heard
    // The one event is the Stop from PlayMusic, so the empty effect added nothing.
    EXPECT_EQ(audio.events.size(), 1u);
}

TEST_F(SoundManagerTest, WithoutAManagerNameLookupsLogAndEverythingElseDoesNothing) {
    // No manager is made in this test, so there is no clip list to search. The volume getter still
    // has to return a number, and that is 0.
    SoundManager::PlaySfx("pick");
    SoundManager::PlayMusic("m0");
    EXPECT_EQ(log.Count("No SoundManager found"), 2);
    SoundManager::PlaySfx(Clip("a"));
    SoundManager::PlaySfx(Clip("a"), 0.5f);
    SoundManager::PlayMusic(Clip("a"), 1);
    SoundManager::MusicVolume(1);
    SoundManager::SoundVolume(1);
    EXPECT_FLOAT_EQ(SoundManager::MusicVolume(), 0);
    EXPECT_TRUE(audio.events.empty());
}

TEST_F(SoundManagerTest, TimerSoundLoopsTheWarningBelowTheThresholdWithoutRestarts) {
    SoundManager& sm = MakeWithClips();
    AudioSource* warning = sm.warningSource();
    // 2 is below the threshold of 3 and starts the loop. 1 and -1 are below it too, but find the
    // warning already playing, so one Play is recorded in all; a restart on each call would cut
    // the sound off again and again.
    sm.TimerSound(2, 3);
    EXPECT_TRUE(warning->isPlaying());
    sm.TimerSound(1, 3);
    sm.TimerSound(-1, 3);
    engine.Run(3);  // a loop, not a one-shot: still on after its clip's length
    EXPECT_TRUE(warning->isPlaying());
    EXPECT_EQ(Count(warning, Kind::Play), 1);
    // A time equal to the threshold is no longer below it, so 3 stops the warning. At 5 it is
    // already silent, and no second Stop may be recorded.
    sm.TimerSound(3, 3);
    EXPECT_FALSE(warning->isPlaying());
    EXPECT_EQ(Count(warning, Kind::Stop), 1);
    sm.TimerSound(5, 3);
    EXPECT_EQ(Count(warning, Kind::Stop), 1);
}

TEST_F(SoundManagerTest, WarningStopsWithinAFrameOnceTheGameIsNotPlaying) {
    SoundManager& sm = MakeWithClips();
    // TimerSound is not called again here, so the later stop has to come from the manager's own
    // work each frame, where it looks at the game controller.
    sm.TimerSound(1, 3);
    engine.Step(kFrame);
    EXPECT_TRUE(sm.warningSource()->isPlaying());  // no game controller: nothing to check

    GameManager& gm = MakeGameManager();
    gm.isPlaying = true;
    engine.Step(kFrame);
    EXPECT_TRUE(sm.warningSource()->isPlaying());
    gm.isPlaying = false;
    engine.Step(kFrame);
    EXPECT_FALSE(sm.warningSource()->isPlaying());
}

TEST_F(SoundManagerTest, FirstFrameRestoresTheMasterVolume) {
    // The master volume is static, not part of the manager, so a 0 set earlier is still there
    // after creation. The first frame puts it back to 1.
    AudioListener::SetVolume(0);
    MakeWithClips();
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0);
    engine.Step(kFrame);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
}

TEST_F(SoundManagerTest, EmptyMusicListLeavesTheSceneSilent) {
    SoundManager& sm = MakeSoundManager();
    EXPECT_FALSE(sm.musicSource()->isPlaying());
    engine.Run(0.5);
    // Other kinds of event may be recorded here; a Play or a OneShot is what would make a sound.
    for (const auto& e : audio.events)
        EXPECT_TRUE(e.kind != Kind::Play && e.kind != Kind::OneShot);
}

TEST_F(SoundManagerTest, EachSceneLoadPublishesItsOwnManager) {
    engine.RegisterScene("a", [](Engine& e) { e.CreateObject("S").AddComponent<SoundManager>(); });
    engine.LoadScene("a");
    engine.Step(kFrame);
    // instance is overwritten by the second load, so the first manager is kept in a Ref, which
    // turns false when that manager is destroyed.
    Ref<SoundManager> first = SoundManager::instance;
    ASSERT_TRUE(first);
    engine.LoadScene("a");
    engine.Step(kFrame);
    EXPECT_FALSE(first);
    // The end of the old manager must not clear the pointer that the new one has published.
    ASSERT_NE(SoundManager::instance, nullptr);
    EXPECT_TRUE(SoundManager::instance->gameObject().activeInHierarchy());
}

}  // namespace
}  // namespace game
