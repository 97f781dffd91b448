// The board's hot paths on the worst boards we can build: the pick-mode link search, the
// dead-board walk (every tile's hint search, nothing linkable) and the reshuffle of a dead board.
// Worst = the layout, among many sparse ones (refined cell by cell on the preset sizes), whose
// walk casts the most rays.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/board/board_fixture.h"

namespace {

using namespace board_test;

// A settled board of cols x rows whose cells can be emptied and refilled at will: an empty cell's
// tile is off the list and its collider off, as a removed tile's is.
class SparseBoard {
public:
    SparseBoard(int cols, int rows)
        : world_(BoardSetup{.rows = rows, .cols = cols, .cell = cols > 16 ? 40.0f : 79.0f}),
          cols_(cols),
          rows_(rows) {
        world_.Settle();
        all_ = world_.board->onetItems;
    }

    // ids[k] < 0 leaves cell k empty; the others get that picture number.
    void Use(const std::vector<int>& ids) {
        auto& list = world_.board->onetItems;
        list.clear();
        for (size_t k = 0; k < all_.size(); ++k) {
            OnetItem* t = all_[k];
            bool on = ids[k] >= 0;
            t->gameObject().GetComponent<BoxCollider2D>()->SetEnabled(on);
            if (!on) continue;
            t->Init(sprites::Picture(ids[k] % sprites::kPictureCount), ids[k], false, false);
            list.push_back(t);
        }
        world_.board->startItem = nullptr;
    }

    uint64_t WalkRays() {
        const uint64_t before = Physics2D::stats(world_.engine).casts;
        world_.board->FindLinkablePair();
        return Physics2D::stats(world_.engine).casts - before;
    }

    // Among random sparse layouts with every picture different (so nothing links and every
    // search runs to its end), the one whose walk casts the most rays.
    std::vector<int> WorstDeadLayout() {
        std::vector<int> best;
        uint64_t bestRays = 0;
        const int cells = cols_ * rows_;
        for (int percent : {3, 5, 8, 10, 12, 15, 20, 25, 30, 40}) {
            for (int seed = 0; seed < 4; ++seed) {
                Random::InitState(static_cast<uint64_t>(1000 * percent + seed));
                std::vector<int> ids(static_cast<size_t>(cells), -1);
                int next = 0;
                for (int k = 0; k < cells; ++k)
                    if (Random::Range(0, 100) < percent) ids[static_cast<size_t>(k)] = next++;
                Use(ids);
                uint64_t rays = WalkRays();
                if (rays > bestRays) {
                    bestRays = rays;
                    best = ids;
                }
            }
        }
        // Then, on the preset sizes, flip single cells while that makes the walk longer.
        for (int pass = 0; pass < 3 && cells <= 200; ++pass) {
            bool better = false;
            for (int k = 0; k < cells; ++k) {
                std::vector<int> trial = best;
                int& id = trial[static_cast<size_t>(k)];
                id = id >= 0 ? -1 : cells + k;
                Use(trial);
                uint64_t rays = WalkRays();
                if (rays > bestRays) {
                    bestRays = rays;
                    best = trial;
                    better = true;
                }
            }
            if (!better) break;
        }
        Use(best);
        return best;
    }

    BoardWorld& world() { return world_; }
    OnetItem* At(int r, int c) const { return all_[static_cast<size_t>(r * cols_ + c)]; }
    int cols() const { return cols_; }
    int rows() const { return rows_; }

private:
    BoardWorld world_;
    std::vector<OnetItem*> all_;
    int cols_, rows_;
};

// The anchor of the walk: the same walk (every tile's hint search in board order, the same rule,
// order and candidate lists of cell centres, so the same rays, which the counters compare), with
// each ray answered by a plain scan of one word of occupancy bitsets and the room counted in whole
// cells. `Rebuild` makes the bitsets from the world's colliders, as the physics does after a
// change.
class BitsetWalk {
public:
    BitsetWalk(SparseBoard& board, const std::vector<int>& ids)
        : ids_(ids), cols_(board.cols()), rows_(board.rows()) {
        const HandleGameplay& b = *board.world().board;
        d_ = b.distance2items;
        inv_ = 1 / d_;
        const Vec2 first = board.At(0, 0)->Centre();
        x0_ = first.x - d_ / 2;
        y0_ = first.y + d_ / 2;  // the top edge; rows run downwards
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c) {
                OnetItem* t = board.At(r, c);
                centres_.push_back(t->Centre());
                colliders_.push_back(t->gameObject().GetComponent<BoxCollider2D>());
            }
        line1_.reserve(20);
        line2_.reserve(20);
        Rebuild();
    }
    void Rebuild() {
        std::fill(std::begin(rowBits_), std::end(rowBits_), 0);
        std::fill(std::begin(colBits_), std::end(colBits_), 0);
        for (const BoxCollider2D* box : colliders_) {
            if (!box->isActiveAndEnabled()) continue;
            const Vec2 p = box->transform().position().xy();
            const int c = Floor((p.x - x0_) * inv_), r = Floor((y0_ - p.y) * inv_);
            rowBits_[r] |= uint64_t{1} << c;
            colBits_[c] |= uint64_t{1} << r;
        }
    }
    // Every tile's hint search in board order until one finds a partner.
    bool Walk() {
        for (size_t k = 0; k < ids_.size(); ++k)
            if (ids_[k] >= 0 && Hint(centres_[k], ids_[k])) return true;
        return false;
    }
    unsigned long long rays = 0;  // a type no bitset word has, as the physics counts

private:
    struct Probe {
        int met;   // cell met, or -1
        int room;  // cells the segment can enter
    };
    static constexpr Vec2 kRight{1, 0}, kLeft{-1, 0}, kUp{0, 1}, kDown{0, -1};

    // Truncation after a bias is floor for the lane cells too.
    static int Floor(float v) { return static_cast<int>(v + 8) - 8; }

    // Inline, as the physics' casts are.
    [[gnu::always_inline]] Probe Cast(Vec2 o, Vec2 u) {
        ++rays;
        const int c = Floor((o.x - x0_) * inv_), r = Floor((y0_ - o.y) * inv_);
        const bool horizontal = u.y == 0;
        const int line = horizontal ? r : c, at = horizontal ? c : r;
        const int n = horizontal ? cols_ : rows_, lines = horizontal ? rows_ : cols_;
        const bool up = u.x > 0 || u.y < 0;  // towards higher bits
        int hit = -1;
        if (line >= 0 && line < lines) {
            uint64_t bits = (horizontal ? rowBits_ : colBits_)[line];
            if (up) {
                if (at + 1 < 64) {
                    if (at + 1 > 0) bits &= ~uint64_t{0} << (at + 1);
                    if (bits) hit = std::countr_zero(bits);
                }
            } else if (at > 0) {
                if (at < 64) bits &= (uint64_t{1} << at) - 1;
                if (bits) hit = 63 - std::countl_zero(bits);
            }
        }
        if (hit >= 0) {
            const int cell = horizontal ? line * cols_ + hit : hit * cols_ + line;
            return {cell, std::abs(hit - at) - 1};
        }
        const int toEdge = up ? n - 1 - at : at;
        return {-1, std::min(std::max(toEdge, 0), 19) + 1};
    }
    [[gnu::always_inline]] bool Match(const Probe& p, int id) const {
        return p.met >= 0 && ids_[static_cast<size_t>(p.met)] == id;
    }
    [[gnu::always_inline]] void Fill(std::vector<Vec2>& line, Vec2 from, Vec2 u, int room) const {
        line.clear();
        for (int k = 1; k <= room; ++k) {
            const float step = static_cast<float>(k) * d_;
            line.push_back({from.x + step * u.x, from.y + step * u.y});
        }
    }
    bool Hint(Vec2 t, int id) {
        for (Vec2 u : {kRight, kLeft, kUp, kDown}) {
            const Probe p1 = Cast(t, u);
            if (Match(p1, id)) return true;
            Fill(line1_, t, u, p1.room);
            const bool horizontal = u.y == 0;
            for (Vec2 v : horizontal ? std::array{kUp, kDown} : std::array{kRight, kLeft})
                for (const Vec2 p : line1_) {
                    const Probe p2 = Cast(p, v);
                    if (Match(p2, id)) return true;
                    Fill(line2_, p, v, p2.room);
                    for (Vec2 w : horizontal ? std::array{kRight, kLeft} : std::array{kUp, kDown})
                        for (const Vec2 q : line2_)
                            if (Match(Cast(q, w), id)) return true;
                }
        }
        return false;
    }

    std::vector<int> ids_;
    int cols_, rows_;
    float d_ = 1, inv_ = 1, x0_ = 0, y0_ = 0;
    std::vector<Vec2> centres_, line1_, line2_;
    std::vector<const BoxCollider2D*> colliders_;
    uint64_t rowBits_[64] = {}, colBits_[64] = {};
};

// The worst dead 16 x 9 walk, the board's against the bitset anchor, by turns. `fresh`: the
// world changes before every walk, as after a link, so the physics rebuilds its view each time
// and the anchor its bitsets.
void WalkVsBitsets(benchmark::State& state, bool fresh) {
    SparseBoard board(16, 9);
    const std::vector<int> ids = board.WorstDeadLayout();
    BitsetWalk anchor(board, ids);
    const uint64_t rays = board.WalkRays();
    anchor.Walk();
    state.counters["rays"] = static_cast<double>(rays);
    state.counters["anchor_rays"] = static_cast<double>(anchor.rays);
    if (anchor.rays != rays) state.SkipWithError("the anchor casts other rays than the board");
    Engine& engine = board.world().engine;
    using Clock = std::chrono::steady_clock;
    double anchorS = 0, subjectS = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (fresh) anchor.Rebuild();
        benchmark::DoNotOptimize(anchor.Walk());
        const auto t1 = Clock::now();
        if (fresh) engine.TouchWorld();
        benchmark::DoNotOptimize(board.world().board->FindLinkablePair());
        const auto t2 = Clock::now();
        anchorS += std::chrono::duration<double>(t1 - t0).count();
        subjectS += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["walk_us"] = subjectS / n * 1e6;
    state.counters["anchor_us"] = anchorS / n * 1e6;
    state.counters["ratio"] = subjectS / anchorS;
}

void BM_DeadBoardWalkVsBitsets_Large(benchmark::State& state) {
    WalkVsBitsets(state, state.range(0) != 0);
}
BENCHMARK(BM_DeadBoardWalkVsBitsets_Large)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// `fresh`: the world changes before every walk, as it has after a link (tiles gone), so no ray
// is remembered from the walk before and the physics rebuilds its view once.
void WalkBench(benchmark::State& state, int cols, int rows, bool fresh) {
    SparseBoard board(cols, rows);
    board.WorstDeadLayout();
    uint64_t rays = board.WalkRays();
    size_t tiles = board.world().board->onetItems.size();
    Engine& engine = board.world().engine;
    const uint64_t rebuildsBefore = Physics2D::stats(engine).rebuilds;
    for (auto _ : state) {
        if (fresh) engine.TouchWorld();
        benchmark::DoNotOptimize(board.world().board->FindLinkablePair());
    }
    state.counters["rebuilds"] =
        static_cast<double>(Physics2D::stats(engine).rebuilds - rebuildsBefore) /
        static_cast<double>(state.iterations());
    state.counters["rays"] = static_cast<double>(rays);
    state.counters["tiles"] = static_cast<double>(tiles);
    state.counters["s_per_ray"] = benchmark::Counter(
        static_cast<double>(rays),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The dead-board check one second after a link, on the worst dead 16 x 9 board.
void BM_DeadBoardWalk_Large(benchmark::State& state) {
    WalkBench(state, 16, 9, true);
}
BENCHMARK(BM_DeadBoardWalk_Large)->Unit(benchmark::kMicrosecond);

// The same walk again on an unchanged board (a hint right after a dead-board check).
void BM_DeadBoardWalk_Large_Unchanged(benchmark::State& state) {
    WalkBench(state, 16, 9, false);
}
BENCHMARK(BM_DeadBoardWalk_Large_Unchanged)->Unit(benchmark::kMicrosecond);

// How the walk grows on custom boards, up to 40 x 24.
void BM_DeadBoardWalk_Custom(benchmark::State& state) {
    WalkBench(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), true);
}
BENCHMARK(BM_DeadBoardWalk_Custom)
    ->Args({12, 7})
    ->Args({16, 9})
    ->Args({24, 14})
    ->Args({32, 18})
    ->Args({40, 24})
    ->Unit(benchmark::kMicrosecond);

// A failing pick-mode search: the start tile is walled in by four tiles, the tapped tile stands
// in open board, so every first corner and every second corner is tried. The tapped tile's cell
// is the one whose search casts the most rays.
void BM_PickSearch_Large(benchmark::State& state) {
    SparseBoard board(16, 9);
    std::vector<int> ids(16 * 9, -1);
    auto cell = [&](int r, int c) -> int& { return ids[static_cast<size_t>(r * 16 + c)]; };
    const int sr = 1, sc = 1;
    cell(sr, sc) = 0;
    cell(sr - 1, sc) = 1;
    cell(sr + 1, sc) = 2;
    cell(sr, sc - 1) = 3;
    cell(sr, sc + 1) = 4;
    HandleGameplay& b = *board.world().board;
    OnetItem* best = nullptr;
    uint64_t bestRays = 0;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 16; ++c) {
            if (cell(r, c) >= 0) continue;
            std::vector<int> trial = ids;
            trial[static_cast<size_t>(r * 16 + c)] = 0;
            board.Use(trial);
            b.startItem = board.At(sr, sc);
            const uint64_t before = Physics2D::stats(board.world().engine).casts;
            board.At(r, c)->CheckCollide();
            if (Physics2D::stats(board.world().engine).casts - before > bestRays) {
                bestRays = Physics2D::stats(board.world().engine).casts - before;
                best = board.At(r, c);
                ids = trial;
                ids[static_cast<size_t>(r * 16 + c)] = -1;
            }
        }
    std::vector<int> final = ids;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 16; ++c)
            if (board.At(r, c) == best) final[static_cast<size_t>(r * 16 + c)] = 0;
    board.Use(final);
    OnetItem* start = board.At(sr, sc);
    Engine& engine = board.world().engine;
    for (auto _ : state) {
        engine.TouchWorld();
        b.startItem = start;
        best->CheckCollide();
    }
    state.counters["rays"] = static_cast<double>(bestRays);
}
BENCHMARK(BM_PickSearch_Large)->Unit(benchmark::kMicrosecond);

// Swap() on the worst dead 16 x 9 board: every picture different, so one reshuffle pass and its
// walk, then it stops.
void BM_Swap_NoSharedPicture_Large(benchmark::State& state) {
    SparseBoard board(16, 9);
    board.WorstDeadLayout();
    for (auto _ : state)
        board.world().board->Swap();
}
BENCHMARK(BM_Swap_NoSharedPicture_Large)->Unit(benchmark::kMicrosecond);

// Swap() on a dead 16 x 9 board that holds pairs: the worst dead layout with its pictures paired
// up, set back before every call, reshuffled until some pair links.
void BM_Swap_DeadPairs_Large(benchmark::State& state) {
    SparseBoard board(16, 9);
    std::vector<int> ids = board.WorstDeadLayout();
    // Give pairs of tiles one picture wherever the board stays dead with it.
    std::vector<size_t> on;
    for (size_t k = 0; k < ids.size(); ++k)
        if (ids[k] >= 0) on.push_back(k);
    std::vector<bool> paired(on.size(), false);
    for (size_t a = 0; a < on.size(); ++a) {
        if (paired[a]) continue;
        for (size_t b = a + 1; b < on.size(); ++b) {
            if (paired[b]) continue;
            std::vector<int> trial = ids;
            trial[on[b]] = ids[on[a]];
            board.Use(trial);
            if (board.world().board->FindLinkablePair()) continue;
            ids = trial;
            paired[a] = paired[b] = true;
            break;
        }
    }
    board.Use(ids);
    int pairs = 0;
    for (bool p : paired)
        pairs += p ? 1 : 0;
    state.counters["paired_tiles"] = pairs;
    const bool dead = !board.world().board->FindLinkablePair();
    for (auto _ : state) {
        state.PauseTiming();
        board.Use(ids);
        state.ResumeTiming();
        board.world().board->Swap();
    }
    state.counters["dead_at_start"] = dead ? 1 : 0;
}
BENCHMARK(BM_Swap_DeadPairs_Large)->Unit(benchmark::kMicrosecond);

}  // namespace
