/*
 * Drives the loading captions and the reset action through a real engine, stepping frames by hand
 * and reading back caption text, active scene and stored preferences. RunStartup plays scene 0
 * until scene 1 takes over and returns a Timeline, which the first test checks over several random
 * seeds. The other two tests build a single component and inspect what it leaves behind.
 */
#include <set>
#include <string>
#include <vector>

#include "game/screens/loading.h"
#include "game/screens/loading_in_game.h"
#include "game/screens/reset.h"
#include "screens_fixture.h"

namespace screens_test {
namespace {

using LoadingTest = ScreensTest;

// The caption at every whole second of the start-up scene, and the second the next scene came.
struct Timeline {
    std::vector<std::string> captions;  // at 1, 2, ... seconds
    // Stays 0 if the next scene has not come within the frames that RunStartup allows.
    double loadedAt = 0;
};

Timeline RunStartup(Engine& engine) {
    Text* caption = nullptr;
    engine.LoadScene(0);
    engine.Step(0);  // the start-up scene is built on this frame, at time 0
    Timeline out;
    // Looked up only after the zero-length step, because the object does not exist until the scene
    // has been built.
    caption = engine.Find("Caption")->GetComponent<Text>();
    const double dt = 0.05;
    // 200 frames of 0.05 s bound the wait to 10 s. Captions are taken at frames 22, 42, 62 and so
    // on, which is 1.1 s, 2.1 s, 3.1 s; frame 2 is left out by the lower bound.
    for (int frame = 1; frame <= 200; ++frame) {
        engine.Step(dt);
        double t = frame * dt;
        // Checked before sampling, so the caption pointer is not read once the scene that built it
        // has been replaced.
        if (engine.activeScene().buildIndex == 1) {
            out.loadedAt = t;
            break;
        }
        // Sample just after each whole second, once the routine pass of that frame has run.
        if (frame > 20 && frame % 20 == 2) out.captions.push_back(caption->text);
    }
    return out;
}

TEST_F(LoadingTest, StartupCaptionCyclesAndTheNextSceneComesAfterSixOrSevenSeconds) {
    engine.RegisterScene("Startup", [](Engine& e) {
        GameObject& obj = e.CreateObject("Caption");
        Text& text = obj.AddComponent<Text>();
        text.text = "加载中";
        obj.AddComponent<LoadingInGame>().loadingText = &text;
    });
    // Registered second, which gives it the build index 1 that RunStartup waits for.
    engine.RegisterScene("Next", [](Engine&) {});

    // Collects the distinct load times over all seeds. The comparison at the end demands that both
    // 6 and 7 turn up, not merely that nothing else does.
    std::set<long> loadSeconds;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        Random::InitState(seed);
        Timeline t = RunStartup(engine);
        // The indexing below needs five samples, the last at frame 102 (5.1 s).
        ASSERT_GE(t.captions.size(), 5u);
        EXPECT_EQ(t.captions[0], "加载中.");
        EXPECT_EQ(t.captions[1], "加载中..");
        EXPECT_EQ(t.captions[2], "加载中...");
        EXPECT_EQ(t.captions[3], "加载中");
        EXPECT_EQ(t.captions[4], "加载中.");
        long whole = std::lround(t.loadedAt);
        EXPECT_NEAR(t.loadedAt, static_cast<double>(whole), 0.2);
        loadSeconds.insert(whole);
    }
    EXPECT_EQ(loadSeconds, (std::set<long>{6, 7}));
}

TEST_F(LoadingTest, CaptionAnimatorCyclesFourCaptionsPerPeriod) {
    Loading* loading = nullptr;
    engine.Build([&] {
        GameObject& obj = engine.CreateObject("LoadingCaption");
        loading = &obj.AddComponent<Loading>();
        loading->text = &obj.AddComponent<Text>();
    });
    std::vector<std::string> seen;
    // Nine frames cover two full cycles of four captions and the start of a third, so the
    // wrap-around is seen twice.
    for (int frame = 0; frame < 9; ++frame) {
        engine.Step(0.1);
        seen.push_back(loading->text->text);
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{"加载中", "加载中.", "加载中..", "加载中...", "加载中",
                                        "加载中.", "加载中..", "加载中...", "加载中"}));
    // Switched off, the cycle stops where it was.
    loading->gameObject().SetActive(false);
    // Ten more steps would leave a running cycle two captions further on (10 mod 4), so an
    // unchanged text shows that it stopped.
    engine.Run(1.0, 0.1);
    EXPECT_EQ(loading->text->text, "加载中");
}

TEST_F(LoadingTest, ResetAllWipesEveryStoredValueButNotTheSwitches) {
    MakeSoundManager();
    Reset* reset = nullptr;
    engine.Build([&] { reset = &engine.CreateObject("Reset").AddComponent<Reset>(); });
    engine.Step(kFrame);
    // The value 5 differs from each default checked below, so reading a default proves that the
    // key is gone.
    for (const char* key : {"Classic EasyReach", "Classic EasyNHighScore", "Classic EasyHINT",
                            "Classic EasySWAP", "coins", "firstStartApp", "agreePrivacyPolicy"})
        PlayerPrefs::SetInt(key, 5);
    GlobalValue::isMusic = false;
    GlobalValue::gameMode = GameMode::Explosion;

    reset->ResetAll();

    EXPECT_FALSE(PlayerPrefs::HasKey("Classic EasyReach"));
    EXPECT_FALSE(PlayerPrefs::HasKey("agreePrivacyPolicy"));
    // With their keys wiped, reach falls back to 1 and coins to 10.
    EXPECT_EQ(GlobalValue::Reach("Classic Easy"), 1);
    EXPECT_EQ(GlobalValue::Coins(), 10);
    EXPECT_EQ(PlayerPrefs::GetInt("firstStartApp", 1), 1);
    EXPECT_FALSE(GlobalValue::isMusic);
    EXPECT_EQ(GlobalValue::gameMode, GameMode::Explosion);
    EXPECT_EQ(AudibleClicks(), 1);
}

}  // namespace
}  // namespace screens_test
