/*
 * Checks how a player's progress goes into the key-value store and comes back: defaults, key
 * spelling, separation by mode, range checks and survival of a restart. Many tests write through
 * GlobalValue and read the raw row through PlayerPrefs, or the reverse, so one side checks the
 * other. The watched-video flag takes its mode from the controller's GameMode and not from an
 * argument, so that field has to be set before the flag is used for a mode. The last test runs
 * without the fixture, with two engines in turn over one settings file.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "rules_fixture.h"

namespace rules_test {
namespace {

using ProgressStoreTest = RulesTest;

TEST_F(ProgressStoreTest, ANewPlayerReadsTheDefaults) {
    EXPECT_EQ(GlobalValue::Reach("Easy"), 1);
    EXPECT_EQ(GlobalValue::HighScore("Easy"), 0);
    EXPECT_EQ(GlobalValue::CurrentScore("Easy"), 0);
    EXPECT_EQ(GlobalValue::HINT("Easy"), 0);
    EXPECT_EQ(GlobalValue::SWAP("Easy"), 0);
    EXPECT_FALSE(GlobalValue::isWatchVideoAds());
    // Coins take no mode name, and a new purse holds 10, not 0.
    EXPECT_EQ(GlobalValue::Coins(), 10);
}

// The keys are spelled out because rows already stored under them would no longer be found if a
// suffix changed. Both scores carry an extra N after the mode name.
TEST_F(ProgressStoreTest, KeysAreTheModeNameAndASuffix) {
    GlobalValue::Reach("Easy", 3);
    GlobalValue::HighScore("Easy", 11);
    GlobalValue::CurrentScore("Easy", 12);
    GlobalValue::HINT("Easy", 13);
    GlobalValue::SWAP("Easy", -2);  // stored as given, negative included
    gm().GameMode = "Easy";
    GlobalValue::isWatchVideoAds(true);
    EXPECT_EQ(PlayerPrefs::GetInt("EasyReach"), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("EasyNHighScore"), 11);
    EXPECT_EQ(PlayerPrefs::GetInt("EasyNCurrentScore"), 12);
    EXPECT_EQ(PlayerPrefs::GetInt("EasyHINT"), 13);
    EXPECT_EQ(PlayerPrefs::GetInt("EasySWAP"), -2);
    EXPECT_EQ(PlayerPrefs::GetInt("EasyisWatchVideoAds"), 1);
}

// Each value stored for Easy differs from its default, so a leak into Hard would show.
TEST_F(ProgressStoreTest, ModesWithDifferentNamesKeepSeparateValues) {
    GlobalValue::Reach("Easy", 5);
    GlobalValue::HighScore("Easy", 500);
    GlobalValue::CurrentScore("Easy", 50);
    GlobalValue::HINT("Easy", 1);
    GlobalValue::SWAP("Easy", 2);
    EXPECT_EQ(GlobalValue::Reach("Hard"), 1);
    EXPECT_EQ(GlobalValue::HighScore("Hard"), 0);
    EXPECT_EQ(GlobalValue::CurrentScore("Hard"), 0);
    EXPECT_EQ(GlobalValue::HINT("Hard"), 0);
    EXPECT_EQ(GlobalValue::SWAP("Hard"), 0);

    // The flag has no mode argument, so switching modes means changing the controller's field
    // between the write and the read.
    gm().GameMode = "Easy";
    GlobalValue::isWatchVideoAds(true);
    gm().GameMode = "Hard";
    EXPECT_FALSE(GlobalValue::isWatchVideoAds());
}

TEST_F(ProgressStoreTest, WatchedVideoFlagReadsTrueOnlyForAStoredOne) {
    gm().GameMode = "Easy";
    // 2 and -1 show that the reader compares with 1 and does not take any nonzero value as true.
    for (int stored : {0, 1, 2, -1}) {
        PlayerPrefs::SetInt("EasyisWatchVideoAds", stored);
        EXPECT_EQ(GlobalValue::isWatchVideoAds(), stored == 1) << stored;
    }
}

TEST_F(ProgressStoreTest, WatchedVideoFlagWithoutAControllerReadsFalseAndWritesNothing) {
    engine.LoadScene("Home");
    engine.Step(0);
    ASSERT_EQ(GameManager::Instance, nullptr);
    // With no controller there is no mode to put before the suffix. A 1 under the bare suffix
    // shows that the false below is not just a missing row.
    PlayerPrefs::SetInt("isWatchVideoAds", 1);
    EXPECT_FALSE(GlobalValue::isWatchVideoAds());
    // Removes the planted row, so a key found afterwards could only come from the setter.
    PlayerPrefs::DeleteAll();
    GlobalValue::isWatchVideoAds(true);
    EXPECT_FALSE(PlayerPrefs::HasKey("isWatchVideoAds"));
}

TEST_F(ProgressStoreTest, StoringLevelOneClearsTheWatchedVideoFlag) {
    gm().GameMode = "Easy";
    GlobalValue::isWatchVideoAds(true);
    // Storing level 2 leaves the flag alone; only the store of level 1 further down clears it.
    GlobalValue::Reach("Easy", 2);
    EXPECT_TRUE(GlobalValue::isWatchVideoAds());
    GlobalValue::Reach("Easy", 1);
    EXPECT_FALSE(GlobalValue::isWatchVideoAds());
    // The fallback of -1 tells a stored 0 from a missing row: the flag is written as 0, not
    // deleted.
    EXPECT_EQ(PlayerPrefs::GetInt("EasyisWatchVideoAds", -1), 0);
}

TEST_F(ProgressStoreTest, ResetModeKeepsBestScoreAndStock) {
    GlobalValue::Reach("Easy", 8);
    GlobalValue::CurrentScore("Easy", 80);
    GlobalValue::HighScore("Easy", 800);
    GlobalValue::HINT("Easy", 3);
    GlobalValue::SWAP("Easy", 4);
    // Only the reached level and the running score go back to their defaults, 1 and 0.
    GlobalValue::ResetMode("Easy");
    EXPECT_EQ(GlobalValue::Reach("Easy"), 1);
    EXPECT_EQ(GlobalValue::CurrentScore("Easy"), 0);
    EXPECT_EQ(GlobalValue::HighScore("Easy"), 800);
    EXPECT_EQ(GlobalValue::HINT("Easy"), 3);
    EXPECT_EQ(GlobalValue::SWAP("Easy"), 4);
}

// A value that play cannot produce is refused by name; the default is read and the stored
// row is left for inspection.
TEST_F(ProgressStoreTest, StoredValuesOutsideTheirRangeReadAsTheDefault) {
    struct Case {
        std::string key;
        int stored;
        std::function<int()> read;
        int expected;  // what the accessor gives
        std::string range;
    };
    // The default need not be the lower limit: coins of -5 read as 10, although 0 coins would be
    // valid.
    const std::vector<Case> cases = {
        {"coins", -5, [] { return GlobalValue::Coins(); }, 10, "0 to 2147483647"},
        {"EasyReach", 10001, [] { return GlobalValue::Reach("Easy"); }, 1, "1 to 10000"},
        {"EasyReach", 0, [] { return GlobalValue::Reach("Easy"); }, 1, "1 to 10000"},
        {"EasyReach", -3, [] { return GlobalValue::Reach("Easy"); }, 1, "1 to 10000"},
        {"EasyHINT", -1, [] { return GlobalValue::HINT("Easy"); }, 0, "0 to 1000000"},
        {"EasySWAP", -2, [] { return GlobalValue::SWAP("Easy"); }, 0, "0 to 1000000"},
        {"EasyNHighScore", -7, [] { return GlobalValue::HighScore("Easy"); }, 0, "0 to 2147483647"},
        {"EasyNCurrentScore", -9, [] { return GlobalValue::CurrentScore("Easy"); }, 0,
         "0 to 2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " " + std::to_string(c.stored));
        // Written straight to the store, so the check under test is the one made on reading.
        PlayerPrefs::SetInt(c.key, c.stored);
        LogCapture log;
        EXPECT_EQ(c.read(), c.expected);
        // Comparing the whole list demands exactly one line per read. For coins it says that -5 is
        // outside 0 to 2147483647 and that 10 is used.
        EXPECT_EQ(log.Lines(),
                  std::vector<std::string>{"settings: the stored \"" + c.key + "\" of " +
                                           std::to_string(c.stored) + " is outside " + c.range +
                                           "; using " + std::to_string(c.expected) +
                                           " (the stored value is kept)"});
        EXPECT_EQ(PlayerPrefs::GetInt(c.key), c.stored);  // the row stays
    }
    // The edges are fine.
    PlayerPrefs::SetInt("coins", 0);
    PlayerPrefs::SetInt("EasyReach", 10000);
    LogCapture log;
    EXPECT_EQ(GlobalValue::Coins(), 0);
    EXPECT_EQ(GlobalValue::Reach("Easy"), 10000);
    EXPECT_TRUE(log.Lines().empty());
}

// Progress written during play is there again after the program (and its store) restarts.
TEST(ProgressAcrossRestarts, ModeResumesAtItsReachedLevel) {
    namespace fs = std::filesystem;
    // The process id keeps test programs running at the same time out of each other's folder.
    const fs::path dir =
        fs::temp_directory_path() / ("pairlane_rules_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "settings.db";
    // The folder may be left from an earlier run with the same id, and old rows would change the
    // starting level and scores.
    fs::remove(file);
    // This static outlives both engines and decides the mode that the play scene opens in.
    GlobalValue::gameMode = GameMode::ClassicHard;

    // Home and Startup are empty scenes, enough for play to have somewhere to go when it is left.
    auto playScene = [](Engine& e) {
        e.RegisterScene("Startup", [](Engine&) {});
        e.RegisterScene("Home", [](Engine&) {});
        e.RegisterScene("play", [](Engine& en) { BuildPlayScene(en, SceneOptions{}); });
        e.LoadScene("play");
        e.Step(0);
    };

    {
        // The block ends this engine, and its store with it, before the second engine opens the
        // same file.
        Engine engine{{.echoLogToStderr = false}};
        ASSERT_TRUE(PlayerPrefs::Open(file));  // the engine's store, closed with it
        playScene(engine);
        GameManager& gm = *GameManager::Instance;
        ASSERT_EQ(gm.GameMode, "Hard");
        gm.Timer = 300;
        gm.StartGame();
        gm.Score = 140;
        gm.HintLeft = 2;
        gm.SwapLeft = 7;
        gm.Success();
        gm.Home();
        // Leaving for Home takes some time, so frames run until the scene has changed.
        engine.Run(5.5, 0.1);
        ASSERT_EQ(engine.activeScene().name, "Home");
    }

    {
        Engine engine{{.echoLogToStderr = false}};
        ASSERT_TRUE(PlayerPrefs::Open(file));  // the engine's store, closed with it
        playScene(engine);
        GameManager& gm = *GameManager::Instance;
        EXPECT_EQ(gm.CurrentLevel, 2);
        EXPECT_EQ(gm.BestScore, 140);
        // The 140 points return as the best score only; the running score starts again at 0.
        EXPECT_EQ(gm.Score, 0);
        EXPECT_EQ(gm.HintLeft, 2);
        EXPECT_EQ(gm.SwapLeft, 7);
    }
    // Puts the shared mode back for tests that run later in this process.
    GlobalValue::gameMode = GameMode::ClassicEasy;
    // With an error code the removal does not throw, so a failed cleanup cannot fail the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace rules_test
