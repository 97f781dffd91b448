/*
 * These tests play the game as a user would: they open a scene, press buttons by name, step the
 * engine, then read panels, stored progress and the calls the host recorded. State changed by a
 * press is often read only after one more step, so the steps between a press and its checks
 * matter. Loading a scene replaces the GameManager, so a test that crosses a load must fetch
 * GameManager::Instance again and copy beforehand what it wants to compare. GlobalValue and
 * PlayerPrefs carry progress across loads, and values seeded there must be written before the
 * scene that uses them opens.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/platform/dialog.h"
#include "engine/render/draw_list.h"
#include "game/rules/ui_stars_manager.h"
#include "scene_fixture.h"

namespace scenes_test {
namespace {

using ScenarioTest = GameTest;

// Follows one game from the home screen through a win into level 2, checking that the coins are
// paid and that hints and swaps carry over.
TEST_F(ScenarioTest, FromStartUpToALevelWonAndTheNextLevel) {
    OpenHome();
    ASSERT_NE(OrvaneSdkManager::instance, nullptr);
    EXPECT_EQ(OrvaneSdkManager::instance->gameObject().name, OrvaneSdkManager::kObjectName);
    EXPECT_GE(host->Count("showBannerAd"), 1);

    OpenMode(names::kClassicButton, names::kModeClassicEasy);
    GameManager* gm = GameManager::Instance;
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->CurrentLevel, 1);
    EXPECT_EQ(TextOf(FindIn(names::kStartPanel, "StartLevelText")), "关卡: 1");
    EXPECT_EQ(TextOf(FindIn(names::kStartPanel, "StartModeText")), gm->GameMode);
    EXPECT_EQ(TextOf(Find(names::kTimerText)), "---");

    // The start panel lies over the board: a tap on a tile does not reach it.
    HandleGameplay* board = HandleGameplay::Instance;
    ASSERT_NE(board, nullptr);
    ASSERT_FALSE(board->onetItems.empty());
    EXPECT_EQ(ClickUi(engine, board->onetItems.front()->Centre()), nullptr);
    EXPECT_FALSE(board->startItem);

    Press(FindIn(names::kStartPanel, names::kPlayButton));
    engine.Step(kDt);
    EXPECT_EQ(gm->State, GameState::Playing);
    EXPECT_FALSE(Shown(names::kStartPanel));

    // Plays by linking pairs until the state changes. The guard caps this at 200 rounds of 0.2 s,
    // 40 s of game time, so a board that never finishes fails the assertion after the loop instead
    // of hanging the run.
    for (int guard = 0; guard < 200 && gm->State == GameState::Playing; ++guard) {
        // With this panel up there is no pair to link, so the round spends a swap; calling
        // LinkOnePair here would fail the test.
        if (Shown(names::kCantLinkPanel)) {
            Press(FindIn(names::kCantLinkPanel, names::kCantLinkSwapButton));
        } else {
            ASSERT_TRUE(LinkOnePair()) << "no pair on a board in play";
        }
        // Gives the game time to act on the link or swap before the next round reads the state and
        // the panel.
        engine.Run(0.2, kDt);
    }
    ASSERT_EQ(gm->State, GameState::GameSuccess);
    engine.Step(kDt);
    ASSERT_TRUE(Shown(names::kSuccessPanel));
    // The star count depends on how the play went, so it is read from the bar and the sums are
    // derived from it: 3 stars give "+9" and 10 + 9 = 19 coins, 2 stars give "+6" and 16.
    int stars = engine.FindObjectOfType<UI_StarsManager>()->numberStar;
    EXPECT_EQ(TextOf(FindIn(names::kSuccessPanel, names::kAddCoinText)),
              "+" + std::to_string(3 * stars));
    EXPECT_EQ(GlobalValue::Coins(), 10 + 3 * stars);
    EXPECT_EQ(TextOf(FindIn(names::kSuccessPanel, names::kCoinCount)),
              std::to_string(10 + 3 * stars));

    // Copied now because the load destroys this GameManager, and the counts are compared with
    // those of the next one.
    const int hints = gm->HintLeft, swaps = gm->SwapLeft;
    Press(FindIn(names::kSuccessPanel, names::kNextButton));
    EXPECT_TRUE(Shown(names::kLoadingCover));
    // Together with the 1.5 s wait below, this pins the scene change to between 4.5 and 6 seconds
    // after the press.
    engine.Run(4.5, kDt);
    EXPECT_EQ(GameManager::Instance, gm);  // still behind the cover
    // Gone and followed by a new one, which may take its address.
    const engine::Ref<GameManager> current(gm);
    // Both halves are needed: the old manager must be destroyed, and a new one must have
    // registered itself, before Instance can be used.
    ASSERT_TRUE(StepUntil([&] { return !current && GameManager::Instance; }, 1.5));
    ASSERT_TRUE(StepUntil([&] { return Shown(names::kStartPanel); }, 15.0));
    engine.Step(kDt);
    GameManager* next = GameManager::Instance;
    EXPECT_EQ(next->CurrentLevel, 2);
    EXPECT_EQ(next->HintLeft, hints);
    EXPECT_EQ(next->SwapLeft, swaps);
    EXPECT_EQ(TextOf(FindIn(names::kStartPanel, "StartLevelText")), "关卡: 2");
    EXPECT_EQ(TextOf(Find(names::kLevelText)), "Level 2");
    EXPECT_EQ(TextOf(Find(names::kHintCount)), std::to_string(hints));
    EXPECT_EQ(TextOf(Find(names::kSwapCount)), std::to_string(swaps));
    EXPECT_NE(OrvaneSdkManager::instance, nullptr);  // the bridge survived every load
}

TEST_F(ScenarioTest, TheResetAsksFirstThenWipesAndSaysItIsDone) {
    // 77 differs from the default count, so both a wipe that comes too early and one that never
    // comes would show.
    GlobalValue::Coins(77);
    OpenHome();
    Press(Find(names::kResetButton));
    ASSERT_TRUE(engine::Dialog::IsOpen());
    EXPECT_FALSE(Shown(names::kResetNotice));
    EXPECT_EQ(GlobalValue::Coins(), 77);  // nothing wiped before the answer
    ASSERT_TRUE(engine::Dialog::Press("Reset"));
    engine.Step(kDt);
    EXPECT_EQ(GlobalValue::Coins(), GlobalValue::kDefaultCoins);
    ASSERT_TRUE(Shown(names::kResetNotice));
    EXPECT_EQ(TextOf(FindIn(names::kResetNotice, "Text")),
              "Progress reset: every mode starts again at level 1.");
    // A moment later it has gone by itself.
    ASSERT_TRUE(StepUntil([&] { return !Shown(names::kResetNotice); }, 4.0));
    EXPECT_TRUE(Shown(names::kHomeUI));
}

TEST_F(ScenarioTest, ALevelLostOnTimeShowsTheOutOfTimePanelAndRestartsTheSameLevel) {
    OpenHome();
    OpenMode(names::kArcadeButton, names::kModeTimeChallenge);
    GameManager* gm = GameManager::Instance;
    // Kept as a copy, since gm is gone by the time the restarted level is compared with it.
    const std::string mode = gm->GameMode;
    Press(FindIn(names::kStartPanel, names::kPlayButton));
    // Drops the calls made while opening the level, so the count below covers only play and the
    // loss.
    host->calls.clear();
    // The limit is the time left on the level's own timer plus 2 s of slack, stepped in coarse 0.1
    // s frames because nothing but the clock matters here.
    ASSERT_TRUE(StepUntil([&] { return gm->State == GameState::GameOver; }, gm->Timer + 2, 0.1));
    engine.Step(kDt);
    EXPECT_TRUE(Shown(names::kOutOfTimePanel));
    EXPECT_FALSE(Shown(names::kHud));
    EXPECT_EQ(host->Count("showInsertAd"), 1);
    EXPECT_EQ(GlobalValue::Reach(mode), 1);

    Press(FindIn(names::kOutOfTimePanel, names::kRestartButton));
    EXPECT_TRUE(Shown(names::kLoadingCover));
    const engine::Ref<GameManager> current(gm);  // a new one may take its address
    ASSERT_TRUE(StepUntil([&] { return !current && GameManager::Instance; }, 6.0));
    engine.Step(kDt);
    EXPECT_EQ(GameManager::Instance->CurrentLevel, 1);
    EXPECT_EQ(GameManager::Instance->GameMode, mode);
}

TEST_F(ScenarioTest, ALevelLostWithNoSwapLeftSendsTheModeBackToLevelOne) {
    // A player who reached level 2 of the easy mode with no swaps left.
    PlayerPrefs::SetInt("Classic EasyReach", 2);
    // Keys are the mode name followed by a suffix. They are stored before the scenes open, because
    // the manager takes its level and counts from them when the level loads.
    PlayerPrefs::SetInt("Classic EasyHINT", 0);
    PlayerPrefs::SetInt("Classic EasySWAP", 0);
    OpenHome();
    OpenMode(names::kClassicButton, names::kModeClassicEasy);
    GameManager* gm = GameManager::Instance;
    ASSERT_EQ(gm->GameMode, "Classic Easy");
    ASSERT_EQ(gm->CurrentLevel, 2);
    ASSERT_EQ(gm->SwapLeft, 0);
    Press(FindIn(names::kStartPanel, names::kPlayButton));
    engine.Step(kDt);

    // One link, then every tile left gets a picture of its own: the board is dead.
    ASSERT_TRUE(LinkOnePair());
    HandleGameplay* board = HandleGameplay::Instance;
    // Ids count up from 1000, so three tiles would get 1000, 1001 and 1002. With no two alike no
    // pair can be linked, and with no swaps left the game has to end.
    int id = 1000;
    for (OnetItem* tile : board->onetItems)
        tile->Init(tile->spriteX, id++, false, false);
    // Cleared after the link, so the two calls expected below belong to the loss.
    host->calls.clear();
    ASSERT_TRUE(StepUntil([&] { return gm->State == GameState::GameOver; }, 2.0));
    engine.Step(kDt);
    EXPECT_TRUE(Shown(names::kOutOfSwapPanel));
    EXPECT_FALSE(Shown(names::kHud));
    EXPECT_EQ(host->Count("showInsertAd"), 2);
    // The stored level was 2 before this loss, so 1 proves that it was written back; the loss on
    // time above starts from 1 and cannot show that.
    EXPECT_EQ(GlobalValue::Reach("Classic Easy"), 1);

    Press(FindIn(names::kOutOfSwapPanel, names::kHomeButton));
    ASSERT_TRUE(StepUntil([&] { return InScene(kHomeSceneName); }, 6.0));
}

TEST_F(ScenarioTest, PausePanelHidesTheBoardAndTheSwapOfferAsksForTheBannerOnly) {
    OpenHome();
    OpenMode(names::kClassicButton, names::kModeClassicEasy);
    GameManager* gm = GameManager::Instance;
    Press(FindIn(names::kStartPanel, names::kPlayButton));
    engine.Step(kDt);

    Press(Find(names::kPauseButton));
    engine.Step(kDt);
    ASSERT_TRUE(Shown(names::kPausePanel));
    EXPECT_EQ(engine.timeScale(), 0.0f);
    // The opaque backdrop covers the whole screen and is drawn after every tile.
    auto items = BuildDrawList(engine);
    // The list is in drawing order, so items after the one found are painted over it. An item may
    // have no object, hence the null check before its name is read.
    auto backdrop = std::find_if(items.begin(), items.end(), [](const engine::DrawItem& d) {
        return d.object && d.object->name == names::kPausePanel;
    });
    ASSERT_NE(backdrop, items.end());
    EXPECT_EQ(backdrop->color.a, 1.0f);
    // Draw items are measured in world units, so the canvas size is divided by the canvas units
    // per world unit before comparing.
    EXPECT_NEAR(backdrop->size.x, kReferenceWidth / engine::kCanvasUnitsPerWorldUnit, 1e-3);
    EXPECT_NEAR(backdrop->size.y, kReferenceHeight / engine::kCanvasUnitsPerWorldUnit, 1e-3);
    EXPECT_NEAR(backdrop->center.x, 0, 1e-3);
    EXPECT_NEAR(backdrop->center.y, 0, 1e-3);
    // rfind with position 0 matches only at the start of the name: "pic/7" gives 0 and fails,
    // while "ui/pic/7" gives npos and passes.
    for (auto it = backdrop; it != items.end(); ++it)
        EXPECT_EQ(it->sprite.rfind("pic/", 0), std::string::npos)
            << "a tile picture over the pause";
    Press(FindIn(names::kPausePanel, names::kResumeButton));
    EXPECT_EQ(engine.timeScale(), 1.0f);
    EXPECT_EQ(gm->State, GameState::Playing);

    // With a swap left the button would use it; at zero it opens the offer instead.
    gm->SwapLeft = 0;
    host->calls.clear();
    Press(Find(names::kSwapButton));
    EXPECT_TRUE(Shown(names::kSwapOfferPanel));
    EXPECT_FALSE(gm->isPlaying);
    EXPECT_EQ(host->Count("showBannerAd"), 1);
    EXPECT_EQ(host->Count("showInsertAd"), 0);
    // Closing the offer without a reward resumes play.
    Press(FindIn(names::kSwapOfferPanel, names::kCloseButton));
    EXPECT_FALSE(Shown(names::kSwapOfferPanel));
    EXPECT_TRUE(gm->isPlaying);
    EXPECT_EQ(host->Count("hideBannerAd"), 1);
}

}  // namespace
}  // namespace scenes_test

namespace scenes_test {
namespace {

// Loads one level of each board size and checks that its outermost tiles leave room for the lane
// around them.
TEST_F(ScenarioTest, EveryPresetBoardAndItsLaneLieBetweenTheHudRows) {
    struct Case {
        GameMode mode;
        const char* name;
        int level;
    };
    // Level 5 of the easy mode is Small, level 3 of the medium mode Medium, the hard mode Large.
    const Case cases[] = {{GameMode::ClassicEasy, "Classic Easy", 5},
                          {GameMode::ClassicMedium, "Classic Medium", 3},
                          {GameMode::ClassicHard, "Classic Hard", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Level and mode are set directly in place of the menu presses, and before LoadScene,
        // since the scene builds its board from them.
        PlayerPrefs::SetInt(std::string(c.name) + "Reach", c.level);
        GlobalValue::gameMode = c.mode;
        engine.LoadScene(kPlayScene);
        ASSERT_TRUE(StepUntil([&] { return Shown(names::kStartPanel); }, 20.0));
        // Fetched again on each pass, because the load has replaced the previous board.
        HandleGameplay* board = HandleGameplay::Instance;
        ASSERT_NE(board, nullptr);
        const float pitch = board->distance2items;
        ASSERT_GT(pitch, 0);
        const float halfWidth = 750 / engine::kCanvasUnitsPerWorldUnit;   // board and lane
        const float halfHeight = 455 / engine::kCanvasUnitsPerWorldUnit;  // up to the HUD rows
        for (OnetItem* tile : board->onetItems) {
            Vec2 p = tile->Centre();
            // From a tile's centre, half a pitch reaches its edge and one more pitch crosses the
            // lane, hence 1.5. With a pitch of 1, a centre at x = -4 needs a half width of at
            // least 5.5; abs covers both sides.
            EXPECT_LE(std::abs(p.x) + 1.5f * pitch, halfWidth + 1e-3f);
            EXPECT_LE(std::abs(p.y) + 1.5f * pitch, halfHeight + 1e-3f);
        }
    }
}

}  // namespace
}  // namespace scenes_test
