// The grid-backed ray index against the plain every-box slab test it replaces.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/physics/ray_index.h"

using namespace engine;

namespace {

// Test data from its own generator: the draws are the same whatever engines live.
RandomSource& Rng() {
    static RandomSource rng;
    return rng;
}

constexpr float kInf = std::numeric_limits<float>::infinity();

struct RefHit {
    int box = -1;
    float distance = 0;
};

// Every box in order, first-best wins: the behaviour the index must reproduce exactly.
RefHit Reference(const std::vector<RayBox>& boxes, Vec2 o, Vec2 d, float maxDistance = kInf) {
    RefHit best;
    float bestT = maxDistance;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const RayBox& b = boxes[i];
        if (!std::isfinite(b.min.x) || !std::isfinite(b.min.y) || !std::isfinite(b.max.x) ||
            !std::isfinite(b.max.y) || b.min.x > b.max.x || b.min.y > b.max.y)
            continue;
        if (o.x >= b.min.x && o.x <= b.max.x && o.y >= b.min.y && o.y <= b.max.y) continue;
        float tmin = 0, tmax = kInf;
        bool miss = false;
        for (int axis = 0; axis < 2 && !miss; ++axis) {
            float oa = axis ? o.y : o.x;
            float v = axis ? d.y : d.x;
            float lo = axis ? b.min.y : b.min.x;
            float hi = axis ? b.max.y : b.max.x;
            if (v == 0) {
                if (oa < lo || oa > hi) miss = true;
                continue;
            }
            float t1 = (lo - oa) / v, t2 = (hi - oa) / v;
            if (t1 > t2) std::swap(t1, t2);
            tmin = std::max(tmin, t1);
            tmax = std::min(tmax, t2);
            if (tmin > tmax) miss = true;
        }
        if (miss || tmin > bestT) continue;
        if (best.box < 0 || tmin < bestT) {
            bestT = tmin;
            best = {static_cast<int>(i), tmin};
        }
    }
    return best;
}

float Uniform(float lo, float hi) {
    return lo + (hi - lo) * Rng().Value();
}

Vec2 Unit(Vec2 v) {
    Vec2 u;
    EXPECT_TRUE(NormalizeRayDirection(v, u));
    return u;
}

struct Ray {
    Vec2 origin, direction;
};

// Casts every ray both ways through the index and compares with the reference; stops at the
// first few mismatches so a failure stays readable.
void CrossCheck(const std::string& scene, const std::vector<RayBox>& boxes,
                const std::vector<Ray>& rays, float maxDistance = kInf) {
    RayIndex index;
    index.Build(boxes);
    int failures = 0;
    for (const Ray& r : rays) {
        RefHit want = Reference(boxes, r.origin, r.direction, maxDistance);
        for (int general = 0; general < 2; ++general) {
            RayIndexHit got = general ? index.CastGeneral(r.origin, r.direction, maxDistance)
                                      : index.Cast(r.origin, r.direction, maxDistance);
            int gotBox = got ? static_cast<int>(got.box) : -1;
            bool same = gotBox == want.box && (!got || got.distance == want.distance);
            if (!same && ++failures <= 5)
                ADD_FAILURE() << scene << (general ? " general" : " cast") << ": origin ("
                              << r.origin.x << ", " << r.origin.y << ") dir (" << r.direction.x
                              << ", " << r.direction.y << ") want box " << want.box << " at "
                              << want.distance << ", got " << gotBox << " at " << got.distance;
        }
    }
}

const std::vector<Vec2> kAxisDirs = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

std::vector<Ray> AxisAndDiagonalRays(const std::vector<Vec2>& origins) {
    std::vector<Vec2> dirs = kAxisDirs;
    for (Vec2 d : std::vector<Vec2>{{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {2, 1}, {-1, 3}, {3, -2}})
        dirs.push_back(Unit(d));
    std::vector<Ray> rays;
    for (Vec2 o : origins)
        for (Vec2 d : dirs)
            rays.push_back({o, d});
    return rays;
}

}  // namespace

TEST(RayIndex, NormalizedAxisDirectionsAreExact) {
    Vec2 u;
    ASSERT_TRUE(NormalizeRayDirection({0.79f, 0}, u));
    EXPECT_EQ(u, Vec2(1, 0));
    ASSERT_TRUE(NormalizeRayDirection({0, -1e-30f}, u));
    EXPECT_EQ(u, Vec2(0, -1));
    ASSERT_TRUE(NormalizeRayDirection({3e38f, 3e38f}, u));  // would overflow squared
    EXPECT_NEAR(u.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_FALSE(NormalizeRayDirection({0, 0}, u));
    EXPECT_FALSE(NormalizeRayDirection({NAN, 1}, u));
    EXPECT_FALSE(NormalizeRayDirection({kInf, 0}, u));
}

// Unit cells on integer coordinates: shared edges, shared corners and rays running exactly along
// them, the cases where float rounding and cell borders meet.
TEST(RayIndex, MatchesReferenceOnTouchingLatticeBoxes) {
    Rng().InitState(7);
    for (int round = 0; round < 6; ++round) {
        std::vector<RayBox> boxes;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x) {
                if (Rng().Value() < 0.45f) continue;
                int w = Rng().Value() < 0.2f ? 2 : 1, h = Rng().Value() < 0.2f ? 2 : 1;
                boxes.push_back({{float(x), float(y)}, {float(x + w), float(y + h)}});
            }
        if (round == 5)  // one degenerate line and one point among them
            boxes.push_back({{3, 2}, {3, 5}}), boxes.push_back({{7, 7}, {7, 7}});
        std::vector<Vec2> origins;
        for (int y = -4; y <= 20; ++y)
            for (int x = -4; x <= 28; ++x)
                origins.push_back({x * 0.5f, y * 0.5f});
        CrossCheck("lattice " + std::to_string(round), boxes, AxisAndDiagonalRays(origins));
    }
}

// The game's board: cell-sized tiles on a 0.79 pitch, as the canvas puts them in world units,
// with rays from every cell centre and the lane around the board.
TEST(RayIndex, MatchesReferenceOnTileBoards) {
    Rng().InitState(11);
    const float pitch = 0.79f;
    for (float keep : {1.0f, 0.5f, 0.1f}) {
        std::vector<RayBox> boxes;
        std::vector<Vec2> origins;
        for (int row = -1; row <= 9; ++row)
            for (int col = -1; col <= 16; ++col) {
                Vec2 c{(-8 * 79 + 39.5f + col * 79) * 0.01f,
                       (4 * 79 + 39.5f - 79 - row * 79) * 0.01f};
                origins.push_back(c);
                bool onBoard = row >= 0 && row < 9 && col >= 0 && col < 16;
                if (onBoard && Rng().Value() < keep)
                    boxes.push_back(
                        {{c.x - pitch / 2, c.y - pitch / 2}, {c.x + pitch / 2, c.y + pitch / 2}});
            }
        CrossCheck("board keep " + std::to_string(keep), boxes, AxisAndDiagonalRays(origins));
    }
}

// Edges and rays a hair off the cell borders, around the inset by which boxes are placed in
// cells: a misplaced box or a lookup in the wrong line shows up here.
TEST(RayIndex, MatchesReferenceNearCellBorders) {
    Rng().InitState(31);
    const float jitter[] = {0, 2e-4f, -2e-4f, 9e-4f, -9e-4f, 1.1e-3f, -1.1e-3f, 2.5e-3f, -2.5e-3f};
    auto pick = [&] { return jitter[static_cast<size_t>(Rng().Range(0, 9))]; };
    std::vector<RayBox> boxes;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            if (Rng().Value() < 0.3f) continue;
            boxes.push_back({{x + pick(), y + pick()}, {x + 1 + pick(), y + 1 + pick()}});
        }
    std::vector<Vec2> origins;
    for (int y = -1; y <= 9; ++y)
        for (int x = -1; x <= 13; ++x)
            for (int i = 0; i < 3; ++i)
                origins.push_back({x + (i == 1 ? 0.5f : pick()), y + (i == 2 ? 0.5f : pick())});
    CrossCheck("borders", boxes, AxisAndDiagonalRays(origins));
}

// Far from the origin, faces a few units in the last place apart round to the same distance;
// the earlier box must win then, as with the one-by-one test.
TEST(RayIndex, RoundedTiesGoToTheEarlierBox) {
    const float face = 1000.0f, next = std::nextafter(std::nextafter(face, 2000.0f), 2000.0f);
    // The later box (id 1) has the nearer face; from far away both are met at one distance.
    std::vector<RayBox> boxes = {{{next, 0}, {next + 1, 1}}, {{face, 0}, {face + 1, 1}}};
    for (int i = 0; i < 8; ++i)  // the cell size comes from the median box
        boxes.push_back({{2000.0f + 2 * i, 5}, {2001.0f + 2 * i, 6}});
    const Vec2 far{-40000.0f, 0.5f}, near{990.0f, 0.5f};
    ASSERT_EQ(Reference(boxes, far, {1, 0}).box, 0);
    ASSERT_EQ(Reference(boxes, near, {1, 0}).box, 1);
    CrossCheck("rounded ties", boxes, {{far, {1, 0}}, {near, {1, 0}}});
    std::vector<RayBox> mirrored;
    for (const RayBox& b : boxes)
        mirrored.push_back({{-b.max.x, b.min.y}, {-b.min.x, b.max.y}});
    ASSERT_EQ(Reference(mirrored, {40000.0f, 0.5f}, {-1, 0}).box, 0);
    CrossCheck("rounded ties back", mirrored, {{{40000.0f, 0.5f}, {-1, 0}}});
}

// Random boxes of widely different sizes, overlapping, some of no width, some spanning many
// cells; random origins and directions plus axis rays.
TEST(RayIndex, MatchesReferenceOnRandomBoxes) {
    Rng().InitState(12345);
    for (int round = 0; round < 4; ++round) {
        std::vector<RayBox> boxes;
        int n = 300 + round * 500;
        for (int i = 0; i < n; ++i) {
            Vec2 c{Uniform(-50, 50), Uniform(-50, 50)};
            float w = std::exp(Uniform(-4, 3)), h = std::exp(Uniform(-4, 3));
            float roll = Rng().Value();
            if (roll < 0.05f) w = 0;
            if (roll > 0.98f) w = 60, h = 40;  // oversized
            boxes.push_back({{c.x - w / 2, c.y - h / 2}, {c.x + w / 2, c.y + h / 2}});
        }
        std::vector<Ray> rays;
        for (int i = 0; i < 1500; ++i) {
            Vec2 o{Uniform(-70, 70), Uniform(-70, 70)};
            if (i % 5 == 0) {
                const RayBox& b = boxes[static_cast<size_t>(Rng().Range(0, n))];
                o = i % 10 ? b.min : Vec2{b.max.x, b.min.y};  // on a corner
            }
            float a = Uniform(0, 6.2831853f);
            Vec2 d = i % 3 == 0 ? kAxisDirs[static_cast<size_t>(i / 3 % 4)]
                                : Unit({std::cos(a), std::sin(a)});
            rays.push_back({o, d});
        }
        CrossCheck("random " + std::to_string(round), boxes, rays);
        CrossCheck("random limited " + std::to_string(round), boxes, rays, 20.0f);
    }
}

// Clusters far apart force a coarse grid; the answers must not change.
TEST(RayIndex, MatchesReferenceOnFarApartClusters) {
    Rng().InitState(99);
    std::vector<RayBox> boxes;
    const std::vector<Vec2> centres = {{-20000, 0}, {15000, 8000}, {0, -30000}, {3, 4}};
    for (Vec2 c : centres)
        for (int i = 0; i < 60; ++i) {
            Vec2 p{c.x + Uniform(-20, 20), c.y + Uniform(-20, 20)};
            float w = Uniform(0.5f, 3), h = Uniform(0.5f, 3);
            boxes.push_back({{p.x - w, p.y - h}, {p.x + w, p.y + h}});
        }
    std::vector<Ray> rays;
    for (int i = 0; i < 2000; ++i) {
        Vec2 c = centres[static_cast<size_t>(i % 4)];
        Vec2 o{c.x + Uniform(-30, 30), c.y + Uniform(-30, 30)};
        Vec2 toward = centres[static_cast<size_t>((i / 4) % 4)] - o;
        Vec2 d = i % 2 ? kAxisDirs[static_cast<size_t>(i / 2 % 4)]
                       : Unit({toward.x + Uniform(-5, 5), toward.y + Uniform(-5, 5)});
        if (d.x == 0 && d.y == 0) d = {1, 0};
        rays.push_back({o, d});
    }
    CrossCheck("clusters", boxes, rays);
}

TEST(RayIndex, BoxesThatAreNotFiniteOrInvertedAreNeverMet) {
    RayIndex index;
    index.Build({{{NAN, 0}, {1, 1}}, {{2, -kInf}, {3, kInf}}, {{6, 1}, {5, 0}}, {{8, 0}, {9, 1}}});
    RayIndexHit h = index.Cast({0, 0.5f}, {1, 0});
    ASSERT_TRUE(h);
    EXPECT_EQ(h.box, 3u);
    EXPECT_EQ(h.distance, 8.0f);
    EXPECT_FALSE(RayIndex().Cast({0, 0}, {1, 0}));  // never built: empty
}
