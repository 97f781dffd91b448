// The board's link search against a small breadth-first model of the link rule, on random boards:
// at most three straight segments along rows and columns, through empty cells of the board or
// the one-cell lane around it; a segment that is not the last runs at most 20 cells unless a tile
// stands further along its line (the room count stops at the tile met, or at 20 in the open).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "board_fixture.h"

namespace board_test {
namespace {

// Test data from its own generator, apart from the one the board deals with.
engine::RandomSource& Rng() {
    static engine::RandomSource rng;
    return rng;
}

constexpr int kReach = 20;

struct Cell {
    int r = 0, c = 0;
    bool operator==(const Cell&) const = default;
};

struct Dir {
    int dr, dc;
};
constexpr Dir kDirs[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};

// The rule's parameters; the variants are near misses that the boards below must tell apart.
struct Rule {
    int reach = kReach;        // cells a segment runs into the open
    bool lane = true;          // the one-cell lane around the board
    bool tileLiftsCap = true;  // a tile further along the line lifts the cap
};

// The rule, on rows of text as LayoutBoard takes them ('.' empty, letters tiles).
class LinkModel {
public:
    explicit LinkModel(std::vector<std::string> rows, Rule rule = {})
        : grid_(std::move(rows)), rule_(rule) {}

    int rows() const { return static_cast<int>(grid_.size()); }
    int cols() const { return static_cast<int>(grid_[0].size()); }
    bool OnBoard(Cell p) const { return p.r >= 0 && p.r < rows() && p.c >= 0 && p.c < cols(); }
    bool InLane(Cell p) const {
        const int m = rule_.lane ? 1 : 0;
        return p.r >= -m && p.r < rows() + m && p.c >= -m && p.c < cols() + m;
    }
    bool IsTile(Cell p) const {
        return OnBoard(p) && grid_[static_cast<size_t>(p.r)][static_cast<size_t>(p.c)] != '.';
    }
    char At(Cell p) const { return grid_[static_cast<size_t>(p.r)][static_cast<size_t>(p.c)]; }
    void Clear(Cell p) { grid_[static_cast<size_t>(p.r)][static_cast<size_t>(p.c)] = '.'; }
    const std::vector<std::string>& grid() const { return grid_; }

    bool TileAhead(Cell p, Dir d) const {
        for (Cell q{p.r + d.dr, p.c + d.dc}; InLane(q); q = {q.r + d.dr, q.c + d.dc})
            if (IsTile(q)) return true;
        return false;
    }

    // Fewest segments (1 to 3) from `from` to a tile for which `target` holds, met as the first
    // tile along the last segment; 0 when there is no such path. Breadth-first by segments over
    // (corner cell, axis of arrival).
    int Segments(Cell from, const std::function<bool(Cell)>& target) const {
        const int w = cols() + 2, h = rows() + 2;
        std::vector<int> seen(static_cast<size_t>(w * h * 2), 0);
        struct Corner {
            Cell p;
            int axis;  // 0 arrived along a row, 1 along a column, -1 the start
        };
        std::vector<Corner> frontier{{from, -1}}, next;
        for (int seg = 1; seg <= 3; ++seg) {
            next.clear();
            for (const Corner& k : frontier)
                for (Dir d : kDirs) {
                    const int axis = d.dr == 0 ? 0 : 1;
                    if (axis == k.axis) continue;
                    const bool capped = !rule_.tileLiftsCap || !TileAhead(k.p, d);
                    int len = 0;
                    for (Cell q{k.p.r + d.dr, k.p.c + d.dc}; InLane(q);
                         q = {q.r + d.dr, q.c + d.dc}) {
                        ++len;
                        if (IsTile(q)) {
                            if (target(q)) return seg;
                            break;
                        }
                        if (capped && len > rule_.reach) break;
                        int& s = seen[static_cast<size_t>(((q.r + 1) * w + q.c + 1) * 2 + axis)];
                        if (!s) {
                            s = 1;
                            next.push_back({q, axis});
                        }
                    }
                }
            frontier.swap(next);
        }
        return 0;
    }

    // Whether `points` (start, corners, end) is a path the rule accepts from `from` to `to`.
    std::string CheckPath(const std::vector<Cell>& points, Cell from, Cell to) const {
        if (points.size() < 2 || points.size() > 4) return "wrong number of points";
        if (!(points.front() == from) || !(points.back() == to)) return "wrong ends";
        int lastAxis = -1;
        for (size_t k = 0; k + 1 < points.size(); ++k) {
            const Cell a = points[k], b = points[k + 1];
            if (a.r != b.r && a.c != b.c) return "segment " + std::to_string(k) + " is slanted";
            const int axis = a.r == b.r ? 0 : 1;
            if (axis == lastAxis) return "segment " + std::to_string(k) + " does not turn";
            lastAxis = axis;
            const Dir d{b.r > a.r ? 1 : b.r < a.r ? -1 : 0, b.c > a.c ? 1 : b.c < a.c ? -1 : 0};
            if (d.dr == 0 && d.dc == 0) return "segment " + std::to_string(k) + " is empty";
            const bool last = k + 2 == points.size();
            int len = 0;
            for (Cell q{a.r + d.dr, a.c + d.dc};; q = {q.r + d.dr, q.c + d.dc}) {
                ++len;
                if (q == b) break;
                if (!InLane(q) || IsTile(q)) return "segment " + std::to_string(k) + " blocked";
            }
            if (!last && (!InLane(b) || IsTile(b))) return "corner " + std::to_string(k);
            if (!last && len > rule_.reach && (!rule_.tileLiftsCap || !TileAhead(a, d)))
                return "segment too long";
        }
        return "";
    }

private:
    std::vector<std::string> grid_;
    Rule rule_;
};

struct Shape {
    int rows, cols;
};

// Sizes around the room cap: wider or taller than 21 cells, a segment into the open stops short
// of the lane.
constexpr Shape kShapes[] = {{3, 4},  {5, 8},  {7, 12}, {9, 16}, {2, 26},
                             {4, 24}, {23, 5}, {6, 30}, {28, 3}, {3, 40}};
constexpr int kFillPercent[] = {10, 25, 45, 65, 85};
// Fills of the lines of striped boards: open corridors between walls.
constexpr int kLineFillPercent[] = {0, 5, 90, 100};

enum class Style { Uniform, Striped, Corridors };

// Uniform: `fill` percent of the cells hold a tile. Striped: a fill drawn per row (per column on
// tall boards), so open corridors run beside walls. Corridors: full walls and nearly empty lines
// by turns, each corridor closed by a tile at both ends, so that a segment along it is never cut
// short by the room cap.
std::vector<std::string> RandomLayout(Shape s, int fill, int pictures, Style style) {
    std::vector<std::string> rows(static_cast<size_t>(s.rows), std::string(s.cols, '.'));
    const bool byRow = s.cols >= s.rows;
    const int lines = byRow ? s.rows : s.cols, length = byRow ? s.cols : s.rows;
    for (int k = 0; k < lines; ++k) {
        int lineFill = fill;
        if (style == Style::Striped)
            lineFill =
                kLineFillPercent[Rng().Range(0, static_cast<int>(std::size(kLineFillPercent)))];
        if (style == Style::Corridors) lineFill = k % 2 ? 5 : 100;
        for (int m = 0; m < length; ++m) {
            const bool end = style == Style::Corridors && (m == 0 || m == length - 1);
            if (!end && Rng().Range(0, 100) >= lineFill) continue;
            rows[static_cast<size_t>(byRow ? k : m)][static_cast<size_t>(byRow ? m : k)] =
                static_cast<char>('A' + Rng().Range(0, pictures));
        }
    }
    return rows;
}

Cell CellOf(const LayoutBoard& fx, Vec2 p) {
    const Vec2 o = fx.CellCentre(0, 0);
    const float d = fx.board->distance2items;
    return {static_cast<int>(std::lround((o.y - p.y) / d)),
            static_cast<int>(std::lround((p.x - o.x) / d))};
}

// How often the rule and each near miss disagree on the boards' queries.
struct Coverage {
    int boards = 0, hintFound = 0, hintNone = 0, linked = 0, refused = 0, straight = 0;
    int noCap = 0, reach19 = 0, noLane = 0, capEverywhere = 0;
};

void HintQueries(LayoutBoard& fx, const LinkModel& model, const std::string& where,
                 Coverage& seen) {
    const Rule misses[] = {
        {.reach = 1000}, {.reach = kReach - 1}, {.lane = false}, {.tileLiftsCap = false}};
    int* missCounts[] = {&seen.noCap, &seen.reach19, &seen.noLane, &seen.capEverywhere};
    for (int r = 0; r < model.rows(); ++r)
        for (int c = 0; c < model.cols(); ++c) {
            const Cell t{r, c};
            if (!model.IsTile(t)) continue;
            auto mate = [&](Cell q) { return model.At(q) == model.At(t) && !(q == t); };
            const bool want = model.Segments(t, mate) > 0;
            OnetItem* tile = fx.At(r, c);
            ASSERT_TRUE(tile) << where;
            const bool found = tile->CheckHint(false);
            ASSERT_EQ(found, want) << where << ", hint from " << r << "," << c;
            ++(found ? seen.hintFound : seen.hintNone);
            for (size_t k = 0; k < std::size(misses); ++k)
                if ((LinkModel(model.grid(), misses[k]).Segments(t, mate) > 0) != want)
                    ++*missCounts[k];
            if (!found) continue;
            const OnetItem* partner = tile->lastPartner();
            ASSERT_TRUE(partner) << where;
            const Cell m = CellOf(fx, partner->Centre());
            ASSERT_EQ(fx.At(m.r, m.c), partner) << where;
            EXPECT_GT(model.Segments(t, [&](Cell q) { return q == m; }), 0)
                << where << ", hint partner of " << r << "," << c;
        }
}

// Random pairs of one picture, the first tapped S, the second T: linked exactly when the rule
// joins them, along a path the rule accepts, and straight whenever a straight link is open.
// Links take tiles off, so later pairs see a thinner board.
void PickQueries(LayoutBoard& fx, LinkModel& model, const std::string& where, Coverage& seen) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::vector<Cell> tiles;
        for (int r = 0; r < model.rows(); ++r)
            for (int c = 0; c < model.cols(); ++c)
                if (model.IsTile({r, c})) tiles.push_back({r, c});
        if (tiles.size() < 2) return;
        const Cell s = tiles[static_cast<size_t>(Rng().Range(0, static_cast<int>(tiles.size())))];
        std::vector<Cell> mates;
        for (Cell q : tiles)
            if (!(q == s) && model.At(q) == model.At(s)) mates.push_back(q);
        if (mates.empty()) continue;
        const Cell t = mates[static_cast<size_t>(Rng().Range(0, static_cast<int>(mates.size())))];
        const int want = model.Segments(t, [&](Cell q) { return q == s; });
        const size_t before = fx.board->onetItems.size();
        fx.TapPair(s.r, s.c, t.r, t.c);
        const std::string pair = where + ", pick " + std::to_string(s.r) + "," +
                                 std::to_string(s.c) + " then " + std::to_string(t.r) + "," +
                                 std::to_string(t.c);
        if (want == 0) {
            ++seen.refused;
            ASSERT_EQ(fx.board->onetItems.size(), before) << pair;
            continue;
        }
        ASSERT_EQ(fx.board->onetItems.size() + 2, before) << pair;
        ++seen.linked;
        std::vector<Cell> path;
        for (Vec2 p : fx.board->Points)
            path.push_back(CellOf(fx, p));
        EXPECT_EQ(model.CheckPath(path, t, s), "") << pair;
        EXPECT_EQ(fx.board->numberLine, static_cast<int>(path.size()) - 1) << pair;
        EXPECT_EQ(fx.board->numberLine == 1, want == 1) << pair;
        seen.straight += want == 1 ? 1 : 0;
        model.Clear(s);
        model.Clear(t);
    }
}

TEST(BoardLinkModel, SearchAgreesWithTheRuleOnRandomBoards) {
    Coverage seen;
    for (const Shape shape : kShapes)
        for (const int fill : kFillPercent)
            for (int seed = 0; seed < 9; ++seed) {
                const uint64_t boardSeed =
                    static_cast<uint64_t>(shape.rows * 1000 + shape.cols) * 100 +
                    static_cast<uint64_t>(fill + seed);
                Rng().InitState(boardSeed);
                // More pictures on the long boards: fewer partners nearby, so more links have to
                // run far.
                const bool longBoard = shape.rows > kReach || shape.cols > kReach;
                const auto style = static_cast<Style>(seed % 3);
                const int pictures = style == Style::Corridors ? 24
                                     : longBoard               ? 8 + 2 * seed
                                                               : 2 + seed % 5;
                LinkModel model(RandomLayout(shape, fill, pictures, style));
                LayoutBoard fx(model.grid(), BoardSetup{.cell = longBoard ? 40.0f : 80.0f});
                ++seen.boards;
                const std::string where = "board seed " + std::to_string(boardSeed);
                HintQueries(fx, model, where, seen);
                Rng().InitState(boardSeed + 7);
                PickQueries(fx, model, where, seen);
                if (testing::Test::HasFatalFailure()) return;
            }
    // Every outcome occurs, and each near miss of the rule is told apart on some queries.
    EXPECT_GT(seen.boards, 300);
    EXPECT_GT(seen.hintFound, 1000);
    EXPECT_GT(seen.hintNone, 300);
    EXPECT_GT(seen.linked, 300);
    EXPECT_GT(seen.refused, 300);
    EXPECT_GT(seen.straight, 50);
    EXPECT_GT(seen.noCap, 20);
    EXPECT_GT(seen.reach19, 20);
    EXPECT_GT(seen.noLane, 20);
    EXPECT_GT(seen.capEverywhere, 20);
}

}  // namespace
}  // namespace board_test
