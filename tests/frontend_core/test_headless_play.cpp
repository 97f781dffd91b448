// Whole runs of the game through the null front end: no window, no picture, real scenes, input
// through the letterbox, the built-in player.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "core_test_support.h"
#include "engine/core/engine.h"
#include "engine/prefs/player_prefs.h"
#include "game/board/handle_gameplay.h"
#include "game/board/onet_item.h"
#include "game/desktop/desktop_platform.h"
#include "game/rules/game_manager.h"
#include "game/rules/global_value.h"
#include "game/scenes/scene_names.h"
#include "game/screens/menu_manager.h"

namespace frontend {
namespace {

using engine::Engine;
using engine::Vec2;
using testing::Headless;
using testing::Opening;

TEST(HeadlessPlay, AClickAtATilesScreenPositionPicksThatTile) {
    testing::ScratchDir dir;
    Opening opening;
    engine::Ref<game::OnetItem> tapped;
    bool picked = false, checked = false;
    RunResult r = frontend::RunNull(
        Headless(game::GameMode::ClassicEasy, 5, dir),
        [&](Engine& e, InputRouter& input, const Letterbox& box) {
            // Until play has started, each call only moves the opening along and leaves the board
            // alone.
            if (!opening.Advance(e, input, box)) return true;
            game::HandleGameplay* board = game::HandleGameplay::Instance;
            if (!tapped) {
                // at() throws on an empty board instead of reading past the end.
                game::OnetItem* tile = board->onetItems.at(board->onetItems.size() / 2);
                tapped = tile;
                Vec2 s = box.ToScreen(InputRouter::WorldCentre(tile->gameObject()));
                // Off centre, as a finger lands.
                input.Tap(e, box, s + Vec2{5, -4});
                // The tap and the check are in separate calls, so the game has a chance to react
                // in between.
                return true;
            }
            picked = board->startItem.Get() == tapped.Get();
            checked = true;
            return false;
        });
    ASSERT_EQ(r.exitCode, 0);
    // Told apart from picked, so a run that ended before the check isn't mistaken for a wrong
    // tile.
    ASSERT_TRUE(checked);
    EXPECT_TRUE(picked);
}

TEST(HeadlessPlay, KeysHintSwapPauseAndResumeThroughThePanels) {
    testing::ScratchDir dir;
    Opening opening;
    int step = 0;
    int hints = 0, swaps = 0;
    bool paused = false, resumed = false;
    RunResult r = frontend::RunNull(
        Headless(game::GameMode::ClassicMedium, 8, dir),
        [&](Engine& e, InputRouter& input, const Letterbox& box) {
            if (!opening.Advance(e, input, box)) return true;
            game::GameManager* gm = game::GameManager::Instance;
            game::MenuManager* menu = game::MenuManager::Instance;
            // One step per call, counted from the first call in play. Steps 1, 2, 4 and 5 do
            // nothing but give the pause panel and the game state time to change between a key and
            // its check.
            switch (step++) {
                case 0:
                    hints = gm->HintLeft;
                    swaps = gm->SwapLeft;
                    EXPECT_TRUE(input.Press(e, InputRouter::Key::Hint));
                    EXPECT_TRUE(input.Press(e, InputRouter::Key::Swap));
                    // Read in the same call as the key presses: both counts must drop at once,
                    // without waiting for a frame.
                    EXPECT_EQ(gm->HintLeft, hints - 1);
                    EXPECT_EQ(gm->SwapLeft, swaps - 1);
                    EXPECT_TRUE(input.Press(e, InputRouter::Key::Escape));
                    return true;
                case 3:
                    paused = e.timeScale() == 0 && menu->GUI_Pause->activeInHierarchy() &&
                             gm->State == game::GameState::Pause;
                    // Paused: the hint key reaches the covered button no more.
                    EXPECT_FALSE(input.Press(e, InputRouter::Key::Hint));
                    EXPECT_EQ(gm->HintLeft, hints - 1);
                    // No advert stands between the player and the pause panel.
                    EXPECT_FALSE(game::desktop::InstalledDesktopPlatform()->interstitialShowing());
                    EXPECT_TRUE(input.Press(e, InputRouter::Key::Escape));
                    return true;
                case 6:
                    resumed = e.timeScale() == 1 && !menu->GUI_Pause->activeInHierarchy() &&
                              gm->State == game::GameState::Playing;
                    // If the run ends before this step, resumed stays false and the test fails.
                    return false;
                default:
                    return true;
            }
        });
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(paused);
    EXPECT_TRUE(resumed);
}

TEST(HeadlessPlay, TheBuiltInPlayerStartsFromTheHomeScreen) {
    testing::ScratchDir dir;
    Options o = Headless(game::GameMode::ClassicEasy, 21, dir);
    o.mode.reset();  // start-up scene, home screen, mode button, play
    o.autoplay = true;
    o.levels = 1;
    // At 30 frames a second this is 9000 frames, five minutes of game time.
    o.frames = 30 * 60 * 5;
    RunResult r = frontend::RunNull(o);
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.levels.size(), 1u);
    // The data folder is new, so there is no progress and the mode must begin at level 1.
    EXPECT_EQ(r.levels[0].level, 1);
    EXPECT_FALSE(r.levels[0].mode.empty());
}

TEST(HeadlessPlay, NoInterstitialCoversAWonLevelInTheFirstMinutesOfARun) {
    testing::ScratchDir dir;
    Options o = Headless(game::GameMode::ClassicEasy, 21, dir);
    o.autoplay = true;
    o.levels = 1;
    o.frames = 30 * 170;  // within the first three minutes
    int coveredFrames = 0, requests = 0;
    bool successShown = false;
    RunResult r = frontend::RunNull(o, [&](Engine&, InputRouter&, const Letterbox&) {
        auto* platform = game::desktop::InstalledDesktopPlatform();
        // Adds 1 for each call in which an interstitial is up, so a single covered frame is enough
        // to fail.
        coveredFrames += platform->interstitialShowing();
        // Overwritten each time because CallCount is already the total so far.
        requests = platform->CallCount("showInsertAd");
        // Tested for null because the home and start-up scenes may have no menu manager. Once the
        // panel has been seen the flag stays true, even after it closes.
        if (game::MenuManager* menu = game::MenuManager::Instance)
            successShown = successShown || menu->GUI_Success->activeInHierarchy();
        return true;
    });
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.levels.size(), 1u);
    EXPECT_EQ(r.levels[0].outcome, "won");
    EXPECT_TRUE(successShown);
    // The game asked; the advert service held it back.
    EXPECT_GE(requests, 1);
    // Carries weight because a request was made and a win was shown: with neither, zero would
    // prove nothing.
    EXPECT_EQ(coveredFrames, 0);
}

TEST(HeadlessPlay, NoTextIsBelowTwelvePixelsInTheSmallestWindow) {
    testing::ScratchDir dir;
    Options o = Headless(game::GameMode::ClassicEasy, 8, dir);
    o.mode.reset();  // the start-up and home screens too
    o.autoplay = true;
    o.levels = 1;
    o.frames = 30 * 60 * 5;
    o.width = kMinimumWindowWidth;
    o.height = kMinimumWindowHeight;
    // Every text the scenes have built, shown or not: its size at rest, without animation.
    float smallest = 1e9f;
    std::string which;
    RunResult r = frontend::RunNull(o, [&](Engine& e, InputRouter&, const Letterbox& box) {
        for (const engine::Text* t : e.FindObjectsOfType<engine::Text>(true)) {
            // Font size times the object's full world scale gives world units, and the letterbox
            // turns those into pixels: size 30 at scale 0.01 and 50 pixels a unit is 15.
            const float px = t->fontSize * t->transform().lossyScale().y * box.pixelsPerUnit();
            if (px < smallest) {
                smallest = px;
                // Remembers which text and scene set the minimum, so the failure message names it.
                which = t->gameObject().name + " in " + e.activeScene().name;
            }
        }
        return true;
    });
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.levels.size(), 1u);
    EXPECT_GE(smallest, 12.0f) << which;
}

struct ModeCase {
    game::GameMode mode;
    uint64_t seed;
};

class AutoplayTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(AutoplayTest, TwoLevelsAreFinishedAndTheStoreAgreesWithTheReport) {
    testing::ScratchDir dir;
    Options o = Headless(GetParam().mode, GetParam().seed, dir);
    o.autoplay = true;
    o.levels = 2;
    o.frames = 30 * 60 * 12;  // twelve minutes of game time at most
    o.report = dir / "report.json";
    RunResult r = frontend::RunNull(o);
    ASSERT_EQ(r.exitCode, 0);

    std::ifstream f(o.report);
    ASSERT_TRUE(f) << "no report at " << o.report;
    // Each at() on the parsed report throws when a key is missing, so a gap in the report fails
    // the test too.
    auto json = nlohmann::json::parse(f);
    const auto& levels = json.at("levels");
    ASSERT_EQ(levels.size(), 2u) << json.dump();
    std::string mode = levels[0].at("mode");
    // The first level may be any from 1 up; the loop then works out what the later one must be.
    int expectedLevel = levels[0].at("level");
    EXPECT_GE(expectedLevel, 1);
    // Checks a level against the expectation, then computes the next: level 1 won gives 2, level 2
    // lost on time gives 2 again, level 2 lost on swaps gives 1. After the loop expectedLevel is
    // the level the player would meet next, which the store is compared with.
    for (const auto& l : levels) {
        EXPECT_EQ(l.at("mode"), mode);
        EXPECT_EQ(l.at("level"), expectedLevel);
        std::string outcome = l.at("outcome");
        ASSERT_TRUE(outcome == "won" || outcome == "lost-time" || outcome == "lost-swaps")
            << outcome;
        int stars = l.at("stars");
        EXPECT_GE(stars, 0);
        EXPECT_LE(stars, 3);
        EXPECT_GE(l.at("score").get<int>(), 0);
        EXPECT_GT(l.at("seconds").get<double>(), 0);
        if (outcome != "won") {
            EXPECT_EQ(stars, 0);
        }
        // What the next level is: the one after a win, the same after running out of time, the
        // first after a dead end.
        expectedLevel = outcome == "won"         ? expectedLevel + 1
                        : outcome == "lost-time" ? expectedLevel
                                                 : 1;
    }

    // The store, as the run left it, agrees.
    engine::Engine reader;
    // Opened after the run has returned, so the values come from the file it left and not from the
    // report.
    engine::PlayerPrefs::Open(dir.path() / "settings.sqlite3");
    EXPECT_EQ(game::GlobalValue::Reach(mode), expectedLevel);
    // The store holds one final figure, so it is compared with the last of the two levels.
    EXPECT_EQ(game::GlobalValue::Coins(), levels[1].at("coins").get<int>());
}

INSTANTIATE_TEST_SUITE_P(Modes, AutoplayTest,
                         ::testing::Values(ModeCase{game::GameMode::ClassicEasy, 1},
                                           ModeCase{game::GameMode::ClassicMedium, 2},
                                           ModeCase{game::GameMode::ClassicHard, 3},
                                           ModeCase{game::GameMode::NoMistake, 4},
                                           ModeCase{game::GameMode::Explosion, 5},
                                           ModeCase{game::GameMode::TimeChallenge, 6}),
                         [](const auto& info) {
                             // The mode's name becomes the test's name, so it must be unique in
                             // the list; each mode stands here once.
                             return std::string(game::ToString(info.param.mode));
                         });

// The built-in player through fifteen levels of a mode, with a few seeds: it may lose on time, but
// never on a board that could no longer be finished (a locked tile left with no twin).
class AutoplayRunTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(AutoplayRunTest, FifteenLevelsEndOnlyInRealLosses) {
    testing::ScratchDir dir;
    Options o = Headless(GetParam().mode, GetParam().seed, dir);
    o.autoplay = true;
    o.levels = 15;
    o.frames = 30 * 60 * 60;  // a safety net of an hour of game time
    o.report = dir / "report.json";
    ASSERT_EQ(frontend::RunNull(o).exitCode, 0);
    std::ifstream f(o.report);
    // Copied, not bound by reference: at() returns a reference into the parsed document, which is
    // a temporary and is gone after this statement.
    const auto levels = nlohmann::json::parse(f).at("levels");
    ASSERT_EQ(levels.size(), 15u);
    int won = 0;
    for (const auto& l : levels) {
        const std::string outcome = l.at("outcome");
        // A loss on swaps is not accepted here, unlike in the two-level test, since it means the
        // board ran into a dead end.
        EXPECT_TRUE(outcome == "won" || outcome == "lost-time") << l.dump();
        EXPECT_EQ(l.at("stranded"), 0) << l.dump();
        won += outcome == "won" ? 1 : 0;
    }
    // Leaves room for one loss on time in 15 levels.
    EXPECT_GE(won, 14) << "the built-in player should win nearly every level";
}

// Six modes with three seeds each give 18 runs of 15 levels, 270 levels in all.
std::vector<ModeCase> EveryModeWithThreeSeeds() {
    std::vector<ModeCase> cases;
    for (game::GameMode mode :
         {game::GameMode::ClassicEasy, game::GameMode::ClassicMedium, game::GameMode::ClassicHard,
          game::GameMode::NoMistake, game::GameMode::Explosion, game::GameMode::TimeChallenge})
        for (uint64_t seed : {1, 2, 11})
            cases.push_back({mode, seed});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Modes, AutoplayRunTest, ::testing::ValuesIn(EveryModeWithThreeSeeds()),
                         [](const auto& info) {
                             // Each mode appears three times, so the seed has to be in the name;
                             // test names must not repeat.
                             return std::string(game::ToString(info.param.mode)) + "_seed" +
                                    std::to_string(info.param.seed);
                         });

}  // namespace
}  // namespace frontend
