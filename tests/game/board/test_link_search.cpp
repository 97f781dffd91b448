#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board_fixture.h"

namespace board_test {
namespace {

// Test data from its own generator, apart from the one the board deals with.
engine::RandomSource& Rng() {
    static engine::RandomSource rng;
    return rng;
}

struct Cell {
    int r, c;
};

void ExpectPath(const LayoutBoard& fx, const std::vector<Cell>& cells) {
    const auto& points = fx.board->Points;
    ASSERT_EQ(points.size(), cells.size());
    const float tol = fx.board->distance2items * 1e-3f;
    for (size_t k = 0; k < cells.size(); ++k) {
        Vec2 want = fx.CellCentre(cells[k].r, cells[k].c);
        EXPECT_NEAR(points[k].x, want.x, tol) << "point " << k;
        EXPECT_NEAR(points[k].y, want.y, tol) << "point " << k;
    }
}

// Pick mode: the first tap is the start tile S, the second T; the path runs from T to S.
struct LinkCase {
    std::string name;
    std::vector<std::string> layout;
    Cell first, second;
    int numberLine;
    std::vector<Cell> path;  // T, corners, S
};

class BoardPickLink : public testing::TestWithParam<LinkCase> {};

TEST_P(BoardPickLink, FindsThisPath) {
    const LinkCase& lc = GetParam();
    LayoutBoard fx(lc.layout);
    fx.gm->Combo = 2;
    fx.gm->Score = 0;
    fx.TapPair(lc.first.r, lc.first.c, lc.second.r, lc.second.c);
    EXPECT_EQ(fx.board->numberLine, lc.numberLine);
    ExpectPath(fx, lc.path);
    EXPECT_FALSE(fx.At(lc.first.r, lc.first.c));
    EXPECT_FALSE(fx.At(lc.second.r, lc.second.c));
    EXPECT_FALSE(fx.board->startItem);
    // Both tiles are scored with the combo from before the link: 2 x 5 + 5 each.
    EXPECT_EQ(fx.gm->Score, 30);
    EXPECT_EQ(fx.gm->Combo, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, BoardPickLink,
    testing::Values(
        LinkCase{"Neighbours", {"AA"}, {0, 0}, {0, 1}, 1, {{0, 1}, {0, 0}}},
        LinkCase{"AcrossEmptyCells", {"A..A"}, {0, 3}, {0, 0}, 1, {{0, 0}, {0, 3}}},
        LinkCase{"DownAColumn", {"A", ".", "A"}, {0, 0}, {2, 0}, 1, {{2, 0}, {0, 0}}},
        // Right and above: the horizontal way towards S is tried before the vertical one.
        LinkCase{"RightAndAboveGoesRightFirst",
                 {".A", "A."},
                 {0, 1},
                 {1, 0},
                 2,
                 {{1, 0}, {1, 1}, {0, 1}}},
        // Left and below: left first, then down.
        LinkCase{
            "LeftAndBelowGoesLeftFirst", {".A", "A."}, {1, 0}, {0, 1}, 2, {{0, 1}, {0, 0}, {1, 0}}},
        // The nearest first corner is tried through to its three-segment links before the next
        // corner's two-segment link.
        LinkCase{"NearestCornerFirstEvenIfLonger",
                 {"..A", "A.."},
                 {0, 2},
                 {1, 0},
                 3,
                 {{1, 0}, {1, 1}, {0, 1}, {0, 2}}},
        // Left is blocked, so the first segment goes up and turns at the nearest corner.
        LinkCase{"LShape", {"A.", "BA"}, {0, 0}, {1, 1}, 2, {{1, 1}, {0, 1}, {0, 0}}},
        LinkCase{
            "ZInside", {"A.B", "C.D", "E.A"}, {0, 0}, {2, 2}, 3, {{2, 2}, {2, 1}, {0, 1}, {0, 0}}},
        LinkCase{"UThroughTopLane", {"ABA"}, {0, 0}, {0, 2}, 3, {{0, 2}, {-1, 2}, {-1, 0}, {0, 0}}},
        LinkCase{"UThroughBottomLane",
                 {"CDE", "ABA"},
                 {1, 0},
                 {1, 2},
                 3,
                 {{1, 2}, {2, 2}, {2, 0}, {1, 0}}},
        LinkCase{"UThroughSideLane",
                 {"A", "B", "A"},
                 {0, 0},
                 {2, 0},
                 3,
                 {{2, 0}, {2, 1}, {0, 1}, {0, 0}}},
        // A tile of the same picture in the way blocks the straight link; the lane is used.
        LinkCase{"SamePictureBlocksInPickMode",
                 {"AAA"},
                 {0, 0},
                 {0, 2},
                 3,
                 {{0, 2}, {-1, 2}, {-1, 0}, {0, 0}}}),
    [](const testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

// Pairs that no path of at most three segments joins: a wrong pair, nothing removed.
struct RefusedCase {
    std::string name;
    std::vector<std::string> layout;
    Cell first, second;
};

class BoardPickRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(BoardPickRefused, IsAWrongPair) {
    const RefusedCase& rc = GetParam();
    LayoutBoard fx(rc.layout);
    fx.gm->Combo = 4;
    size_t before = fx.board->onetItems.size();
    fx.TapPair(rc.first.r, rc.first.c, rc.second.r, rc.second.c);
    EXPECT_EQ(fx.board->onetItems.size(), before);
    EXPECT_EQ(fx.gm->Combo, 0);
    EXPECT_FALSE(fx.board->startItem);
    for (Cell cell : {rc.first, rc.second}) {
        OnetItem* t = fx.At(cell.r, cell.c);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->imageBox->sprite, t->normalSprite);
        EXPECT_FALSE(t->pickedEffect->activeSelf());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, BoardPickRefused,
    testing::Values(
        // Every way out of both tiles is shut.
        RefusedCase{"Walled", {"BCDEF", "GAHAI", "JKLMN"}, {1, 1}, {1, 3}},
        RefusedCase{"SamePictureBetween", {"BCDEF", "GAAAH", "IJKLM"}, {1, 1}, {1, 3}},
        // Four segments would be needed: out on the left, round the bottom, up the right.
        RefusedCase{"FourSegments", {"ABC", "DEF", "GHA"}, {0, 0}, {2, 2}}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST(BoardHintSearch, MeetingASamePictureTileIsASuccess) {
    LayoutBoard fx({"BCDEF", "GAAAH", "IJKLM"});
    OnetItem* right = fx.At(1, 3);
    EXPECT_TRUE(right->CheckHint(false));
    EXPECT_EQ(right->lastPartner(), fx.At(1, 2));
}

TEST(BoardHintSearch, TriesRightThenLeftThenUpThenDown) {
    LayoutBoard fx({"BCDEF",  //
                    "A.A.A",  //
                    "GH.IJ",  //
                    "KLAOM"});
    EXPECT_TRUE(fx.At(1, 2)->CheckHint(false));
    EXPECT_EQ(fx.At(1, 2)->lastPartner(), fx.At(1, 4));
    fx.Apply({"BCDEF", "A.A..", "GH.IJ", "KLAOM"});
    EXPECT_TRUE(fx.At(1, 2)->CheckHint(false));
    EXPECT_EQ(fx.At(1, 2)->lastPartner(), fx.At(1, 0));
    fx.Apply({"BCDEF", "N.A..", "GH.IJ", "KLAOM"});
    EXPECT_TRUE(fx.At(1, 2)->CheckHint(false));
    EXPECT_EQ(fx.At(1, 2)->lastPartner(), fx.At(3, 2));
}

// In hint mode a horizontal first segment turns up before down, a vertical one right before
// left: the partner met first is the one marked.
TEST(BoardHintSearch, TurnsUpBeforeDownAndRightBeforeLeft) {
    struct Case {
        std::vector<std::string> layout;
        Cell from, partner;
    };
    const Case cases[] = {
        {{"DAE",  //
          "A.B",  //
          "FAG"},
         {1, 0},
         {0, 1}},
        {{"DBE",  //
          "A.A",  //
          "FAG"},
         {2, 1},
         {1, 2}},
    };
    for (const Case& c : cases) {
        LayoutBoard fx(c.layout);
        OnetItem* t = fx.At(c.from.r, c.from.c);
        ASSERT_TRUE(t->CheckHint(true));
        EXPECT_EQ(fx.board->hint1.Get(), t);
        EXPECT_EQ(fx.board->hint2.Get(), fx.At(c.partner.r, c.partner.c)) << c.layout[0];
    }
}

TEST(BoardHintSearch, TurnsBeyondAnEarlierCornerThatLeadsNowhere) {
    // From T the first segment runs right over (2,2) and (2,3). At (2,2) the way up has room
    // (the pocket at (1,2)) but leads nowhere; at (2,3) the way down meets the partner.
    LayoutBoard fx({"BCDEFG",  //
                    "HI.JKL",  //
                    "NA..OP",  //
                    "QRS.UV",  //
                    "WXYAZM"});
    OnetItem* t = fx.At(2, 1);
    EXPECT_TRUE(t->CheckHint(false));
    EXPECT_EQ(t->lastPartner(), fx.At(4, 3));
    ASSERT_FALSE(t->searchTries().empty());
    EXPECT_EQ(t->searchTries().front(), (Vec2{1, 0}));

    fx.board->CheckHint();
    EXPECT_EQ(fx.board->hint1.Get(), t);
    EXPECT_EQ(fx.board->hint2.Get(), fx.At(4, 3));
}

TEST(BoardHintSearch, CheckWithoutSearchMarksNothing) {
    LayoutBoard fx({"AB", "BA"});
    fx.Frames(5);
    std::vector<std::string> states;
    for (OnetItem* t : fx.board->onetItems)
        states.push_back(t->anim()->currentState());
    for (OnetItem* t : fx.board->onetItems)
        t->CheckHint(false);
    EXPECT_FALSE(fx.board->hint1);
    EXPECT_FALSE(fx.board->hint2);
    fx.Frames(1);
    for (size_t k = 0; k < states.size(); ++k)
        EXPECT_EQ(fx.board->onetItems[k]->anim()->currentState(), states[k]);
}

TEST(BoardPickSearch, StraightAboveWithEveryCellTakenTriesUpRightLeftNeverDown) {
    LayoutBoard fx({"XYZ",  //
                    "WAV",  //
                    "UBT",  //
                    "RCQ",  //
                    "OAP"});
    const uint64_t casts = Physics2D::stats(fx.engine).casts;
    fx.TapPair(1, 1, 4, 1);
    OnetItem* second = fx.At(4, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->searchTries(), (std::vector<Vec2>{{0, 1}, {1, 0}, {-1, 0}}));
    // One ray each way, each stopped by the neighbour: nothing else was cast.
    EXPECT_EQ(Physics2D::stats(fx.engine).casts - casts, 3u);
    EXPECT_EQ(fx.board->onetItems.size(), 15u);
}

// With every way out of T shut, a pick-mode search tries all the first-segment directions that
// the place of S calls for, in their order.
TEST(BoardPickSearch, TriesTheFirstSegmentDirectionsInTheOrderOfWhereTheStartTileLies) {
    constexpr Vec2 R{1, 0}, L{-1, 0}, U{0, 1}, D{0, -1};
    struct Case {
        const char* where;
        Cell start;
        std::vector<Vec2> tries;
    };
    const Case cases[] = {
        {"right and above", {0, 4}, {R, U, L, D}}, {"right and below", {4, 4}, {R, D, L, U}},
        {"left and above", {0, 0}, {L, U, R, D}},  {"left and below", {4, 0}, {L, D, R, U}},
        {"straight above", {0, 2}, {U, R, L}},     {"straight below", {4, 2}, {D, R, L}},
        {"straight right", {2, 4}, {R, U, D}},     {"straight left", {2, 0}, {L, U, D}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> layout{".....", "..B..", ".BAB.", "..B..", "....."};
        layout[static_cast<size_t>(c.start.r)][static_cast<size_t>(c.start.c)] = 'A';
        LayoutBoard fx(layout);
        OnetItem* t = fx.At(2, 2);
        fx.TapPair(c.start.r, c.start.c, 2, 2);
        EXPECT_EQ(t->searchTries(), c.tries) << c.where;
        EXPECT_EQ(fx.board->onetItems.size(), 6u) << c.where;
    }
}

// A leg's room is capped at 20 cells, no fewer and no more: a path along the lane of a row of 21
// tiles is found, one along a row of 22 is not.
TEST(BoardPickSearch, ALaneLegReachesTwentyCellsAndNoFarther) {
    for (int cols : {21, 22}) {
        SCOPED_TRACE(cols);
        std::string row(static_cast<size_t>(cols), 'B');
        row.front() = row.back() = 'A';
        LayoutBoard fx({row});
        fx.TapPair(0, 0, 0, cols - 1);
        if (cols == 21) {
            EXPECT_EQ(fx.board->onetItems.size(), 19u);
            EXPECT_EQ(fx.board->numberLine, 3);
            ExpectPath(fx, {{0, 20}, {-1, 20}, {-1, 0}, {0, 0}});
        } else {
            EXPECT_EQ(fx.board->onetItems.size(), 22u);
            EXPECT_EQ(fx.gm->Combo, 0);
        }
    }
}

// The rays a hint search casts, counted by hand from the room counts: with the lane one cell
// wide there are exactly these, and none from farther out. On "AB", from A: right meets B (1
// ray); left enters the one lane cell, from which up and down each enter one more cell, with two
// rays from it (1 + 2 * (1 + 2) = 7); up enters one lane cell, from which right runs two cells to
// the lane's corner and left one, two rays from each (1 + (1 + 4) + (1 + 2) = 9); down the same.
TEST(BoardSearch, NeverLooksBeyondTheLaneAroundTheBoard) {
    LayoutBoard fx({"AB"});
    const uint64_t before = Physics2D::stats(fx.engine).casts;
    EXPECT_FALSE(fx.At(0, 0)->CheckHint(false));
    EXPECT_EQ(Physics2D::stats(fx.engine).casts - before, 1u + 7u + 9u + 9u);
}

TEST(BoardSearch, LegsLongerThanTwentyCellsAreNotFollowed) {
    // 40 x 24: an L whose legs are 35 and 21 cells long; the corner lies beyond the 20-cell
    // reach of the first segment, so the pair cannot be linked.
    {
        std::vector<std::string> layout(24, std::string(40, '.'));
        layout[2][2] = 'A';
        layout[23][37] = 'A';
        LayoutBoard fx(layout, BoardSetup{.cell = 20});
        EXPECT_FALSE(fx.At(23, 37)->CheckHint(false));
        EXPECT_FALSE(fx.At(2, 2)->CheckHint(false));
        EXPECT_FALSE(fx.board->FindLinkablePair());
    }
    // Within reach the same L is found.
    LayoutBoard near({"A.........", "..........", ".........A"});
    EXPECT_TRUE(near.At(2, 9)->CheckHint(false));
}

TEST(BoardLink, LockedAndUnlockedOpensTheLockAndRemovesTheOther) {
    LayoutBoard fx({"aA.A"});
    BoardSounds sounds(fx);
    fx.gm->Score = 0;
    fx.TapPair(0, 0, 0, 1);
    EXPECT_EQ(sounds.All(), (std::vector<std::string>{"pick", "correct", "unlock"}));
    EXPECT_EQ(fx.gm->Score, 5);  // only the removed tile scores
    OnetItem* opened = fx.At(0, 0);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->isLocked());
    EXPECT_FALSE(fx.At(0, 1));
    EXPECT_TRUE(fx.engine.Find("UnlockFX"));
    EXPECT_EQ(fx.board->onetItems.size(), 2u);
    EXPECT_EQ(fx.gm->Combo, 1);
    // Once open it links like any tile.
    fx.TapPair(0, 3, 0, 0);
    EXPECT_FALSE(fx.At(0, 0));
    EXPECT_TRUE(fx.board->onetItems.empty());
    EXPECT_EQ(fx.board->reports().success, 1);
}

TEST(BoardLink, TwoLockedTilesBothOpenAndStay) {
    LayoutBoard fx({"aa"});
    BoardSounds sounds(fx);
    fx.gm->Score = 0;
    fx.TapPair(0, 0, 0, 1);
    EXPECT_EQ(fx.gm->Score, 0);
    EXPECT_EQ(sounds.All(), (std::vector<std::string>{"pick", "correct", "unlock", "unlock"}));
    ASSERT_EQ(fx.board->onetItems.size(), 2u);
    EXPECT_FALSE(fx.At(0, 0)->isLocked());
    EXPECT_FALSE(fx.At(0, 1)->isLocked());
    EXPECT_EQ(fx.board->numberLine, 1);
    EXPECT_EQ(fx.gm->Combo, 1);
    EXPECT_FALSE(fx.board->startItem);
}

}  // namespace
}  // namespace board_test

namespace board_test {
namespace {

// What the searches of a board answer, and how many rays they cast.
struct Trace {
    std::vector<bool> found;
    std::vector<std::vector<Vec2>> tries;
    std::vector<OnetItem*> partners;
    uint64_t casts = 0, gridCasts = 0;
};

Trace HintEveryTile(LayoutBoard& fx) {
    Trace t;
    const Physics2DStats before = Physics2D::stats(fx.engine);
    for (OnetItem* tile : fx.board->onetItems) {
        t.found.push_back(tile->CheckHint(false));
        t.tries.push_back(tile->searchTries());
        t.partners.push_back(tile->lastPartner());
    }
    t.casts = Physics2D::stats(fx.engine).casts - before.casts;
    t.gridCasts = Physics2D::stats(fx.engine).gridCasts - before.gridCasts;
    return t;
}

// The bitsets must answer exactly as the general index: on random boards every search tries the
// same directions, meets the same partner and casts the same number of rays with them and
// without; and on a board every ray of a search is answered from them.
TEST(BoardSearch, AnswersFromTheBitsetsMatchTheIndex) {
    for (int seed = 0; seed < 12; ++seed) {
        Rng().InitState(static_cast<uint64_t>(100 + seed));
        const int rows = 3 + seed % 5, cols = 4 + (seed * 3) % 7;
        std::vector<std::string> layout(static_cast<size_t>(rows), std::string(cols, '.'));
        for (auto& row : layout)
            for (char& ch : row)
                if (Rng().Range(0, 100) < 55) ch = static_cast<char>('A' + Rng().Range(0, 6));
        LayoutBoard fx(layout);
        const Trace grid = HintEveryTile(fx);
        Physics2D::UseAxisGrid(fx.engine, false);
        const Trace index = HintEveryTile(fx);
        Physics2D::UseAxisGrid(fx.engine, true);
        EXPECT_EQ(grid.found, index.found) << "seed " << seed;
        EXPECT_EQ(grid.tries, index.tries) << "seed " << seed;
        EXPECT_EQ(grid.partners, index.partners) << "seed " << seed;
        EXPECT_EQ(grid.casts, index.casts) << "seed " << seed;
        EXPECT_EQ(grid.gridCasts, grid.casts) << "seed " << seed;
        EXPECT_EQ(index.gridCasts, 0u) << "seed " << seed;
    }
}

// Tiles standing in the lane around the board, and a tile one cell beyond it: the lattice grows
// with them and the answers stay those of the index.
TEST(BoardSearch, AnswersFromTheBitsetsMatchTheIndexWithTilesInTheLaneAndBeyond) {
    LayoutBoard fx({"A.B..", ".C..D", "B...C", "..D.A"});
    const float d = fx.board->distance2items;
    struct Move {
        int r, c;        // the tile moved
        float toR, toC;  // to this cell (lanes are -1 and rows/cols)
    };
    const std::vector<Move> moves = {{0, 0, -1, 1}, {1, 4, 2, 5}, {3, 2, 4, 2}, {2, 0, 1, -2}};
    for (const Move& m : moves) {
        OnetItem* t = fx.At(m.r, m.c);
        ASSERT_TRUE(t);
        const Vec2 to = fx.CellCentre(0, 0) + Vec2{m.toC * d, -m.toR * d};
        t->transform().SetPosition({to.x, to.y, t->transform().position().z});
    }
    const Trace grid = HintEveryTile(fx);
    Physics2D::UseAxisGrid(fx.engine, false);
    const Trace index = HintEveryTile(fx);
    Physics2D::UseAxisGrid(fx.engine, true);
    EXPECT_EQ(grid.found, index.found);
    EXPECT_EQ(grid.tries, index.tries);
    EXPECT_EQ(grid.partners, index.partners);
    EXPECT_EQ(grid.casts, index.casts);
    EXPECT_GT(grid.casts, 100u);
    EXPECT_EQ(grid.gridCasts, grid.casts);
}

}  // namespace
}  // namespace board_test
