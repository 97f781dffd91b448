/*
 * Checks how loading the play scene turns the saved mode and progress into a running setup: which
 * mode object is on, which board it shows, and the level, stock and scores the controller starts
 * with. Options and stored values are set before LoadPlay, since that is when they are read; the
 * fresh-start test alone uses the scene as the fixture left it.
 */
#include <gtest/gtest.h>

#include "rules_fixture.h"

namespace rules_test {
namespace {

using ModesTest = RulesTest;

TEST_F(ModesTest, ChosenModeSwitchesOnItsOwnModeObjectOnly) {
    struct Case {
        int mode;
        int slot;
    };
    // Mode 3 has no object of its own and lands on Easy, as do the unknown values 42 and -1.
    const Case cases[] = {{0, kEasy},      {1, kMedium},    {2, kHard},
                          {3, kEasy},      {4, kExplosion}, {5, kTimeChallenge},
                          {6, kNoMistake}, {42, kEasy},     {-1, kEasy}};
    for (Case c : cases) {
        SCOPED_TRACE(c.mode);
        GlobalValue::Mode(static_cast<GameMode>(c.mode));
        LoadPlay();
        for (int slot = 0; slot < kModeCount; ++slot)
            EXPECT_EQ(scene.modeObjects[static_cast<size_t>(slot)]->activeSelf(), slot == c.slot)
                << slot;
        EXPECT_EQ(gm().GameMode, options.names[static_cast<size_t>(c.slot)]);
    }
}

TEST_F(ModesTest, ModeObjectHandsItsSettingsToTheController) {
    GlobalValue::Mode(GameMode::TimeChallenge);
    LoadPlay();
    EXPECT_EQ(gm().GameMode, "TimeChallenge");
    EXPECT_TRUE(gm().isTimeChallenge);
    EXPECT_EQ(gm().Message, "Message of the game mode");
    EXPECT_EQ(gm().TotalLevel, 10000);
}

TEST_F(ModesTest, FreshStartTakesTheModeObjectsStock) {
    EXPECT_EQ(gm().CurrentLevel, 1);
    EXPECT_EQ(gm().HintLeft, 9);
    EXPECT_EQ(gm().SwapLeft, 15);
    EXPECT_EQ(gm().Score, 0);
    EXPECT_EQ(gm().BestScore, 0);
    EXPECT_EQ(scene.BoardOn(kEasy), 1);
}

TEST_F(ModesTest, ResumedModeTakesTheStoredStockEvenWhenZero) {
    GlobalValue::Reach("Easy", 3);
    // A stored 0 is a real stock and not a missing one, so it must not be refilled with the mode
    // object's 9.
    GlobalValue::HINT("Easy", 0);
    GlobalValue::SWAP("Easy", 2);
    GlobalValue::CurrentScore("Easy", 40);
    GlobalValue::HighScore("Easy", 400);
    LoadPlay();
    EXPECT_EQ(gm().CurrentLevel, 3);
    EXPECT_EQ(gm().HintLeft, 0);
    EXPECT_EQ(gm().SwapLeft, 2);
    EXPECT_EQ(gm().Score, 40);
    EXPECT_EQ(gm().BestScore, 400);
}

TEST_F(ModesTest, BackAtLevelOneTheStoredStockIsIgnored) {
    GlobalValue::Reach("Easy", 1);
    // Level 1 counts as a fresh start, so the stored 2 and 0 give way to 9 and 15.
    GlobalValue::HINT("Easy", 2);
    GlobalValue::SWAP("Easy", 0);
    LoadPlay();
    EXPECT_EQ(gm().HintLeft, 9);
    EXPECT_EQ(gm().SwapLeft, 15);
}

TEST_F(ModesTest, LevelsMapOntoBoards) {
    struct Case {
        int level;
        int board;
        int played = 0;  // 0: the stored level; a stored level below 1 is refused for 1
    };
    // Levels 1 to 15 have a board each. Above that, boards 11 to 15 repeat by level % 5: 16 % 5 =
    // 1 gives 12, 19 % 5 = 4 gives 15 and 20 % 5 = 0 gives 11. Levels 0 and -4 are played as level
    // 1.
    const Case fifteen[] = {{1, 1},      {2, 2},    {15, 15},  {16, 12}, {17, 13},
                            {18, 14},    {19, 15},  {20, 11},  {21, 12}, {9999, 15},
                            {10000, 11}, {0, 1, 1}, {-4, 1, 1}};
    for (Case c : fifteen) {
        SCOPED_TRACE(c.level);
        GlobalValue::Reach("Easy", c.level);
        LoadPlay();
        EXPECT_EQ(gm().CurrentLevel, c.played ? c.played : c.level);
        EXPECT_EQ(scene.BoardOn(kEasy), c.board);
    }

    options.boards = 10;
    // With fewer boards the choice is held at the last one: level 16 would map to board 12 and
    // gets 10.
    const Case ten[] = {{9, 9}, {10, 10}, {14, 10}, {16, 10}, {20, 10}};
    for (Case c : ten) {
        SCOPED_TRACE(c.level);
        GlobalValue::Reach("Easy", c.level);
        LoadPlay();
        EXPECT_EQ(scene.BoardOn(kEasy), c.board);
    }
}

TEST_F(ModesTest, OnlyTheChosenModesBoardIsSwitchedOn) {
    GlobalValue::Mode(GameMode::Explosion);
    GlobalValue::Reach("Explosion", 4);
    LoadPlay();
    // BoardOn gives 0 for a mode without a board switched on, so the other slots must all read 0.
    for (int slot = 0; slot < kModeCount; ++slot)
        EXPECT_EQ(scene.BoardOn(slot), slot == kExplosion ? 4 : 0) << slot;
}

TEST_F(ModesTest, TwoModeObjectsWithOneNameShareTheirProgress) {
    // Progress is stored under the mode object's name and not its slot, so the medium object, now
    // named Easy, picks up level 6.
    options.names[kMedium] = "Easy";
    GlobalValue::Reach("Easy", 6);
    GlobalValue::Mode(GameMode::ClassicMedium);
    LoadPlay();
    EXPECT_EQ(gm().CurrentLevel, 6);
}

}  // namespace
}  // namespace rules_test
