// Ray casts against a 16 x 9 board of cell-sized tile colliders under a canvas, the way the link
// search and the dead-board walk cast them. Every benchmark reports ns per ray ("per_ray").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/physics/physics2d.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

constexpr int kCols = 16, kRows = 9;
constexpr float kCell = 79;  // canvas units

struct Ray {
    Vec2 origin, direction;
};

// A board scene: canvas, grid of tiles (each with a collider and two plain child objects, like
// the tile's picture and effect), a few panels; `keep` of the colliders stay enabled.
struct Board {
    std::unique_ptr<Engine> eng = std::make_unique<Engine>();
    std::vector<BoxCollider2D*> tiles;
    std::vector<Vec2> centres;  // every cell centre of the board and of the lane around it

    explicit Board(float keep) {
        GameObject& canvas = CreateCanvas(*eng, "Canvas");
        GameObject& board =
            eng->CreateUiObject("Board", &canvas.transform(), {kCols * kCell, kRows * kCell});
        auto& grid = board.AddComponent<GridLayoutGroup>();
        grid.cellSize = {kCell, kCell};
        grid.constraintCount = kCols;
        for (int i = 0; i < kCols * kRows; ++i) {
            GameObject& t =
                eng->CreateUiObject("Tile" + std::to_string(i), &board.transform(), {kCell, kCell});
            auto& c = t.AddComponent<BoxCollider2D>();
            c.size = {kCell, kCell};
            tiles.push_back(&c);
            eng->CreateUiObject("Image", &t.transform(), {kCell, kCell});
            eng->CreateUiObject("Effect", &t.transform(), {kCell, kCell});
        }
        for (int i = 0; i < 6; ++i)
            eng->CreateUiObject("Panel" + std::to_string(i), &canvas.transform(), {400, 300});
        eng->Step(1.0 / 60);  // lays the tiles out
        Random::InitState(42);
        for (BoxCollider2D* c : tiles)
            if (Random::Value() >= keep) c->SetEnabled(false);
        const float pitch = kCell / kCanvasUnitsPerWorldUnit;
        Vec2 first = tiles.front()->transform().position().xy();
        for (int row = -1; row <= kRows; ++row)
            for (int col = -1; col <= kCols; ++col)
                centres.push_back({first.x + col * pitch, first.y - row * pitch});
    }

    std::vector<Ray> AxisRays() const {
        std::vector<Ray> rays;
        for (Vec2 c : centres)
            for (Vec2 d : {Vec2{1, 0}, Vec2{-1, 0}, Vec2{0, 1}, Vec2{0, -1}})
                rays.push_back({c, d});
        return rays;
    }

    std::vector<Ray> GeneralRays() const {
        std::vector<Ray> rays;
        Random::InitState(7);
        Vec2 lo = centres.front(), hi = centres.back();
        for (int i = 0; i < 1024; ++i) {
            Vec2 o{lo.x + (hi.x - lo.x) * Random::Value(), hi.y + (lo.y - hi.y) * Random::Value()};
            float a = 6.2831853f * Random::Value();
            rays.push_back({o, {std::cos(a), std::sin(a)}});
        }
        return rays;
    }
};

float Keep(int variant) {
    return variant == 0 ? 1.0f : variant == 1 ? 0.5f : 0.1f;
}

const char* BoardName(int variant) {
    return variant == 0 ? "full" : variant == 1 ? "half" : "sparse";
}

// Time per ray (kIsRate | kInvert turns the ray rate into seconds per ray) and the share of rays
// that met a collider.
void Report(benchmark::State& state, size_t raysPerIteration, int hits,
            const char* per = "per_ray") {
    auto total = static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(raysPerIteration);
    state.SetItemsProcessed(total);
    state.counters[per] = benchmark::Counter(
        static_cast<double>(raysPerIteration),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(total);
}

// Through the engine overload, as the tile's link search casts.
void CastAll(benchmark::State& state, const Engine& eng, const std::vector<Ray>& rays) {
    int hits = 0;
    for (auto _ : state) {
        for (const Ray& r : rays) {
            RaycastHit2D h = Physics2D::Raycast(eng, r.origin, r.direction);
            benchmark::DoNotOptimize(h);
            hits += h ? 1 : 0;
        }
    }
    Report(state, rays.size(), hits);
}

// Rays from every cell centre (board and lane, 18 x 11) along both axes both ways.
void BM_RaycastAxis(benchmark::State& state) {
    Board b(Keep(static_cast<int>(state.range(0))));
    state.SetLabel(BoardName(static_cast<int>(state.range(0))));
    CastAll(state, *b.eng, b.AxisRays());
}
BENCHMARK(BM_RaycastAxis)->DenseRange(0, 2);

// The same through the overload that finds the current engine itself.
void BM_RaycastAxisCurrentEngine(benchmark::State& state) {
    Board b(1.0f);
    std::vector<Ray> rays = b.AxisRays();
    int hits = 0;
    for (auto _ : state) {
        for (const Ray& r : rays) {
            RaycastHit2D h = Physics2D::Raycast(r.origin, r.direction);
            benchmark::DoNotOptimize(h);
            hits += h ? 1 : 0;
        }
    }
    Report(state, rays.size(), hits);
}
BENCHMARK(BM_RaycastAxisCurrentEngine);

// Random origins over the board and lane, random directions.
void BM_RaycastGeneral(benchmark::State& state) {
    Board b(Keep(static_cast<int>(state.range(0))));
    state.SetLabel(BoardName(static_cast<int>(state.range(0))));
    CastAll(state, *b.eng, b.GeneralRays());
}
BENCHMARK(BM_RaycastGeneral)->DenseRange(0, 2);

// A world change before every cast (a panel moves): refreshing the cached colliders of the full
// board, plus the one ray.
void BM_RaycastAfterWorldChange(benchmark::State& state) {
    Board b(1.0f);
    Transform& panel = b.eng->Find("Panel0")->transform();
    Vec2 o = b.centres[20];
    int hits = 0;
    float x = 0;
    for (auto _ : state) {
        panel.SetLocalPosition({x += 1, 0, 0});
        RaycastHit2D h = Physics2D::Raycast(*b.eng, o, {1, 0});
        benchmark::DoNotOptimize(h);
        hits += h ? 1 : 0;
    }
    Report(state, 1, hits, "per_rebuild");
}
BENCHMARK(BM_RaycastAfterWorldChange);

// The former approach for comparison: collect the colliders from the hierarchy on every cast and
// test each one.
void BM_RaycastEveryColliderPerRay(benchmark::State& state) {
    Board b(1.0f);
    std::vector<Ray> rays = b.AxisRays();
    int hits = 0;
    for (auto _ : state) {
        for (const Ray& r : rays) {
            const BoxCollider2D* best = nullptr;
            float bestT = std::numeric_limits<float>::infinity();
            for (BoxCollider2D* c : b.eng->FindObjectsOfType<BoxCollider2D>()) {
                if (!c->enabled()) continue;
                auto bb = c->WorldBounds();
                Vec2 o = r.origin, d = r.direction;
                if (o.x >= bb.min.x && o.x <= bb.max.x && o.y >= bb.min.y && o.y <= bb.max.y)
                    continue;
                float tmin = 0, tmax = std::numeric_limits<float>::infinity();
                bool miss = false;
                for (int axis = 0; axis < 2 && !miss; ++axis) {
                    float oa = axis ? o.y : o.x, v = axis ? d.y : d.x;
                    float lo = axis ? bb.min.y : bb.min.x, hi = axis ? bb.max.y : bb.max.x;
                    if (v == 0) {
                        miss = oa < lo || oa > hi;
                        continue;
                    }
                    float t1 = (lo - oa) / v, t2 = (hi - oa) / v;
                    if (t1 > t2) std::swap(t1, t2);
                    tmin = std::max(tmin, t1);
                    tmax = std::min(tmax, t2);
                    miss = tmin > tmax;
                }
                if (!miss && tmin < bestT) bestT = tmin, best = c;
            }
            benchmark::DoNotOptimize(best);
            hits += best ? 1 : 0;
        }
    }
    Report(state, rays.size(), hits);
}
BENCHMARK(BM_RaycastEveryColliderPerRay);

}  // namespace
