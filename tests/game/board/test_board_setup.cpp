/*
 * Takes a newly built board through its opening stages and checks what each one leaves behind.
 * Building a BoardWorld already creates the grid and its tiles; the first frame deals the
 * pictures; the tiles then show up in pairs, and about one second in, the layout is switched off
 * and the cells are measured. Every test builds its own BoardWorld and moves time on by hand with
 * Frames, Seconds or engine.Step, so an assertion is tied to the moment at which it stands. Two
 * parameterised suites run the size and deck checks over tables of expected values.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "board_fixture.h"
#include "game/scenes/level_data.h"

namespace board_test {
namespace {

// One expected grid: cell is the side of a square cell in layout units, and tiles divided by
// columns gives the rows, as in 84 / 12 = 7 for Small.
struct SizeCase {
    std::string name;
    MatrixSize size;
    int screenWidth;
    float cell;
    int tiles;
    int columns;
};

class BoardSize : public testing::TestWithParam<SizeCase> {};

TEST_P(BoardSize, GridTakesThePresetOrCustomCell) {
    const SizeCase& sc = GetParam();
    // The same custom cell of 35 goes into every case, so a preset that took it by mistake would
    // show 35 instead of its own 101, 89 or 79.
    BoardWorld w(BoardSetup{.matrixSize = sc.size, .cell = 35, .screenWidth = sc.screenWidth});
    HandleGameplay& b = *w.board;
    EXPECT_FLOAT_EQ(b.gridLayout->cellSize.x, sc.cell);
    EXPECT_FLOAT_EQ(b.gridLayout->cellSize.y, sc.cell);
    EXPECT_EQ(b.gridLayout->constraintCount, sc.columns);
    ASSERT_EQ(static_cast<int>(b.onetItems.size()), sc.tiles);
    // Each tile's collider covers its cell.
    auto* box = b.onetItems[0]->gameObject().GetComponent<BoxCollider2D>();
    EXPECT_FLOAT_EQ(box->size.x, sc.cell);
    EXPECT_EQ(b.onetItems[0]->transform().localScale(), Vec3::One());

    // The layout places the tiles row by row from the top-left cell.
    w.Frames(1);
    Vec2 first = b.onetItems[0]->Centre(), second = b.onetItems[1]->Centre();
    Vec2 below = b.onetItems[static_cast<size_t>(sc.columns)]->Centre();
    EXPECT_LT(first.x, second.x);
    EXPECT_EQ(first.y, second.y);
    EXPECT_EQ(first.x, below.x);
    // World y falls from row to row, and 100 layout units make one world unit: a cell of 101 puts
    // the second row 1.01 lower.
    EXPECT_NEAR(first.y - below.y, sc.cell / 100, 1e-5);
}

// Screen width changes the cell for Custom but not for Large: at 2268 the custom cell shrinks to
// 35 * 0.95 = 33.25, while at 2160 it is still 35, which pins the limit itself to the unshrunk
// side.
INSTANTIATE_TEST_SUITE_P(
    Presets, BoardSize,
    testing::Values(SizeCase{"Small", MatrixSize::Small, 1920, 101, 84, 12},
                    SizeCase{"Medium", MatrixSize::Medium, 1920, 89, 112, 14},
                    SizeCase{"Large", MatrixSize::Large, 1920, 79, 144, 16},
                    SizeCase{"LargeOnAWideScreen", MatrixSize::Large, 2268, 79, 144, 16},
                    SizeCase{"Custom", MatrixSize::Custom, 1920, 35, 84, 12},
                    SizeCase{"CustomOnAWideScreen", MatrixSize::Custom, 2268, 35 * 0.95f, 84, 12},
                    SizeCase{"CustomAtExactlyTwoToOne", MatrixSize::Custom, 2160, 35, 84, 12}),
    [](const testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

// The level data reads a board's size from the same table the board builds its grid from.
TEST(BoardSize, LevelDataReadsEverySizeAsTheBoardBuildsIt) {
    for (const MatrixSizeInfo& info : kMatrixSizes) {
        SCOPED_TRACE(std::string(info.name));
        EXPECT_EQ(MatrixSizeByName(info.name), info.size);
        // Both sides get the same 4 rows, 6 columns and cell of 50, so they have to agree on when
        // these values count and when the size's own table entry replaces them.
        BoardData data{.matrixSize = info.size, .rowItems = 4, .columnItem = 6, .sizeOfItem = 50};
        BoardWorld w(BoardSetup{.matrixSize = info.size, .rows = 4, .cols = 6, .cell = 50});
        HandleGameplay& b = *w.board;
        EXPECT_EQ(static_cast<int>(b.onetItems.size()), data.TileCount());
        EXPECT_EQ(b.gridLayout->constraintCount, data.Columns());
        EXPECT_EQ(data.TileCount(), data.Columns() * data.Rows());
        EXPECT_FLOAT_EQ(b.gridLayout->cellSize.x, data.CellSize());
    }
}

struct DeckCase {
    GameMode mode;
    int locked;
    bool markers;
};

class BoardDeck : public testing::TestWithParam<DeckCase> {};

TEST_P(BoardDeck, CompositionFollowsTheMode) {
    const DeckCase& dc = GetParam();
    BoardWorld w(BoardSetup{.matrixSize = MatrixSize::Small, .mode = dc.mode});
    const LogCapture& log = w.log;
    w.Frames(1);  // first frame: deck and deal
    const HandleGameplay& b = *w.board;
    EXPECT_EQ(b.undealtRecords(), 0u);
    EXPECT_TRUE(log.Contains(ToString(dc.mode)));
    EXPECT_TRUE(log.Contains("mixedListOnet size: 84onetItem size: 84"));
    EXPECT_EQ(log.Contains("XXXX84"), dc.mode == GameMode::Explosion);

    std::map<int, int> unlocked;
    std::map<int, Sprite> pictureOf;
    int locked = 0, markers = 0;
    for (const OnetItem* t : b.onetItems) {
        if (t->isLocked())
            ++locked;
        else
            ++unlocked[t->ID];
        if (t->isExplosion()) ++markers;
        // try_emplace leaves an existing entry alone, so the first tile of an ID sets the picture
        // that all later tiles of that ID are compared with.
        auto [it, added] = pictureOf.try_emplace(t->ID, t->spriteX);
        EXPECT_EQ(it->second, t->spriteX) << "one picture per ID";
        EXPECT_EQ(t->itemImage->sprite, t->spriteX);
    }
    // In Explosion mode two of the 84 tiles are locked, which leaves 82 unlocked ones, or 41
    // pairs.
    EXPECT_EQ(locked, dc.locked);
    // Locked tiles come on top of the pairs: the unlocked tiles of every ID pair up.
    for (auto [id, n] : unlocked)
        EXPECT_EQ(n % 2, 0) << "ID " << id;
    EXPECT_EQ(pictureOf.size(), 30u);  // maxTypeOfItems pictures, each dealt
    // With 30 distinct integer keys, a lowest of 0 and a highest of 29 mean that the IDs run
    // without a gap.
    EXPECT_EQ(pictureOf.begin()->first, 0);
    EXPECT_EQ(pictureOf.rbegin()->first, 29);
    // The number of markers may vary from deal to deal, so the test accepts a range rather than
    // one value.
    if (dc.markers) {
        EXPECT_GE(markers, 1);
        EXPECT_LE(markers, 2);
    } else {
        EXPECT_EQ(markers, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, BoardDeck,
                         testing::Values(DeckCase{GameMode::ClassicEasy, 0, false},
                                         DeckCase{GameMode::ClassicHard, 0, false},
                                         DeckCase{GameMode::NoMistake, 0, false},
                                         DeckCase{GameMode::Explosion, 2, true},
                                         DeckCase{GameMode::TimeChallenge, 0, true}));

TEST(BoardDeck, FewerPicturesThanTheMostAllowedAreAllUsed) {
    // Five pictures have to fill 84 tiles, so they repeat over 42 pairs; the count per ID must
    // stay even or a tile would be left without a partner.
    BoardWorld w(BoardSetup{.matrixSize = MatrixSize::Small, .pictures = 5});
    w.Frames(1);
    std::map<int, int> count;
    for (const OnetItem* t : w.board->onetItems)
        ++count[t->ID];
    EXPECT_EQ(count.size(), 5u);
    for (auto [id, n] : count)
        EXPECT_EQ(n % 2, 0);
}

TEST(BoardShowUp, PairsFromBothEndsOnePerFrameThenTheStartPanelOnce) {
    BoardWorld w(BoardSetup{.matrixSize = MatrixSize::Small});
    HandleGameplay& b = *w.board;
    // Counts the tiles whose animator has left the "hidden" state, whichever state it is in now.
    auto shown = [&] {
        int n = 0;
        for (const OnetItem* t : b.onetItems)
            if (t->anim()->currentState() != "hidden") ++n;
        return n;
    };
    EXPECT_FALSE(w.startPanel->activeSelf());
    w.engine.Step(0.2);  // longer than the delay: still one pair
    EXPECT_EQ(shown(), 2);
    EXPECT_NE(b.onetItems.front()->anim()->currentState(), "hidden");
    EXPECT_NE(b.onetItems.back()->anim()->currentState(), "hidden");
    // Runs steps 2 to 41. Together with the first one that makes 41 pairs, or 82 tiles, so the
    // board stops one step short of the end.
    for (int step = 2; step < 42; ++step)
        w.engine.Step(0.2);
    EXPECT_EQ(shown(), 82);
    EXPECT_EQ(b.reports().finishInit, 0);
    EXPECT_TRUE(b.isShowingUp());
    // The 42nd step shows the last pair, and the same frame reports the end and opens the start
    // panel.
    w.engine.Step(0.2);
    EXPECT_EQ(shown(), 84);
    EXPECT_EQ(b.reports().finishInit, 1);
    EXPECT_FALSE(b.isShowingUp());
    EXPECT_TRUE(w.startPanel->activeSelf());
    w.Seconds(3);
    EXPECT_EQ(b.reports().finishInit, 1);
    EXPECT_EQ(b.showUpStep(), 42);
}

TEST(BoardShowUp, WaitsTheDelayBetweenSteps) {
    // A delay of 0.25 falls between frames of 0.1: the first step comes at 0.3, and at 0.4 the
    // next delay has not yet run out.
    BoardWorld w(BoardSetup{.matrixSize = MatrixSize::Small, .showUpDelay = 0.25f});
    w.engine.Step(0.1);
    w.engine.Step(0.1);
    EXPECT_EQ(w.board->showUpStep(), 0);
    w.engine.Step(0.1);
    EXPECT_EQ(w.board->showUpStep(), 1);
    w.engine.Step(0.1);
    EXPECT_EQ(w.board->showUpStep(), 1);
}

TEST(BoardSettle, OneSecondAfterTheFirstFrameTheBoardMeasuresFreezesAndMarksItsCells) {
    BoardWorld w(BoardSetup{.matrixSize = MatrixSize::Small});
    const LogCapture& log = w.log;
    HandleGameplay& b = *w.board;
    // Stops short of the one-second mark, to show that nothing is measured early; the next 0.5
    // takes the clock to 1.3, past it.
    w.Seconds(0.8);
    EXPECT_TRUE(b.gridLayout->enabled());
    EXPECT_EQ(b.distance2items, 0);
    EXPECT_EQ(b.placeholderHolder()->transform().ChildCount(), 0);
    w.Seconds(0.5);
    EXPECT_FALSE(b.gridLayout->enabled());
    // Neighbouring centres are one Small cell apart, 101 / 100 = 1.01 in world units.
    EXPECT_NEAR(b.distance2items, 1.01f, 1e-5);
    EXPECT_EQ(b.minPoint, b.onetItems.front()->Centre());
    EXPECT_EQ(b.maxPoint, b.onetItems.back()->Centre());
    EXPECT_TRUE(log.Contains(b.onetItems.front()->gameObject().name));

    Transform& holder = b.placeholderHolder()->transform();
    ASSERT_EQ(holder.ChildCount(), 84);
    EXPECT_EQ(b.gameObject().transform().GetChild(0).gameObject().name, "emptyHolder");
    // Marks are stored in tile order, so mark k must lie on tile k. They carry no collider, unlike
    // the tiles whose cells they mark.
    for (int k = 0; k < holder.ChildCount(); ++k) {
        GameObject& mark = holder.GetChild(k).gameObject();
        EXPECT_FALSE(mark.GetComponentInChildren<BoxCollider2D>());
        Vec2 at = mark.transform().position().xy();
        Vec2 tile = b.onetItems[static_cast<size_t>(k)]->Centre();
        EXPECT_NEAR(at.x, tile.x, 1e-5);
        EXPECT_NEAR(at.y, tile.y, 1e-5);
    }

    // Frozen: taking a tile off moves no other.
    Vec2 last = b.onetItems.back()->Centre();
    OnetItem* first = b.onetItems.front();
    first->gameObject().SetActive(false);
    w.Frames(2);
    EXPECT_EQ(b.onetItems.back()->Centre(), last);
}

TEST(BoardSettle, ADealWithoutAMoveIsReshuffled) {
    BoardWorld w(BoardSetup{.rows = 2, .cols = 2, .cell = 100, .pictures = 2, .maxTypeOfItems = 2});
    // The deal happens in this frame. The tiles must be overwritten after it, or the deal would
    // replace the hand-made layout, and before the settle, which looks for a move.
    w.Frames(1);
    auto& tiles = w.board->onetItems;
    ASSERT_EQ(tiles.size(), 4u);
    // A B / B A: each picture's tiles sit on a diagonal, which no path of three segments joins.
    const Sprite a = sprites::Picture(0), b = sprites::Picture(1);
    tiles[0]->Init(a, 0, false, false);
    tiles[1]->Init(b, 1, false, false);
    tiles[2]->Init(b, 1, false, false);
    tiles[3]->Init(a, 0, false, false);
    w.Seconds(1.3);
    EXPECT_TRUE(w.board->FindLinkablePair());
    // A reshuffle may move pictures around but must keep the deck: two tiles of ID 0 before, two
    // after.
    int zeros = 0;
    for (const OnetItem* t : tiles)
        zeros += t->ID == 0 ? 1 : 0;
    EXPECT_EQ(zeros, 2);
}

}  // namespace
}  // namespace board_test
