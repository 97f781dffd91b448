// Ray casts against a 16 x 9 board of cell-sized tile colliders under a canvas, the way the link
// search and the dead-board walk cast them. Every benchmark reports ns per ray ("per_ray"); the
// paired ones time an anchor and the subject by turns in each iteration and report the ratio
// ("ratio", subject / anchor), which holds up on a busy machine where absolute times do not.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#if PAIRLANE_HAVE_BOX2D
#include <box2d/box2d.h>
#endif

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

// A ray as a search along rows and columns holds it: the axis (0: x, 1: y) and the sense.
struct AxisRay {
    Vec2 origin;
    int axis;
    bool forward;
};

std::vector<AxisRay> Typed(const std::vector<Ray>& rays) {
    std::vector<AxisRay> out;
    for (const Ray& r : rays)
        out.push_back(
            {r.origin, r.direction.y == 0 ? 0 : 1, r.direction.x > 0 || r.direction.y > 0});
    return out;
}

// The anchor: occupancy bitsets of the board's cells, written the plain way, answering the same
// rays with what a caller needs: the cell met (or -1) and the distance to where the ray enters it.
class PlainBitsets {
public:
    struct Met {
        int cell = -1;
        float distance = 0;
    };

    explicit PlainBitsets(const Board& b) {
        pitch_ = kCell / kCanvasUnitsPerWorldUnit;
        const Vec2 first = b.tiles.front()->transform().position().xy();
        x0_ = first.x - pitch_ / 2;
        y0_ = first.y + pitch_ / 2;  // the top edge; rows run downwards
        inv_ = 1 / pitch_;
        // The faces a ray enters a cell by, per column and row and sense.
        for (int k = 0; k <= std::max(kCols, kRows); ++k) {
            xFace_[k] = x0_ + static_cast<float>(k) * pitch_;
            yFace_[k] = y0_ - static_cast<float>(k) * pitch_;
        }
        for (int i = 0; i < kCols * kRows; ++i) {
            if (!b.tiles[static_cast<size_t>(i)]->enabled()) continue;
            rows_[i / kCols] |= uint64_t{1} << (i % kCols);
            cols_[i % kCols] |= uint64_t{1} << (i / kCols);
        }
    }
    [[gnu::always_inline]] Met Cast(const AxisRay& ray) const {
        const Vec2 o = ray.origin;
        // Truncation after a bias is floor for the lane cells too.
        const int c = static_cast<int>((o.x - x0_) * inv_ + 8) - 8;
        const int r = static_cast<int>((y0_ - o.y) * inv_ + 8) - 8;
        if (ray.axis == 0) {
            if (r < 0 || r >= kRows) return {};
            const int k = Scan(rows_[r], c, ray.forward);
            if (k < 0) return {};
            const float face = xFace_[ray.forward ? k : k + 1];
            return {r * kCols + k, ray.forward ? face - o.x : o.x - face};
        }
        if (c < 0 || c >= kCols) return {};
        const int k = Scan(cols_[c], r, !ray.forward);
        if (k < 0) return {};
        const float face = yFace_[ray.forward ? k + 1 : k];
        return {k * kCols + c, ray.forward ? face - o.y : o.y - face};
    }

private:
    // The nearest set bit above `from` (up) or below it.
    static int Scan(uint64_t bits, int from, bool up) {
        if (up) {
            if (from + 1 >= 64) return -1;
            if (from + 1 > 0) bits &= ~uint64_t{0} << (from + 1);
            return bits ? std::countr_zero(bits) : -1;
        }
        if (from <= 0) return -1;
        if (from < 64) bits &= (uint64_t{1} << from) - 1;
        return bits ? 63 - std::countl_zero(bits) : -1;
    }
    float x0_ = 0, y0_ = 0, inv_ = 1, pitch_ = 1;
    uint64_t rows_[kRows] = {}, cols_[kCols] = {};
    float xFace_[std::max(kCols, kRows) + 1] = {}, yFace_[std::max(kCols, kRows) + 1] = {};
};

// Times `anchor` and `subject` (each answering every ray once, returning the hits) by turns;
// the iteration time is the subject's.
template <class Anchor, class Subject>
void Paired(benchmark::State& state, size_t rays, Anchor anchor, Subject subject) {
    using Clock = std::chrono::steady_clock;
    double anchorS = 0, subjectS = 0;
    int hits = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(anchor());
        const auto t1 = Clock::now();
        hits += subject();
        const auto t2 = Clock::now();
        anchorS += std::chrono::duration<double>(t1 - t0).count();
        subjectS += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    const double n = static_cast<double>(state.iterations()) * static_cast<double>(rays);
    state.counters["per_ray"] = subjectS / n * 1e9;
    state.counters["anchor_per_ray"] = anchorS / n * 1e9;
    state.counters["ratio"] = subjectS / anchorS;
    state.counters["hit_share"] = static_cast<double>(hits) / n;
}

// An axis ray against the plain bitset scan of the same rays: through a caster's lean axis entry
// (the box met and its distance), through a caster's Raycast (the full hit), through
// Physics2D::Raycast, and through a caster's loop over a list of origins (as the link search
// casts its third segments).
void BM_AxisRayVsBitsets(benchmark::State& state) {
    const int variant = static_cast<int>(state.range(0));
    const int entry = static_cast<int>(state.range(1));
    Board b(Keep(variant));
    static const char* const kEntries[] = {" CastAxis", " caster Raycast", " Raycast", " CastEach"};
    state.SetLabel(std::string(BoardName(variant)) + kEntries[entry]);
    const std::vector<Ray> rays = b.AxisRays();
    const std::vector<AxisRay> typed = Typed(rays);
    // The same rays a direction at a time, as a search casts its list of cells (entry 3 and its
    // anchor take them so).
    std::vector<std::vector<Vec2>> origins(4);
    for (const AxisRay& r : typed)
        origins[static_cast<size_t>(r.axis * 2 + (r.forward ? 0 : 1))].push_back(r.origin);
    const PlainBitsets plain(b);
    const Engine& eng = *b.eng;
    Paired(
        state, rays.size(),
        [&] {
            int hits = 0;
            // Against the loop over a list, the anchor too is written once per direction.
            const auto each = [&]<int Axis, bool Forward>(const std::vector<Vec2>& from) {
                for (const Vec2 o : from) {
                    const PlainBitsets::Met met = plain.Cast({o, Axis, Forward});
                    benchmark::DoNotOptimize(met.cell);
                    benchmark::DoNotOptimize(met.distance);
                    hits += met.cell >= 0 ? 1 : 0;
                }
            };
            if (entry == 3) {
                each.template operator()<0, true>(origins[0]);
                each.template operator()<0, false>(origins[1]);
                each.template operator()<1, true>(origins[2]);
                each.template operator()<1, false>(origins[3]);
                return hits;
            }
            for (const AxisRay& r : typed) {
                const PlainBitsets::Met met = plain.Cast(r);
                benchmark::DoNotOptimize(met.cell);
                benchmark::DoNotOptimize(met.distance);
                hits += met.cell >= 0 ? 1 : 0;
            }
            return hits;
        },
        [&] {
            int hits = 0;
            if (entry == 0) {
                const RayCaster2D c = Physics2D::Caster(eng);
                for (const AxisRay& r : typed) {
                    const RayIndexHit h = c.CastAxis(r.origin, r.axis, r.forward);
                    benchmark::DoNotOptimize(h.box);
                    benchmark::DoNotOptimize(h.distance);
                    hits += h ? 1 : 0;
                }
            } else if (entry == 3) {
                const RayCaster2D c = Physics2D::Caster(eng);
                for (int dir = 0; dir < 4; ++dir) {
                    const std::vector<Vec2>& from = origins[static_cast<size_t>(dir)];
                    c.CastEach(from.data(), from.size(), dir / 2, dir % 2 == 0,
                               [&](RayIndexHit h, size_t) {
                                   benchmark::DoNotOptimize(h.box);
                                   benchmark::DoNotOptimize(h.distance);
                                   hits += h ? 1 : 0;
                                   return false;
                               });
                }
            } else if (entry == 1) {
                const RayCaster2D c = Physics2D::Caster(eng);
                for (const Ray& r : rays) {
                    const RaycastHit2D h = c.Raycast(r.origin, r.direction);
                    benchmark::DoNotOptimize(h);
                    hits += h ? 1 : 0;
                }
            } else {
                for (const Ray& r : rays) {
                    RaycastHit2D h = Physics2D::Raycast(eng, r.origin, r.direction);
                    benchmark::DoNotOptimize(h);
                    hits += h ? 1 : 0;
                }
            }
            return hits;
        });
}
BENCHMARK(BM_AxisRayVsBitsets)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The same rays in Box2D 2.4 (static bodies with box fixtures, closest hit), against the caster:
// here the ratio is Box2D / caster, how many times faster the caster is.
void BM_AxisRayBox2DVsCaster(benchmark::State& state) {
#if PAIRLANE_HAVE_BOX2D
    const int variant = static_cast<int>(state.range(0));
    Board b(Keep(variant));
    state.SetLabel(BoardName(variant));
    const std::vector<Ray> rays = b.AxisRays();
    const std::vector<AxisRay> typed = Typed(rays);
    b2World world(b2Vec2(0, 0));
    const float half = kCell / kCanvasUnitsPerWorldUnit / 2;
    for (BoxCollider2D* c : b.tiles) {
        if (!c->enabled()) continue;
        b2BodyDef def;
        const Vec2 p = c->transform().position().xy();
        def.position.Set(p.x, p.y);
        b2PolygonShape box;
        box.SetAsBox(half, half);
        world.CreateBody(&def)->CreateFixture(&box, 0);
    }
    struct Closest : b2RayCastCallback {
        b2Fixture* fixture = nullptr;
        float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float fraction) override {
            fixture = f;
            return fraction;
        }
    };
    constexpr float kReach = 100;  // world units, far beyond the board
    const Engine& eng = *b.eng;
    Paired(
        state, rays.size(),
        [&] {
            // What Box2D's callback is given: the collider met and how far along.
            int hits = 0;
            const RayCaster2D c = Physics2D::Caster(eng);
            for (const AxisRay& r : typed) {
                const RayIndexHit h = c.CastAxis(r.origin, r.axis, r.forward);
                if (!h) continue;
                benchmark::DoNotOptimize(c.collider(h));
                benchmark::DoNotOptimize(h.distance);
                ++hits;
            }
            return hits;
        },
        [&] {
            int hits = 0;
            for (const Ray& r : rays) {
                Closest cb;
                const b2Vec2 from(r.origin.x, r.origin.y);
                const b2Vec2 to(r.origin.x + r.direction.x * kReach,
                                r.origin.y + r.direction.y * kReach);
                world.RayCast(&cb, from, to);
                benchmark::DoNotOptimize(cb.fixture);
                hits += cb.fixture ? 1 : 0;
            }
            return hits;
        });
#else
    state.SkipWithError("Box2D 2.4 is not installed (Debian libbox2d-dev): skipped");
    for (auto _ : state) {
    }
#endif
}
BENCHMARK(BM_AxisRayBox2DVsCaster)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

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
