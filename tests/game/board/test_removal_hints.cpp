/*
 * Checks what the board does once a pair is gone, and how it hints and reshuffles. A test lays out
 * a small board from rows of letters, taps a pair or calls CheckHint or Swap itself, lets game
 * time run with Seconds, then reads the hint marks, report counters, score and state. Equal
 * letters share a picture, a lower-case letter is a locked tile and a dot an empty cell. Two
 * delays shape the waits: about ten seconds from a removal to the automatic hint, and about one
 * second from a link to the dead-board check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "board_fixture.h"
#include "game/rules/global_value.h"

namespace board_test {
namespace {

// The layout holds four neighbouring pairs, so after one or two removals there is still a pair for
// the automatic hint to mark.
class BoardAutoHint : public testing::Test {
protected:
    BoardAutoHint() { fx.gm->State = GameState::Playing; }
    bool Hinted() const { return fx.board->hint1 && fx.board->hint2; }
    LayoutBoard fx{{"AABB", "CCDD"}};
};

// The waits bracket the delay: no hint 9.5 seconds after the removal, a hint by 10.5. The count is
// armed by a removal and spent by its hint, so 30 idle seconds bring nothing until the next pair
// goes.
TEST_F(BoardAutoHint, NoneBeforeTheFirstRemovalThenOnePerRemoval) {
    fx.Seconds(30);
    EXPECT_FALSE(Hinted());
    fx.TapPair(0, 0, 0, 1);
    fx.Seconds(9.5);
    EXPECT_FALSE(Hinted());
    fx.Seconds(1);
    EXPECT_TRUE(Hinted());
    // Emptying both references by hand means that a pair seen later can only come from a new hint.
    fx.board->hint1 = nullptr;
    fx.board->hint2 = nullptr;
    fx.Seconds(30);
    EXPECT_FALSE(Hinted());
    fx.TapPair(0, 2, 0, 3);
    fx.Seconds(10.5);
    EXPECT_TRUE(Hinted());
}

// Only playing time counts: 6 + 3.5 = 9.5 seconds is too early, and one more second is enough. Had
// the 20 paused seconds counted, the hint would already be there at the first check; had the pause
// reset the count, 4.5 seconds would not bring it at the second.
TEST_F(BoardAutoHint, PauseStopsTheCountWithoutResettingIt) {
    fx.TapPair(0, 0, 0, 1);
    fx.Seconds(6);
    fx.gm->State = GameState::Pause;
    fx.Seconds(20);
    fx.gm->State = GameState::Playing;
    fx.Seconds(3.5);
    EXPECT_FALSE(Hinted());
    fx.Seconds(1);
    EXPECT_TRUE(Hinted());
}

TEST(BoardAutoHintOff, RemovalsNeverArmItButTheButtonStillWorks) {
    LayoutBoard fx({"AABB", "CCDD"}, BoardSetup{.isAutoSearch = false});
    fx.gm->State = GameState::Playing;
    fx.TapPair(0, 0, 0, 1);
    fx.Seconds(20);
    EXPECT_FALSE(fx.board->hint1);
    fx.board->CheckHint();
    EXPECT_TRUE(fx.board->hint1 && fx.board->hint2);
}

TEST(BoardRemoval, OnlyTimeChallengeSetsTheClockBack) {
    for (GameMode mode : {GameMode::TimeChallenge, GameMode::ClassicEasy}) {
        LayoutBoard fx({"AABB"}, BoardSetup{.mode = mode});
        fx.gm->time = 50;
        fx.TapPair(0, 0, 0, 1);
        EXPECT_EQ(fx.gm->time, mode == GameMode::TimeChallenge ? 0 : 50) << ToString(mode);
    }
}

// The win is reported before the last tile is scored: only leaving the level stores a best
// score that the last tile completes.
TEST(BoardRemoval, ABestCompletedByTheLastTileIsStoredWhenThePlayerLeaves) {
    LayoutBoard fx({"AA"});
    // The best score of 8 lies between the 5 points held at the win and the final 10, so only the
    // last tile's points beat it.
    fx.gm->BestScore = 8;
    fx.TapPair(0, 0, 0, 1);
    ASSERT_EQ(fx.gm->State, GameState::GameSuccess);
    EXPECT_EQ(fx.gm->Score, 10);
    EXPECT_FALSE(fx.gm->isHighScore);  // at the win the score stood at 5
    EXPECT_FALSE(PlayerPrefs::HasKey("TestNHighScore"));
    fx.gm->Home();
    EXPECT_EQ(GlobalValue::HighScore("Test"), 10);
}

// The two seconds run past the delayed dead-board check, which must take an empty board neither
// for a second win nor for a board without links.
TEST(BoardRemoval, TheLastPairWinsOnceAndTheLaterCheckFindsNothingToReport) {
    LayoutBoard fx({"AA"});
    fx.TapPair(0, 0, 0, 1);
    EXPECT_TRUE(fx.board->onetItems.empty());
    EXPECT_EQ(fx.board->reports().success, 1);
    fx.Seconds(2);
    EXPECT_EQ(fx.board->reports().success, 1);
    EXPECT_EQ(fx.board->reports().cantLink, 0);
}

// The two C tiles share a picture but no path of three segments joins them once the pair in the
// top row is gone.
TEST(BoardDeadBoardCheck, ReportsOneSecondAfterTheLink) {
    LayoutBoard fx({"PPD", "ECF", "GHC"});
    fx.TapPair(0, 0, 0, 1);
    // 0.8 and then 1.2 seconds bracket the one-second delay; the three seconds after that show
    // that the check does not repeat.
    fx.Seconds(0.8);
    EXPECT_EQ(fx.board->reports().cantLink, 0);
    fx.Seconds(0.4);
    EXPECT_EQ(fx.board->reports().cantLink, 1);
    fx.Seconds(3);
    EXPECT_EQ(fx.board->reports().cantLink, 1);
}

// The links are 0.3 seconds apart, so both pairs are gone before the first check is due. Each
// check then finds the two C tiles out of reach of each other and reports, giving two reports
// rather than one merged report.
TEST(BoardDeadBoardCheck, EachLinkChecksForItself) {
    LayoutBoard fx({"AABBD", "ECFGH", "IJCKL"});
    fx.TapPair(0, 0, 0, 1);
    fx.Seconds(0.3);
    fx.TapPair(0, 2, 0, 3);
    fx.Seconds(1.5);
    EXPECT_EQ(fx.board->reports().cantLink, 2);
}

TEST(BoardDeadBoardCheck, ABoardNoReshuffleCanHelpIsLostAtOnceWithTheSwapsKept) {
    // After the link every tile shows a picture of its own.
    LayoutBoard fx({"AAC", "DEF"});
    fx.gm->State = GameState::Playing;
    fx.gm->SwapLeft = 3;
    fx.TapPair(0, 0, 0, 1);
    fx.Seconds(1.2);
    // The delayed check has run by now, but it reports the board as unwinnable instead of as one
    // that a swap could rescue.
    EXPECT_EQ(fx.board->reports().cantLink, 0);
    EXPECT_EQ(fx.board->reports().unwinnable, 1);
    EXPECT_EQ(fx.gm->State, GameState::GameOver);
    EXPECT_EQ(fx.gm->SwapLeft, 3);
}

TEST(BoardDeadBoardCheck, ABoardWithAMoveLeftIsNotReported) {
    LayoutBoard fx({"AABB"});
    fx.TapPair(0, 0, 0, 1);
    fx.Seconds(2);
    EXPECT_EQ(fx.board->reports().cantLink, 0);
}

TEST(BoardHint, TheSameBoardAlwaysHintsTheSamePair) {
    LayoutBoard fx({"AB.C", "D.BA", "CD.."});
    fx.board->CheckHint();
    ASSERT_TRUE(fx.board->hint1);
    OnetItem* h1 = fx.board->hint1.Get();
    OnetItem* h2 = fx.board->hint2.Get();
    fx.board->CheckHint();
    EXPECT_EQ(fx.board->hint1.Get(), h1);
    EXPECT_EQ(fx.board->hint2.Get(), h2);
    // The query for the autoplayer names the same pair, and marks nothing.
    fx.board->hint1 = nullptr;
    fx.board->hint2 = nullptr;
    auto pair = fx.board->FindLinkablePair();
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->first, h1);
    EXPECT_EQ(pair->second, h2);
    EXPECT_FALSE(fx.board->hint1);
    // Tapping the pair links it.
    fx.Frames(1);
    ClickUi(fx.engine, pair->first->Centre());
    ClickUi(fx.engine, pair->second->Centre());
    // Eight tiles less the linked pair.
    EXPECT_EQ(fx.board->onetItems.size(), 6u);
}

// On a full 2 x 2 board equal pictures sit diagonally, and going round the outside takes four
// segments, one too many. The hint then reshuffles without using up a swap.
TEST(BoardHint, ADeadBoardIsReshuffledForFree) {
    LayoutBoard fx({"AB", "BA"});
    const LogCapture& log = fx.log;
    BoardSounds sounds(fx);
    fx.gm->SwapLeft = 2;
    ASSERT_FALSE(fx.board->FindLinkablePair());
    fx.board->CheckHint();
    EXPECT_TRUE(log.Contains("No Item Available, Swap for free"));
    EXPECT_TRUE(fx.board->FindLinkablePair());
    EXPECT_EQ(fx.gm->SwapLeft, 2);
    EXPECT_EQ(sounds.All(), std::vector<std::string>{"swap"});
}

// A hint first puts every tile back to its plain look, then marks both tiles of the pair.
TEST(BoardHint, MarksBothTilesOfThePairAfterPuttingEveryTileBack) {
    LayoutBoard fx({"AAB", "CDB"});
    OnetItem* earlier[] = {fx.At(0, 2), fx.At(1, 2)};  // what an earlier hint marked
    // The B pair can be linked too, so its old marks would look plausible if they were left on.
    for (OnetItem* t : earlier)
        t->SetHint();
    fx.Frames(1);
    ASSERT_EQ(earlier[0]->anim()->currentState(), "hint");
    fx.board->CheckHint();
    // Both the A and the B pair link; the A pair is chosen because the search meets tile (0,0)
    // first.
    EXPECT_EQ(fx.board->hint1.Get(), fx.At(0, 0));
    EXPECT_EQ(fx.board->hint2.Get(), fx.At(0, 1));
    fx.Frames(1);
    EXPECT_EQ(fx.At(0, 0)->anim()->currentState(), "hint");
    EXPECT_EQ(fx.At(0, 1)->anim()->currentState(), "hint");
    for (OnetItem* t : {earlier[0], earlier[1], fx.At(1, 0), fx.At(1, 1)})
        EXPECT_EQ(t->anim()->currentState(), "idle") << t->gameObject().name;
}

using Bundle = std::tuple<int, std::string, bool, bool>;

// Sorting drops the order of the tiles but keeps duplicates, so two results are equal exactly when
// the same combinations of picture, lock and explosion marker are on the board, whichever tiles
// carry them.
std::vector<Bundle> Bundles(const HandleGameplay& b) {
    std::vector<Bundle> out;
    for (const OnetItem* t : b.onetItems)
        out.emplace_back(t->ID, t->spriteX.name, t->isLocked(), t->isExplosion());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(BoardSwap, KeepsEveryBundleAndEveryTilePlaceAndPutsThePickDown) {
    LayoutBoard fx({"AaBb", "CDCD", "EFEF"});
    // Marking one C and one F makes them differ from their twins, so a swap that moved pictures
    // without their markers could change the sorted list.
    fx.MarkExplosion(1, 0);
    fx.MarkExplosion(2, 1);
    auto before = Bundles(*fx.board);
    std::vector<Vec2> places;
    for (const OnetItem* t : fx.board->onetItems)
        places.push_back(t->Centre());
    fx.Tap(0, 0);
    OnetItem* picked = fx.board->startItem.Get();
    ASSERT_TRUE(picked);
    fx.board->Swap();
    EXPECT_EQ(Bundles(*fx.board), before);
    // Comparing by index also requires that the swap leaves the order of onetItems alone: the
    // contents move between tiles, the tiles stay put.
    for (size_t k = 0; k < places.size(); ++k)
        EXPECT_EQ(fx.board->onetItems[k]->Centre(), places[k]);
    EXPECT_FALSE(fx.board->startItem);
    EXPECT_EQ(picked->imageBox->sprite, picked->normalSprite);
    EXPECT_FALSE(picked->pickedEffect->activeSelf());
    EXPECT_TRUE(fx.board->FindLinkablePair());
    fx.Frames(1);
    EXPECT_EQ(fx.board->onetItems[0]->anim()->currentState(), "swap");
}

TEST(BoardSwap, StopsWhenNoTwoTilesShareAPicture) {
    for (auto layout : {std::vector<std::string>{"ABCD"}, std::vector<std::string>{"...."}}) {
        LayoutBoard fx(layout);
        const LogCapture& log = fx.log;
        // On the empty layout At gives null, so only the ABCD board really starts with a pick that
        // Swap has to clear.
        fx.board->startItem = fx.At(0, 0);
        fx.board->Swap();
        EXPECT_TRUE(
            log.Contains("Swap: no two tiles on the board share a picture; nothing to link"));
        EXPECT_FALSE(fx.board->startItem);
    }
}

TEST(BoardSwap, GivesUpOnPicturesThatNeverLink) {
    // Two tiles of one picture in far corners of a 40 x 24 board: no reshuffle can link them.
    std::vector<std::string> layout(24, std::string(40, '.'));
    // The tiles are 21 rows and 35 columns apart. A path of three segments has at most two in one
    // direction, so a single leg must cover all 21 rows or all 35 columns, and both exceed the
    // 20-cell reach. Swapping the contents of two tiles with the same picture changes nothing, so
    // the loop needs its limit to end.
    layout[2][2] = 'A';
    layout[23][37] = 'A';
    LayoutBoard fx(layout, BoardSetup{.cell = 20});
    const LogCapture& log = fx.log;
    BoardSounds sounds(fx);
    fx.board->Swap();
    EXPECT_TRUE(log.Contains("Swap: no link after 1000 reshuffles; giving up"));
    EXPECT_FALSE(fx.board->startItem);
    EXPECT_EQ(sounds.All(), std::vector<std::string>{"swap"});  // once, however many passes
}

}  // namespace
}  // namespace board_test
