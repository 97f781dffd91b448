// Every service belongs to its engine: two engines in one process do not see each other.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/http.h"
#include "engine/prefs/player_prefs.h"

using namespace engine;

namespace {

// Uses the static views, as game code does, once per frame and once at its end.
class ServiceUser : public Behaviour {
public:
    std::string tag;
    std::vector<int> draws;
    std::vector<std::string>* endings = nullptr;  // outlives the engine

protected:
    void Update() override {
        draws.push_back(Random::Range(0, 1'000'000));
        PlayerPrefs::SetInt("frames", PlayerPrefs::GetInt("frames") + 1);
        PlayerPrefs::SetInt("only " + tag, 1);
        Log::Info(tag + " frame " + std::to_string(draws.size()));
    }
    void OnDestroy() override {
        // At teardown the static views still reach the engine that goes.
        endings->push_back(tag + " ends with " + std::to_string(PlayerPrefs::GetInt("frames")) +
                           " frames, seed " + std::to_string(Random::Seed()));
    }
};

struct World {
    explicit World(const std::string& tag, uint64_t seed)
        : engine(std::make_unique<Engine>(EngineSettings{.seed = seed, .echoLogToStderr = false})),
          log(std::make_unique<LogCapture>(engine->log())) {
        engine->Build([&] {
            user = &engine->CreateObject("User").AddComponent<ServiceUser>();
            user->tag = tag;
            user->endings = &endings;
        });
    }
    void End() {
        log.reset();
        engine.reset();
    }
    std::unique_ptr<Engine> engine;
    std::unique_ptr<LogCapture> log;
    ServiceUser* user = nullptr;
    std::vector<std::string> endings;
};

std::vector<int> Expected(uint64_t seed, int n) {
    RandomSource r(seed);
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(r.Range(0, 1'000'000));
    return out;
}

class TwoEngines : public testing::TestWithParam<bool> {};  // true: the older one goes first

TEST_P(TwoEngines, SteppedAlternatelyTheyKeepTheirOwnSeedSettingsLogAndSoundAndEndInEitherOrder) {
    const bool olderFirst = GetParam();
    World a("a", 11), b("b", 22);
    RecordingAudioBackend soundA, soundB;
    AudioService::Of(*a.engine).SetBackend(&soundA);
    AudioService::Of(*b.engine).SetBackend(&soundB);
    Resources::RegisterAudioClip("Audio/b only", std::make_shared<AudioClip>());  // b: newest
    AudioListener::SetVolume(0.25f);
    HttpSession::Of(*a.engine).Post("file:///nowhere", {}, "", {});

    for (int frame = 0; frame < 3; ++frame) {
        a.engine->Step(0.1);
        b.engine->Step(0.1);
    }
    b.engine->Step(0.1);

    EXPECT_EQ(a.user->draws, Expected(11, 3));
    EXPECT_EQ(b.user->draws, Expected(22, 4));
    Preferences& prefsA = Preferences::Of(*a.engine);
    Preferences& prefsB = Preferences::Of(*b.engine);
    EXPECT_EQ(prefsA.GetInt("frames"), 3);
    EXPECT_EQ(prefsB.GetInt("frames"), 4);
    EXPECT_TRUE(prefsA.HasKey("only a"));
    EXPECT_FALSE(prefsA.HasKey("only b"));
    EXPECT_FALSE(prefsB.HasKey("only a"));
    EXPECT_EQ(a.log->Lines(), (std::vector<std::string>{"a frame 1", "a frame 2", "a frame 3"}));
    EXPECT_EQ(b.log->Count("b frame 4"), 1);
    EXPECT_FALSE(b.log->ContainsSubstring("a frame"));
    EXPECT_EQ(AudioService::Of(*a.engine).volume(), 1.0f);
    EXPECT_EQ(AudioService::Of(*b.engine).volume(), 0.25f);
    EXPECT_TRUE(soundA.events.empty());
    EXPECT_EQ(soundB.events.size(), 1u);
    EXPECT_FALSE(AudioService::Of(*a.engine).LoadAudioClip("Audio/b only"));
    EXPECT_TRUE(AudioService::Of(*b.engine).LoadAudioClip("Audio/b only"));
    EXPECT_EQ(HttpSession::Of(*a.engine).Pending(), 0);  // failed at a's next frame
    EXPECT_EQ(HttpSession::Of(*b.engine).Pending(), 0);
    EXPECT_EQ(&Engine::Current(), b.engine.get());  // stepping a made it current only meanwhile

    World& first = olderFirst ? a : b;
    World& second = olderFirst ? b : a;
    const std::string firstEnding =
        olderFirst ? "a ends with 3 frames, seed 11" : "b ends with 4 frames, seed 22";
    first.End();
    EXPECT_EQ(first.endings, std::vector<std::string>{firstEnding});
    ASSERT_TRUE(Engine::HasCurrent());
    EXPECT_EQ(&Engine::Current(), second.engine.get());
    const int before = static_cast<int>(second.user->draws.size());
    second.engine->Step(0.1);
    EXPECT_EQ(second.user->draws, Expected(olderFirst ? 22 : 11, before + 1));
    EXPECT_EQ(second.log->Count(second.user->tag + " frame " + std::to_string(before + 1)), 1);
    second.End();
    EXPECT_EQ(second.endings.size(), 1u);
    EXPECT_FALSE(Engine::HasCurrent());
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoEngines, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) {
                             return p.param ? "OlderFirst" : "NewerFirst";
                         });

// A fresh engine is a clean world: what an earlier engine stored, logged, registered or seeded is
// not there.
TEST(FreshEngine, StartsWithNothingOfTheEngineBefore) {
    {
        Engine before({.seed = 5, .echoLogToStderr = false});
        PlayerPrefs::SetInt("coins", 9);
        AudioListener::SetVolume(0);
        Resources::RegisterAudioClip("Audio/x", std::make_shared<AudioClip>());
        HttpClient::SetTimeouts(1, 1);
        Random::NextU64();
    }
    Engine fresh;
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_FALSE(Resources::LoadAudioClip("Audio/x"));
    EXPECT_EQ(Random::Seed(), RandomSource::kDefaultSeed);
    EXPECT_EQ(Random::NextU64(), RandomSource().NextU64());
    EXPECT_EQ(fresh.registry().LiveCount(), 0u);
}

// The platform layer joins the frame through hooks; one made on first use (as the HTTP session
// is) may be added from inside another hook, and starts with the next frame.
TEST(FrameHooks, AHookMayAddAnotherThatRunsFromTheNextFrame) {
    Engine engine;
    std::vector<std::string> runs;
    engine.AddFrameHook([&] {
        runs.push_back("first");
        if (runs.size() == 1) engine.AddFrameHook([&] { runs.push_back("added"); });
    });
    engine.Step(0.1);
    EXPECT_EQ(runs, std::vector<std::string>{"first"});
    engine.Step(0.1);
    EXPECT_EQ(runs, (std::vector<std::string>{"first", "first", "added"}));
}

// Handles are the engine's, and a reference kept past its engine reads as gone, also when a new
// engine takes the old one's place and hands out the same slots.
TEST(RefAfterItsEngine, ReadsAsEmpty) {
    Ref<GameObject> kept;
    Ref<Component> keptUser;
    {
        Engine gone;
        GameObject& go = gone.CreateObject("Kept");
        kept = &go;
        keptUser = &go.AddComponent<Behaviour>();
        ASSERT_TRUE(kept && keptUser);
    }
    EXPECT_FALSE(kept);
    EXPECT_FALSE(keptUser);
    auto next = std::make_unique<Engine>();
    GameObject& same = next->CreateObject("Kept");
    same.AddComponent<Behaviour>();
    EXPECT_EQ(same.handle(), Handle({1, 1}));  // the slot the kept reference names
    EXPECT_FALSE(kept);
    EXPECT_FALSE(keptUser);
    const Ref<GameObject> copy = kept;
    EXPECT_EQ(copy.Get(), nullptr);
}

}  // namespace
