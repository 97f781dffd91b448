#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/ray_index.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

BoxCollider2D& MakeBox(Engine& eng, const std::string& name, Vec2 centre, Vec2 size,
                       Transform* parent = nullptr) {
    GameObject& go = eng.CreateObject(name, parent);
    go.transform().SetLocalPosition(centre);
    auto& c = go.AddComponent<BoxCollider2D>();
    c.SetSize(size);
    return c;
}

// "t3" and the like. Appended, not "t" + std::to_string(i): GCC 12 at -O3 falsely reports an
// overlapping copy (-Wrestrict) in that concatenation.
std::string Numbered(const char* prefix, size_t i) {
    return std::string(prefix).append(std::to_string(i));
}

std::string HitName(const RaycastHit2D& h) {
    return h ? h.collider->gameObject().name : "-";
}

// Every collider the test made, in creation order, tested one by one: what the casts must match.
RaycastHit2D Reference(const std::vector<BoxCollider2D*>& all, Vec2 o, Vec2 dir) {
    RaycastHit2D best;
    Vec2 d;
    if (!NormalizeRayDirection(dir, d)) return best;
    for (BoxCollider2D* c : all) {
        if (!c->isActiveAndEnabled()) continue;
        auto b = c->WorldBounds();
        float t;
        if (!RayEntersBox({b.min, b.max}, o, d, t)) continue;
        if (!best || t < best.distance) {
            best.collider = c;
            best.distance = t;
            best.point = o + d * t;
        }
    }
    return best;
}

}  // namespace

TEST(Physics2D, ReportsNearestHitWithDistanceAndPoint) {
    Engine eng;
    MakeBox(eng, "far", {9, 0}, {2, 2});
    MakeBox(eng, "near", {4, 0}, {2, 2});
    MakeBox(eng, "above", {4, 5}, {2, 2});
    RaycastHit2D h = Physics2D::Raycast({0, 0}, {5, 0});  // direction need not be unit
    ASSERT_TRUE(h);
    EXPECT_EQ(HitName(h), "near");
    EXPECT_FLOAT_EQ(h.distance, 3);
    EXPECT_EQ(h.point, Vec2(3, 0));
    EXPECT_EQ(h.transform(), &h.collider->transform());

    EXPECT_EQ(HitName(Physics2D::Raycast({0, 0}, {-1, 0})), "-");
    EXPECT_EQ(HitName(Physics2D::Raycast({4, -3}, {0, 1})), "near");
    EXPECT_EQ(HitName(Physics2D::Raycast({4, 2.5f}, {0, 1})), "above");
    EXPECT_EQ(HitName(Physics2D::Raycast(eng, {0, 0}, {1, 0}, 2.9f)), "-");  // beyond max
    EXPECT_EQ(HitName(Physics2D::Raycast(eng, {0, 0}, {1, 0}, 3.0f)), "near");
}

TEST(Physics2D, DiagonalRaysEnterAtTheRightFace) {
    Engine eng;
    MakeBox(eng, "box", {3, 3}, {2, 2});
    RaycastHit2D h = Physics2D::Raycast({0, 0}, {1, 1});
    ASSERT_TRUE(h);
    EXPECT_NEAR(h.distance, 2 * std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(h.point.x, 2, 1e-5f);
    EXPECT_NEAR(h.point.y, 2, 1e-5f);
    // Steep ray from below: enters through the bottom face.
    h = Physics2D::Raycast({2.5f, 0}, {0.25f, 1});
    ASSERT_TRUE(h);
    EXPECT_NEAR(h.point.y, 2, 1e-5f);
    EXPECT_NEAR(h.point.x, 3, 1e-5f);
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 3}));  // passes left of it
}

TEST(Physics2D, ColliderContainingTheOriginIsNotReported) {
    Engine eng;
    MakeBox(eng, "self", {0, 0}, {1, 1});
    MakeBox(eng, "next", {1, 0}, {1, 1});   // touching: shares the edge x = 0.5
    MakeBox(eng, "big", {0, 0}, {10, 10});  // contains everything here
    // From the centre of "self": "self" and "big" contain the origin; "next" starts at 0.5.
    RaycastHit2D h = Physics2D::Raycast({0, 0}, {1, 0});
    EXPECT_EQ(HitName(h), "next");
    EXPECT_FLOAT_EQ(h.distance, 0.5f);
    // On the shared edge both touching boxes contain the origin (boxes are closed).
    EXPECT_EQ(HitName(Physics2D::Raycast({0.5f, 0}, {1, 0})), "-");
    EXPECT_EQ(HitName(Physics2D::Raycast({0, 0}, {-1, 0})), "-");
}

TEST(Physics2D, DisabledCollidersAndInactiveObjectsAreSkipped) {
    Engine eng;
    BoxCollider2D& a = MakeBox(eng, "a", {2, 0}, {1, 1});
    GameObject& holder = eng.CreateObject("holder");
    BoxCollider2D& b = MakeBox(eng, "b", {4, 0}, {1, 1}, &holder.transform());
    MakeBox(eng, "c", {6, 0}, {1, 1});
    EXPECT_EQ(HitName(Physics2D::Raycast({0, 0}, {1, 0})), "a");
    a.SetEnabled(false);
    EXPECT_EQ(HitName(Physics2D::Raycast({0, 0}, {1, 0})), "b");
    b.gameObject().SetActive(false);
    EXPECT_EQ(HitName(Physics2D::Raycast({0, 0}, {1, 0})), "c");
    b.gameObject().SetActive(true);
    holder.SetActive(false);  // an inactive parent switches the child off too
    EXPECT_EQ(HitName(Physics2D::Raycast({0, 0}, {1, 0})), "c");
    EXPECT_EQ(Physics2D::ColliderCount(eng), 1);
    holder.SetActive(true);
    a.SetEnabled(true);
    EXPECT_EQ(HitName(Physics2D::Raycast({0, 0}, {1, 0})), "a");
}

// Boxes are closed: a ray running exactly along an edge meets the box, and a ray through a
// corner point meets it there. Along a shared edge the two boxes on either side are met at the
// same distance; the earlier created wins. Axis rays and the general sweep agree on all of it.
TEST(Physics2D, EdgesAndCornersOfTouchingBoxes) {
    Engine eng;
    // Two rows of unit tiles sharing the edge y = 0.5 (lower row created first), columns 2..4.
    for (int col = 2; col <= 4; ++col)
        MakeBox(eng, Numbered("lo", col), {float(col), 0}, {1, 1});
    for (int col = 2; col <= 4; ++col)
        MakeBox(eng, Numbered("hi", col), {float(col), 1}, {1, 1});
    MakeBox(eng, "post", {8, 3}, {1, 1});
    const float r2 = std::sqrt(2.0f);
    struct Case {
        Vec2 origin, dir;
        const char* want;
        float distance;
    };
    const Case cases[] = {
        {{0, 0.5f}, {1, 0}, "lo2", 1.5f},            // along the shared edge: tie, first created
        {{0, 1.5f}, {1, 0}, "hi2", 1.5f},            // along the top edge of the upper row
        {{0, -0.5f}, {1, 0}, "lo2", 1.5f},           // along the bottom edge
        {{0, 1.5001f}, {1, 0}, "-", 0},              // just above: nothing
        {{0, 0.5f}, {-1, 0}, "-", 0},                // the other way along the edge
        {{2.5f, -3}, {0, 1}, "lo2", 2.5f},           // up the shared vertical edge of lo2 and lo3
        {{3.5f, 5}, {0, -1}, "hi3", 3.5f},           // down the edge between hi3 and hi4
        {{8.5f, 10}, {0, -1}, "post", 6.5f},         // down the right edge of the lone box
        {{0, -1}, {1, 1}, "lo2", 1.5f * r2},         // through the corner lo2 and hi2 share
        {{0, -2}, {1, 1}, "lo2", 1.5f * r2},         // in at lo2's lower left corner
        {{2, -3}, {1, 1}, "lo4", 2.5f * r2},         // grazes only lo4's lower right corner
        {{2.0001f, -3}, {1, 1}, "post", 5.5f * r2},  // misses that corner, goes on to post
        {{6, 1}, {1, 1}, "post", 1.5f * r2},         // along post's diagonal, corner first
        {{10, 5}, {-1, -1}, "post", 1.5f * r2},      // the same diagonal from the other side
        {{5, 3.5f}, {-1, 0}, "-", 0},                // away from everything
        {{2, 0}, {0, 1}, "hi2", 0.5f},               // from inside lo2, into hi2 at once
    };
    // The same boxes, in creation order, for the band sweep that other directions take.
    std::vector<BoxCollider2D*> all = eng.FindObjectsOfType<BoxCollider2D>();
    std::vector<RayBox> boxes;
    for (BoxCollider2D* c : all)
        boxes.push_back({c->WorldBounds().min, c->WorldBounds().max});
    RayIndex general;
    general.Build(boxes);
    for (const Case& c : cases) {
        RaycastHit2D h = Physics2D::Raycast(c.origin, c.dir);
        SCOPED_TRACE(std::to_string(c.origin.x) + "," + std::to_string(c.origin.y) + " dir " +
                     std::to_string(c.dir.x) + "," + std::to_string(c.dir.y));
        EXPECT_EQ(HitName(h), c.want);
        Vec2 d;
        ASSERT_TRUE(NormalizeRayDirection(c.dir, d));
        RayIndexHit g = general.CastGeneral(c.origin, d);
        EXPECT_EQ(g ? all[g.box] : nullptr, h.collider);
        if (h) {
            EXPECT_NEAR(h.distance, c.distance, 1e-5f);
            EXPECT_EQ(g.distance, h.distance);
        }
    }
}

TEST(Physics2D, BoxesOfDifferentSizesAndOverlaps) {
    Engine eng;
    MakeBox(eng, "wall", {10, 0}, {1, 100});
    MakeBox(eng, "pebble", {5, 0.2f}, {0.1f, 0.1f});
    MakeBox(eng, "slab", {6, -3}, {4, 4});  // spans y -5..-1
    MakeBox(eng, "inside-slab", {6, -3}, {1, 1});
    EXPECT_EQ(HitName(Physics2D::Raycast({0, 0.2f}, {1, 0})), "pebble");
    EXPECT_EQ(HitName(Physics2D::Raycast({0, 0.3f}, {1, 0})), "wall");
    EXPECT_EQ(HitName(Physics2D::Raycast({0, -3}, {1, 0})), "slab");
    EXPECT_EQ(HitName(Physics2D::Raycast({6, -3}, {1, 0})), "wall");  // inside both: skipped
    EXPECT_EQ(HitName(Physics2D::Raycast({6, 10}, {0, -1})), "slab");
    EXPECT_EQ(HitName(Physics2D::Raycast({100, 40}, {-1, 0})), "wall");
    EXPECT_EQ(HitName(Physics2D::Raycast({1000, 1000}, {-1, -1})), "wall");
}

// The cache is keyed on the world stamp: every change is seen by the very next cast, within the
// same frame, without a Step in between.
TEST(Physics2D, CacheFollowsChangesWithinTheFrame) {
    Engine eng;
    GameObject& parent = eng.CreateObject("parent");
    BoxCollider2D& a = MakeBox(eng, "a", {3, 0}, {1, 1}, &parent.transform());
    MakeBox(eng, "b", {6, 0}, {1, 1});
    auto cast = [&] { return Physics2D::Raycast({0, 0}, {1, 0}); };
    ASSERT_EQ(HitName(cast()), "a");

    a.transform().SetLocalPosition({3, 5});  // moved off the ray
    EXPECT_EQ(HitName(cast()), "b");
    parent.transform().SetLocalPosition({0, -5});  // the parent brings it back
    EXPECT_EQ(HitName(cast()), "a");
    parent.transform().SetLocalScale({0.5f, 1, 1});  // now centred at x 1.5, half as wide
    EXPECT_FLOAT_EQ(cast().distance, 1.25f);
    a.SetOffset({2, 0});  // local units: 1 world unit further
    EXPECT_FLOAT_EQ(cast().distance, 2.25f);
    a.SetSize({3, 1});  // world width 1.5
    EXPECT_FLOAT_EQ(cast().distance, 1.75f);
    a.SetEnabled(false);
    EXPECT_EQ(HitName(cast()), "b");
    a.SetEnabled(true);
    a.gameObject().SetActive(false);
    EXPECT_EQ(HitName(cast()), "b");
    MakeBox(eng, "fresh", {1, 0}, {0.5f, 0.5f});
    EXPECT_EQ(HitName(cast()), "fresh");
}

TEST(Physics2D, DirectFieldWritesReachTheCastsByTheNextFrame) {
    Engine eng;
    BoxCollider2D& a = MakeBox(eng, "a", {3, 0}, {1, 1});
    ASSERT_FLOAT_EQ(Physics2D::Raycast({0, 0}, {1, 0}).distance, 2.5f);
    a.size = {3, 1};
    a.offset = {0, 0};
    eng.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(Physics2D::Raycast({0, 0}, {1, 0}).distance, 1.5f);
}

// Destroyed objects stay in the world until the end-of-frame flush, like everything else in the
// engine; from then on no cast may see them or touch their memory.
TEST(Physics2D, DestroyedCollidersLeaveAtTheFlush) {
    Engine eng;
    BoxCollider2D& a = MakeBox(eng, "a", {2, 0}, {1, 1});
    BoxCollider2D& b = MakeBox(eng, "b", {4, 0}, {1, 1});
    MakeBox(eng, "c", {6, 0}, {1, 1});
    MakeBox(eng, "d", {8, 0}, {1, 1});
    ASSERT_EQ(HitName(Physics2D::Raycast({0, 0}, {1, 0})), "a");
    eng.Destroy(a.gameObject());
    EXPECT_EQ(HitName(Physics2D::Raycast({0, 0}, {1, 0})), "a");  // still there this frame
    eng.Step(1.0 / 60);
    EXPECT_EQ(HitName(Physics2D::Raycast({0, 0}, {1, 0})), "b");
    eng.Destroy(b);  // the component alone
    eng.Step(1.0 / 60);
    EXPECT_EQ(HitName(Physics2D::Raycast({0, 0}, {1, 0})), "c");
    EXPECT_EQ(Physics2D::ColliderCount(eng), 2);
}

namespace {

// Casts from inside the destroy flush, after an earlier object of the same flush is gone.
class CastOnDestroy : public Behaviour {
public:
    std::string* seen = nullptr;
    void OnDestroy() override { *seen = HitName(Physics2D::Raycast({0, 0}, {1, 0})); }
};

}  // namespace

TEST(Physics2D, CastsDuringTheDestroyFlushDoNotSeeFreedColliders) {
    Engine eng;
    BoxCollider2D& a = MakeBox(eng, "a", {2, 0}, {1, 1});
    MakeBox(eng, "b", {4, 0}, {1, 1});
    GameObject& watcher = eng.CreateObject("watcher");
    std::string seen;
    watcher.AddComponent<CastOnDestroy>().seen = &seen;
    ASSERT_EQ(HitName(Physics2D::Raycast({0, 0}, {1, 0})), "a");  // cache holds a
    eng.Destroy(a.gameObject());
    eng.Destroy(watcher);
    eng.Step(1.0 / 60);
    EXPECT_EQ(seen, "b");
}

TEST(Physics2D, CacheIsNotCarriedOverToTheNextEngine) {
    // The same storage, and the same sequence of world changes: the same address and stamp.
    std::optional<Engine> eng;
    for (float x : {2.0f, 5.0f}) {
        eng.emplace();
        MakeBox(*eng, "box", {x, 0}, {1, 1});
        EXPECT_FLOAT_EQ(Physics2D::Raycast({0, 0}, {1, 0}).distance, x - 0.5f);
        eng.reset();
    }
}

// Two engines side by side: each sees only its own colliders, counts only its own casts, keeps
// its own grid switch, and goes first or last without leaving the other anything dangling.
TEST(Physics2D, TwoEnginesKeepTheirOwnWorldsAndCounts) {
    for (bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst ? "first engine torn down first" : "second torn down first");
        std::optional<Engine> one, two;
        one.emplace();
        two.emplace();
        BoxCollider2D& a = MakeBox(*one, "a", {2, 0}, {1, 1});
        MakeBox(*one, "b", {4, 0}, {1, 1});
        MakeBox(*two, "c", {3, 0}, {1, 1});
        Physics2D::ResetStats(*one);
        Physics2D::ResetStats(*two);

        EXPECT_EQ(HitName(Physics2D::Raycast(*one, {0, 0}, {1, 0})), "a");
        EXPECT_EQ(HitName(Physics2D::Raycast(*one, {0, 0}, {-1, 0})), "-");
        {
            const RayCaster2D caster = Physics2D::Caster(*one);
            EXPECT_EQ(HitName(caster.Raycast({0, 0}, {1, 0})), "a");
        }
        EXPECT_EQ(HitName(Physics2D::Raycast(*two, {0, 0}, {1, 0})), "c");
        EXPECT_EQ(Physics2D::ColliderCount(*one), 2);
        EXPECT_EQ(Physics2D::ColliderCount(*two), 1);
        EXPECT_EQ(Physics2D::stats(*one).casts, 3u);
        EXPECT_EQ(Physics2D::stats(*two).casts, 1u);
        EXPECT_EQ(Physics2D::stats(*two).rebuilds, 1u);

        // The grid switched off in one engine only.
        Physics2D::UseAxisGrid(*one, false);
        const uint64_t gridOne = Physics2D::stats(*one).gridCasts;
        const uint64_t gridTwo = Physics2D::stats(*two).gridCasts;
        EXPECT_EQ(HitName(Physics2D::Raycast(*one, {0, 0}, {1, 0})), "a");
        EXPECT_EQ(HitName(Physics2D::Raycast(*two, {0, 0}, {1, 0})), "c");
        EXPECT_EQ(Physics2D::stats(*one).gridCasts, gridOne);
        EXPECT_EQ(Physics2D::stats(*two).gridCasts, gridTwo + 1);

        // A collider gone after its world was cast over is not met again.
        one->Destroy(a.gameObject());
        one->Step(1.0 / 60);
        EXPECT_EQ(HitName(Physics2D::Raycast(*one, {0, 0}, {1, 0})), "b");

        std::optional<Engine>& first = firstGoesFirst ? one : two;
        std::optional<Engine>& last = firstGoesFirst ? two : one;
        first.reset();
        EXPECT_EQ(HitName(Physics2D::Raycast(*last, {0, 0}, {1, 0})), firstGoesFirst ? "c" : "b");
        EXPECT_EQ(Physics2D::ColliderCount(*last), 1);
        // A new engine, perhaps in the storage of the one gone, starts empty.
        first.emplace();
        EXPECT_EQ(Physics2D::ColliderCount(*first), 0);
        EXPECT_EQ(Physics2D::stats(*first).casts, 0u);
        last.reset();
        first.reset();
    }
}

// Of boxes met at the same distance the one made first wins, however late it is awoken.
TEST(Physics2D, TiesGoToTheColliderMadeFirstEvenIfAwokenLater) {
    Engine eng;
    GameObject& off = eng.CreateObject("off");
    off.SetActive(false);
    MakeBox(eng, "early", {2, 0}, {1, 1}, &off.transform());
    MakeBox(eng, "late", {2, 0}, {1, 1});
    EXPECT_EQ(HitName(Physics2D::Raycast(eng, {0, 0}, {1, 0})), "late");
    off.SetActive(true);
    EXPECT_EQ(HitName(Physics2D::Raycast(eng, {0, 0}, {1, 0})), "early");
}

TEST(Physics2D, ObjectsMadeInABuildJoinWhenTheBuildEnds) {
    Engine eng;
    eng.Build([&] { MakeBox(eng, "built", {2, 0}, {1, 1}); });
    EXPECT_EQ(HitName(Physics2D::Raycast({0, 0}, {1, 0})), "built");
    GameObject& off = eng.CreateObject("off");
    off.SetActive(false);
    MakeBox(eng, "late", {1, 0}, {1, 1}, &off.transform());  // not awoken yet
    EXPECT_EQ(HitName(Physics2D::Raycast({0, 0}, {1, 0})), "built");
    off.SetActive(true);
    EXPECT_EQ(HitName(Physics2D::Raycast({0, 0}, {1, 0})), "late");
}

TEST(Physics2D, UnusableInputsMeetNothing) {
    Engine eng;
    MakeBox(eng, "a", {2, 0}, {1, 1});
    GameObject& lost = eng.CreateObject("lost");
    lost.transform().SetLocalPosition({NAN, 0});
    lost.AddComponent<BoxCollider2D>();
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {0, 0}));
    EXPECT_FALSE(Physics2D::Raycast({NAN, 0}, {1, 0}));
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {kInf, 0}));
    EXPECT_FALSE(Physics2D::Raycast(eng, {0, 0}, {1, 0}, -1));
    EXPECT_FALSE(Physics2D::Raycast(eng, {0, 0}, {1, 0}, NAN));
    EXPECT_EQ(HitName(Physics2D::Raycast({0, 0}, {1, 0})), "a");  // the NaN box is never met
    EXPECT_EQ(HitName(Physics2D::Raycast({-5, 0}, {1, 0})), "a");
}

// The game's layout: tiles are UI elements of a grid under a canvas scaled to world units, with
// colliders exactly cell-sized; casts run from cell centres along rows and columns.
TEST(Physics2D, TilesOnACanvasBoard) {
    Engine eng;
    GameObject& canvas = CreateCanvas(eng, "Canvas");
    GameObject& board = eng.CreateUiObject("Board", &canvas.transform(), {316, 237});
    auto& grid = board.AddComponent<GridLayoutGroup>();
    grid.cellSize = {79, 79};
    grid.constraintCount = 4;
    std::vector<BoxCollider2D*> tiles;
    for (int i = 0; i < 12; ++i) {
        GameObject& t = eng.CreateUiObject(Numbered("t", i), &board.transform(), {79, 79});
        auto& c = t.AddComponent<BoxCollider2D>();
        c.size = {79, 79};
        tiles.push_back(&c);
    }
    eng.Step(1.0 / 60);  // layout
    auto centre = [&](int i) { return tiles[static_cast<size_t>(i)]->transform().position().xy(); };
    const float pitch = 0.79f;
    // Neighbour to the right: entry half a pitch away.
    RaycastHit2D h = Physics2D::Raycast(centre(0), {1, 0});
    EXPECT_EQ(HitName(h), "t1");
    EXPECT_NEAR(h.distance, pitch / 2, 1e-5f);
    // Remove t1 and t2 (colliders off, as the removal step does): the ray reaches t3.
    tiles[1]->SetEnabled(false);
    tiles[2]->SetEnabled(false);
    h = Physics2D::Raycast(centre(0), {1, 0});
    EXPECT_EQ(HitName(h), "t3");
    EXPECT_NEAR(h.distance, 2.5f * pitch, 1e-5f);
    EXPECT_EQ(RoundToEven(Vec2::Distance(centre(3), centre(0)) / pitch) - 1, 2);
    // Down the first column from the lane above the board; up from the bottom row's lane.
    Vec2 above = centre(0) + Vec2{0, pitch};
    EXPECT_EQ(HitName(Physics2D::Raycast(above, {0, -1})), "t0");
    EXPECT_EQ(HitName(Physics2D::Raycast(centre(8) - Vec2{0, pitch}, {0, 1})), "t8");
    // Along the lane nothing is met; from an emptied cell the ray finds the next tile.
    EXPECT_FALSE(Physics2D::Raycast(above, {1, 0}));
    EXPECT_EQ(HitName(Physics2D::Raycast(centre(1), {0, -1})), "t5");
    EXPECT_EQ(HitName(Physics2D::Raycast(centre(1), {-1, 0})), "t0");
    // Layout passes that change nothing keep the cache.
    uint64_t stamp = eng.worldStamp();
    eng.Step(1.0 / 60);
    EXPECT_EQ(eng.worldStamp(), stamp);
}

// Hundreds of colliders made, moved, switched and destroyed at random, with casts in between,
// against every collider tested one by one.
TEST(Physics2D, MatchesOneByOneTestingThroughRandomChanges) {
    Engine eng;
    Random::InitState(2024);
    auto uniform = [](float lo, float hi) { return lo + (hi - lo) * Random::Value(); };
    std::vector<BoxCollider2D*> all;
    std::vector<GameObject*> groups;
    for (int g = 0; g < 4; ++g) {
        GameObject& grp = eng.CreateObject(Numbered("g", g));
        grp.transform().SetLocalPosition({uniform(-5, 5), uniform(-5, 5)});
        grp.transform().SetLocalScale({uniform(0.2f, 2), uniform(0.2f, 2), 1});
        if (g == 3) grp.transform().SetLocalRotation(30);  // moves the children's centres only
        groups.push_back(&grp);
    }
    auto make = [&] {
        Transform* parent = &groups[static_cast<size_t>(Random::Range(0, 4))]->transform();
        int col = Random::Range(-8, 8), row = Random::Range(-5, 5);
        bool aligned = Random::Value() < 0.6f;  // tiles touching exactly, or anything
        Vec2 pos = aligned ? Vec2{col * 1.0f, row * 1.0f} : Vec2{uniform(-10, 10), uniform(-6, 6)};
        Vec2 size = aligned ? Vec2{1, 1} : Vec2{uniform(0.05f, 4), uniform(0.05f, 4)};
        BoxCollider2D& c = MakeBox(eng, Numbered("c", all.size()), pos, size, parent);
        if (!aligned && Random::Value() < 0.3f) {  // an offset, turned by the object's rotation
            c.SetOffset({uniform(-1, 1), uniform(-1, 1)});
            c.transform().SetLocalRotation(uniform(-90, 90));
        }
        all.push_back(&c);
    };
    for (int i = 0; i < 200; ++i)
        make();
    int compared = 0, hits = 0;
    for (int round = 0; round < 40; ++round) {
        for (int k = 0; k < 8; ++k) {
            BoxCollider2D* c = all[static_cast<size_t>(Random::Range(0, int(all.size())))];
            switch (Random::Range(0, 5)) {
                case 0:
                    c->SetEnabled(!c->enabled());
                    break;
                case 1:
                    c->gameObject().SetActive(!c->gameObject().activeSelf());
                    break;
                case 2:
                    c->transform().SetLocalPosition(
                        {float(Random::Range(-8, 8)), float(Random::Range(-5, 5))});
                    break;
                case 3:
                    make();
                    break;
                default:
                    groups[static_cast<size_t>(Random::Range(0, 4))]->transform().SetLocalPosition(
                        {uniform(-5, 5), uniform(-5, 5)});
            }
        }
        if (round % 10 == 9) {  // a flush: some colliders go for good
            for (int k = 0; k < 10; ++k) {
                size_t i = static_cast<size_t>(Random::Range(0, int(all.size())));
                eng.Destroy(all[i]->gameObject());
                all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
            }
            eng.Step(1.0 / 60);
        }
        for (int r = 0; r < 60; ++r) {
            Vec2 o = r % 2 ? Vec2{float(Random::Range(-12, 12)), float(Random::Range(-8, 8))}
                           : Vec2{uniform(-12, 12), uniform(-8, 8)};
            float a = uniform(0, 6.2831853f);
            Vec2 dir = r % 3 ? Vec2{std::cos(a), std::sin(a)}
                             : (r % 4 == 0   ? Vec2{1, 0}
                                : r % 4 == 1 ? Vec2{0, 1}
                                : r % 4 == 2 ? Vec2{-1, 0}
                                             : Vec2{0, -1});
            RaycastHit2D want = Reference(all, o, dir), got = Physics2D::Raycast(o, dir);
            ASSERT_EQ(got.collider, want.collider) << "round " << round << " ray " << r;
            ASSERT_EQ(got.distance, want.distance);
            ASSERT_EQ(got.point, want.point);
            ++compared;
            hits += got ? 1 : 0;
        }
    }
    EXPECT_GT(hits, compared / 4);  // the rays do meet things
}
