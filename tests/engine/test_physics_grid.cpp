// The occupancy-bitset answers for rays along the axes against the general index, and the casts
// that take them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/physics/axis_grid.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/ray_index.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

// Test data from its own generator: the draws are the same whatever engines live.
RandomSource& Rng() {
    // One generator serves the helpers and the tests, so what a draw gives depends on the draws
    // made since the last InitState. Adding a draw to a helper changes the worlds of each test
    // that calls it afterwards.
    static RandomSource rng;
    return rng;
}

float Uniform(float lo, float hi) {
    return lo + (hi - lo) * Rng().Value();
}

// A lattice of `cols` x `rows` cells of pitch `pitch` from `origin`, boxes `size` wide placed at
// the cells' lower faces, the way a layout computes them (origin + k * pitch), `fill` of the
// cells taken, in random order.
std::vector<RayBox> Lattice(Vec2 origin, int cols, int rows, float pitch, float size, float fill) {
    std::vector<RayBox> boxes;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // The draw is made for each cell, taken or not, so the number of draws here depends on
            // the lattice's dimensions and not on `fill`.
            if (Rng().Value() >= fill) continue;
            // The upper face is added to the rounded lower face. With `size` equal to `pitch`,
            // lo.x + size may therefore differ in the last bit from the next column's origin.x +
            // (c + 1) * pitch, and boxes that should touch can miss or overlap by a rounding.
            const Vec2 lo{origin.x + static_cast<float>(c) * pitch,
                          origin.y + static_cast<float>(r) * pitch};
            boxes.push_back({lo, {lo.x + size, lo.y + size}});
        }
    // Shuffled from the back, each place swapped with itself or an earlier one. A box's index then
    // says nothing about its cell, so an answer that mixed up the two would show in the
    // comparisons of box numbers.
    for (size_t k = boxes.size(); k > 1; --k)
        std::swap(boxes[k - 1], boxes[static_cast<size_t>(Rng().Range(0, static_cast<int>(k)))]);
    return boxes;
}

// Origins that matter to a lattice: cell centres (the lane around included), faces, corners,
// shared borders, and points anywhere near or far.
std::vector<Vec2> Origins(Vec2 origin, int cols, int rows, float pitch, float size) {
    std::vector<Vec2> out;
    for (int r = -2; r <= rows + 1; ++r)
        for (int c = -2; c <= cols + 1; ++c) {
            const Vec2 lo{origin.x + static_cast<float>(c) * pitch,
                          origin.y + static_cast<float>(r) * pitch};
            out.push_back({lo.x + size / 2, lo.y + size / 2});
            // In turn the lower left corner, the middle of the right face and the middle of the
            // top face. When the boxes touch, these points lie on borders shared with a neighbour.
            if (Rng().Value() < 0.2f) out.push_back(lo);
            if (Rng().Value() < 0.2f) out.push_back({lo.x + size, lo.y + size / 2});
            if (Rng().Value() < 0.2f) out.push_back({lo.x + size / 2, lo.y + size});
        }
    for (int k = 0; k < 60; ++k)
        out.push_back({Uniform(origin.x - 3 * pitch, origin.x + (cols + 3) * pitch),
                       Uniform(origin.y - 3 * pitch, origin.y + (rows + 3) * pitch)});
    // Cell centres far along a row or a column, out to where the casts' tables end and beyond.
    for (int k = 0; k < 40; ++k) {
        // From 2 to 71 cells out, on either side. A negative value counts down from cell 0 and a
        // positive one up from the end: with 10 columns, -5 gives column -5 and 5 gives column 15,
        // where the last column is 9.
        const float far = static_cast<float>(Rng().Range(2, 72)) * (Rng().Value() < 0.5f ? -1 : 1);
        const float c = static_cast<float>(Rng().Range(0, cols)),
                    r = static_cast<float>(Rng().Range(0, rows));
        const float along = far < 0 ? far : static_cast<float>(cols) + far;
        const float across = far < 0 ? far : static_cast<float>(rows) + far;
        out.push_back({origin.x + along * pitch + size / 2, origin.y + r * pitch + size / 2});
        out.push_back({origin.x + c * pitch + size / 2, origin.y + across * pitch + size / 2});
    }
    // One point far to the left of the bottom row and one far above the first column, where
    // coordinates are so large that floats are coarse.
    out.push_back({origin.x - 1e6f, origin.y + size / 2});
    out.push_back({origin.x + size / 2, origin.y + 1e6f});
    return out;
}

TEST(AxisGrid, MatchesTheIndexOnRandomLattices) {
    Rng().InitState(77);
    int compared = 0, hits = 0;
    for (int world = 0; world < 60; ++world) {
        const int cols = Rng().Range(1, 30), rows = Rng().Range(1, 20);
        // Every third world takes the pitch that a 79 unit cell has on the canvas boards below.
        const float pitch = world % 3 == 0 ? 0.79f : Uniform(0.05f, 3.0f);
        // Touching boxes mostly; some with gaps between them.
        const float size = world % 4 == 3 ? pitch * Uniform(0.3f, 0.95f) : pitch;
        const Vec2 origin{Uniform(-9, 9), Uniform(-9, 9)};
        std::vector<RayBox> boxes = Lattice(origin, cols, rows, pitch, size, Uniform(0.05f, 1));
        // A low fill can leave no box at all, and Build refuses an empty list, as the next test
        // checks.
        if (boxes.empty()) continue;
        // An exact copy is still a lattice, unlike boxes that overlap in part. Both copies are met
        // at the same distance, so the grid has to name the same one of the two as the index does.
        if (world % 5 == 0) boxes.push_back(boxes[boxes.size() / 2]);  // a box twice
        AxisGrid grid;
        ASSERT_TRUE(grid.Build(boxes)) << "world " << world;
        RayIndex index;
        index.Build(boxes);
        const std::vector<Vec2> origins = Origins(origin, cols, rows, pitch, size);
        for (int axis = 0; axis < 2; ++axis)
            for (bool forward : {true, false}) {
                // One by one, and all in one loop.
                std::vector<RayIndexHit> each;
                // The callback gets the answers in the order of the origins and returns true to
                // stop. Since it never does here, the result is the number of origins.
                const size_t stopped = grid.CastEach(axis, forward, origins.data(), origins.size(),
                                                     [&](RayIndexHit h, size_t k) {
                                                         EXPECT_EQ(k, each.size());
                                                         each.push_back(h);
                                                         return false;
                                                     });
                ASSERT_EQ(stopped, origins.size());
                for (size_t k = 0; k < origins.size(); ++k) {
                    const Vec2 o = origins[k];
                    const RayIndexHit want = index.CastAxis(axis, forward, o);
                    // The single cast and the answer from the loop are both held against the
                    // index. Distances must be equal to the last bit, because a world can change
                    // from one method to the other and its casts must not change with it.
                    for (const RayIndexHit& got : {grid.Cast(axis, forward, o), each[k]}) {
                        ASSERT_EQ(got.box, want.box)
                            << "world " << world << " origin " << o.x << "," << o.y << " axis "
                            << axis << " fwd " << forward;
                        if (want) {
                            ASSERT_EQ(got.distance, want.distance);
                        }
                    }
                    ++compared;
                    hits += want ? 1 : 0;
                }
            }
    }
    // Guards the test itself: if nearly all rays missed, agreement would prove little.
    EXPECT_GT(hits, compared / 3);
}

TEST(AxisGrid, TakesOnlyLatticeWorlds) {
    const auto lattice = [] {
        // Seeding anew on each call gives the same boxes in the same shuffled order, so b[3] is
        // the same box in each case.
        Rng().InitState(5);
        return Lattice({0, 0}, 6, 4, 1, 1, 1);
    };
    AxisGrid grid;
    EXPECT_TRUE(grid.Build(lattice()));
    struct Case {
        std::string name;
        std::function<void(std::vector<RayBox>&)> spoil;
    };
    const std::vector<Case> cases = {
        {"no boxes", [](std::vector<RayBox>& b) { b.clear(); }},
        {"a box of another size", [](std::vector<RayBox>& b) { b[3].max.x += 0.5f; }},
        {"a box off the lattice",
         [](std::vector<RayBox>& b) {
             // Both faces move together, so the box keeps its size of 1 and only its place is
             // wrong.
             b[3].min.x += 0.3f;
             b[3].max.x += 0.3f;
         }},
        {"a box a rounding off its column's bounds",
         [](std::vector<RayBox>& b) { b[3].min.x = std::nextafter(b[3].min.x, 100.0f); }},
        {"a flat box", [](std::vector<RayBox>& b) { b[3].max.y = b[3].min.y; }},
        {"a box that is not finite", [](std::vector<RayBox>& b) { b[3].min.x = NAN; }},
        {"overlapping boxes",
         [](std::vector<RayBox>& b) {
             b.push_back({{b[0].min.x + 0.5f, b[0].min.y}, {b[0].max.x + 0.5f, b[0].max.y}});
         }},
        {"more than 64 columns",
         [](std::vector<RayBox>& b) {
             // The limit is on the span and not on the columns in use: counted from x = 0, this
             // box is in column 64, the 65th, though columns 6 to 63 are empty.
             b.push_back({{64, 0}, {65, 1}});
         }},
    };
    // The grid is used again from case to case. The first one follows a successful Build, so a
    // refusal must also drop what the grid held before.
    for (const Case& c : cases) {
        std::vector<RayBox> boxes = lattice();
        c.spoil(boxes);
        EXPECT_FALSE(grid.Build(boxes)) << c.name;
        EXPECT_TRUE(grid.empty()) << c.name;
    }
    std::vector<RayBox> wide = lattice();
    wide.push_back({{63, 0}, {64, 1}});  // 64 columns: the most one word holds
    EXPECT_TRUE(grid.Build(wide));
}

// A board of tiles under a canvas, as the game lays them out.
struct CanvasBoard {
    // Owns the objects that `tiles` points to; the pointers are good only as long as this engine
    // lives and the tiles are not destroyed.
    Engine eng;
    std::vector<BoxCollider2D*> tiles;
    CanvasBoard(int cols, int rows) {
        GameObject& canvas = CreateCanvas(eng, "Canvas");
        GameObject& board = eng.CreateUiObject("Board", &canvas.transform(),
                                               {static_cast<float>(cols) * 79, rows * 79.0f});
        auto& grid = board.AddComponent<GridLayoutGroup>();
        grid.cellSize = {79, 79};
        // Tiles fill row by row from the top, so tile i is in column i % cols and row i / cols.
        // With 4 columns, tile 5 is in column 1 of the second row, right under tile 1.
        grid.constraintCount = cols;
        for (int i = 0; i < cols * rows; ++i) {
            // Appended: GCC 12 at -O3 falsely warns (-Wrestrict) on "t" + std::to_string().
            GameObject& t = eng.CreateUiObject(std::string("t").append(std::to_string(i)),
                                               &board.transform(), {79, 79});
            auto& c = t.AddComponent<BoxCollider2D>();
            c.size = {79, 79};
            tiles.push_back(&c);
        }
        // The layout runs in this step; before it the tiles are not in their cells and Centre()
        // would give wrong places. It also brings the direct writes to `size` above to the casts.
        eng.Step(1.0 / 60);
    }
    Vec2 Centre(int i) const { return tiles[static_cast<size_t>(i)]->transform().position().xy(); }
};

TEST(Physics2D, BoardRowsAndColumnsAreAnsweredFromTheBitsets) {
    CanvasBoard b(16, 9);
    Rng().InitState(3);
    for (BoxCollider2D* c : b.tiles)
        if (Rng().Value() < 0.5f) c->SetEnabled(false);
    const float pitch = 0.79f;
    std::vector<Vec2> origins;
    for (int i = 0; i < 16 * 9; ++i) {
        origins.push_back(b.Centre(i));
        // Nine rows up from a board of nine: the bottom row lands in the lane just above the
        // board, the top row nine rows above its own place.
        origins.push_back(b.Centre(i) + Vec2{0, pitch * 9});  // rows of the lane and beyond
    }
    // The last direction lies along no axis, so the bitsets cannot answer it: of five casts per
    // origin, four count as grid casts.
    const Vec2 dirs[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.6f, 0.8f}};
    auto castAll = [&](bool viaCaster) {
        std::vector<RaycastHit2D> out;
        // Made in both modes but cast with in only one. It goes when the lambda returns, so its
        // casts are in the stats by the time the caller reads them.
        const RayCaster2D caster = Physics2D::Caster(b.eng);
        for (Vec2 o : origins)
            for (Vec2 d : dirs)
                out.push_back(viaCaster ? caster.Raycast(o, d) : Physics2D::Raycast(b.eng, o, d));
        return out;
    };
    const Physics2DStats before = Physics2D::stats(b.eng);
    const std::vector<RaycastHit2D> grid = castAll(false), caster = castAll(true);
    const Physics2DStats after = Physics2D::stats(b.eng);
    // 144 tiles give 288 origins, and two passes of five directions make 2880 casts, 2304 of them
    // along an axis.
    EXPECT_EQ(after.casts - before.casts, 2 * origins.size() * 5);
    EXPECT_EQ(after.gridCasts - before.gridCasts, 2 * origins.size() * 4);  // the axis rays
    // Switching tiles off made the cache stale. The first pass rebuilds it once and the second
    // finds it current.
    EXPECT_EQ(after.rebuilds - before.rebuilds, 1u);

    // With the grid off the same rays go to the index, which gives the answers to compare with;
    // the unchanged grid count shows that the switch took effect.
    Physics2D::UseAxisGrid(b.eng, false);
    const std::vector<RaycastHit2D> index = castAll(false);
    EXPECT_EQ(Physics2D::stats(b.eng).gridCasts, after.gridCasts);
    Physics2D::UseAxisGrid(b.eng, true);
    int hits = 0;
    for (size_t k = 0; k < index.size(); ++k) {
        for (const RaycastHit2D* h : {&grid[k], &caster[k]}) {
            ASSERT_EQ(h->collider, index[k].collider) << k;
            ASSERT_EQ(h->distance, index[k].distance) << k;
            ASSERT_EQ(h->point, index[k].point) << k;
            ASSERT_EQ(h->centre, index[k].centre) << k;
        }
        if (index[k]) {
            ++hits;
            EXPECT_EQ(index[k].centre, index[k].transform()->position().xy()) << k;
        }
    }
    EXPECT_GT(hits, static_cast<int>(index.size()) / 3);
}

TEST(Physics2D, AWorldThatIsNoLatticeKeepsTheIndex) {
    CanvasBoard b(4, 3);
    GameObject& odd = b.eng.CreateObject("odd");
    // Two units above tile 5, which is no multiple of the 0.79 pitch, and smaller than a tile.
    // Tile 1 lies between them, so it is met first until it is switched off.
    odd.transform().SetLocalPosition(b.Centre(5) + Vec2{0, 2});
    odd.AddComponent<BoxCollider2D>().SetSize({0.3f, 0.3f});
    const uint64_t grid = Physics2D::stats(b.eng).gridCasts;
    EXPECT_EQ(Physics2D::Raycast(b.eng, b.Centre(5), {0, 1}).collider, b.tiles[1]);
    b.tiles[1]->SetEnabled(false);
    EXPECT_EQ(Physics2D::Raycast(b.eng, b.Centre(5), {0, 1}).collider->gameObject().name, "odd");
    EXPECT_EQ(Physics2D::Caster(b.eng).Raycast(b.Centre(5), {0, 1}).collider->gameObject().name,
              "odd");
    {
        const RayCaster2D caster = Physics2D::Caster(b.eng);
        const RayIndexHit hit = caster.CastAxis(b.Centre(5), 1, true);
        ASSERT_TRUE(hit);
        EXPECT_EQ(caster.collider(hit)->gameObject().name, "odd");
        EXPECT_EQ(caster.centre(hit), (b.Centre(5) + Vec2{0, 2}));
        // Tile 4 is in the first column, under t0. The odd box is only 0.3 wide and stands over
        // the second column, so the two rays meet different boxes.
        const Vec2 origins[] = {b.Centre(5), b.Centre(4)};
        std::vector<std::string> met;
        caster.CastEach(origins, 2, 1, true, [&](RayIndexHit h, size_t) {
            met.push_back(h ? caster.collider(h)->gameObject().name : "");
            return false;
        });
        EXPECT_EQ(met, (std::vector<std::string>{"odd", "t0"}));
    }
    // Read after the block has ended, so the caster's own casts would be counted here too if any
    // had used the grid.
    EXPECT_EQ(Physics2D::stats(b.eng).gridCasts, grid);
}

TEST(Physics2D, ACasterCountsItsCastsWhenItGoes) {
    CanvasBoard b(6, 4);
    const Physics2DStats before = Physics2D::stats(b.eng);
    {
        RayCaster2D caster = Physics2D::Caster(b.eng);
        for (int i = 0; i < 5; ++i)
            caster.CastAxis(b.Centre(i), 0, true);
        EXPECT_EQ(Physics2D::stats(b.eng).casts, before.casts);  // counted when it goes
        // A search that stops at its third cell has cast three rays.
        const Vec2 origins[] = {b.Centre(0), b.Centre(1), b.Centre(2), b.Centre(3)};
        // The result is the index at which the callback stopped, 2, while the rays cast are those
        // for 0, 1 and 2.
        EXPECT_EQ(
            caster.CastEach(origins, 4, 1, false, [](RayIndexHit, size_t k) { return k == 2; }),
            2u);
        // The eight casts so far move along with it, and the next one makes nine. The emptied
        // `caster` is then given a new one, which counts its single cast separately.
        RayCaster2D moved = std::move(caster);  // counted once, by the one that holds it
        moved.Raycast(b.Centre(0), {0, 1});
        caster = Physics2D::Caster(b.eng);
        caster.CastAxis(b.Centre(0), 0, false);
    }
    const Physics2DStats after = Physics2D::stats(b.eng);
    EXPECT_EQ(after.casts - before.casts, 5u + 3u + 1u + 1u);
    EXPECT_EQ(after.gridCasts - before.gridCasts, 10u);
}

TEST(Physics2D, CastsNameTheOwnerAndTagSetLast) {
    CanvasBoard b(3, 1);
    struct Tile {
        int id;
    } first{1}, second{2};
    b.tiles[1]->SetOwner(&first);
    const auto ownerMet = [&] {
        // A new caster for each question, since the test is about what a caster made after the
        // change reports.
        const RayCaster2D caster = Physics2D::Caster(b.eng);
        const RayIndexHit hit = caster.CastAxis(b.Centre(0), 0, true);
        return hit ? caster.owner<Tile>(hit) : nullptr;
    };
    const auto tagMet = [&] {
        const RayCaster2D caster = Physics2D::Caster(b.eng);
        return caster.tag(caster.CastAxis(b.Centre(0), 0, true));
    };
    EXPECT_EQ(ownerMet(), &first);
    EXPECT_EQ(tagMet(), BoxCollider2D::kNoTag);
    b.tiles[1]->SetOwner(&second);
    b.tiles[1]->SetTag(5);
    EXPECT_EQ(ownerMet(), &second);
    EXPECT_EQ(tagMet(), 5);
    b.tiles[1]->SetTag(9);  // nothing moved, yet the next caster sees it
    EXPECT_EQ(tagMet(), 9);
    b.tiles[1]->SetOwner<Tile>(nullptr);
    // A miss would give nullptr as well, but tile 1 is still in the ray's way, so here it means
    // that the owner was cleared.
    EXPECT_EQ(ownerMet(), nullptr);
}

TEST(Physics2D, CollidersNameTheirOwnerByType) {
    Engine eng;
    GameObject& go = eng.CreateObject("tile");
    auto& box = go.AddComponent<BoxCollider2D>();
    struct Tile {
        int id = 7;
    } tile;
    EXPECT_EQ(box.owner<Tile>(), nullptr);
    box.SetOwner(&tile);
    EXPECT_EQ(box.owner<Tile>(), &tile);
    // The owner is given out only under the type it was set with; asking for another type gives
    // nullptr instead of a wrongly cast pointer.
    EXPECT_EQ(box.owner<int>(), nullptr);
    box.SetOwner<Tile>(nullptr);
    EXPECT_EQ(box.owner<Tile>(), nullptr);
}

}  // namespace
