#include "engine/physics/physics2d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/ray_index.h"

namespace engine {
namespace {

Physics2DStats& g_stats = physics_detail::stats;

// Every awoken collider, in creation order. Colliders enter on Awake and leave in their
// destructor, so nothing here ever dangles.
struct ColliderRegistry {
    std::vector<BoxCollider2D*> colliders;
};

// The casts' view of one engine's world, valid while the engine's world stamp, its frame and the
// registry generation are those it was made at.
struct ColliderCache {
    const Engine* engine = nullptr;
    uint64_t stamp = 0;
    uint64_t generation = 0;
    uint64_t frame = 0;
    std::vector<BoxCollider2D*> colliders;  // indexed like boxes
    std::vector<ColliderOwner> owners;
    std::vector<RayBox> boxes;
    std::vector<Vec2> centres;
    std::vector<Vec2> shapes;  // size and offset of each collider when cached
    bool gridded = false;      // grid holds the boxes: a lattice world
    AxisGrid grid;
    // Built on the first cast the grid cannot answer: a board's casts never need it.
    bool indexReady = false;
    RayIndex index;

    const RayIndex& Index() {
        if (!indexReady) index.Build(boxes), indexReady = true;
        return index;
    }
};

// Plain pointers and counters are constant-initialised, so colliders made during another file's
// static initialisation find them; the objects are never freed, so colliders that outlive static
// destruction still unregister safely. Main thread only, like the rest of the scene.
ColliderRegistry* g_registry = nullptr;
ColliderCache* g_cache = nullptr;
uint64_t g_generation = 0;  // moves on with every collider entering or leaving the registry
uint64_t g_nextSerial = 0;
bool g_useGrid = true;

ColliderRegistry& Registry() {
    if (!g_registry) g_registry = new ColliderRegistry;
    return *g_registry;
}

// WorldBounds, with the world transform of the parent shared by its children: on a board every
// tile has the same parent. Only the unrotated case is taken this way, by the same float steps
// as Transform::TransformPoint and lossyScale, so the boxes agree with WorldBounds bit for bit.
struct ParentFrame {
    const Transform* parent = nullptr;
    Vec3 position, scale;
    bool unrotated = false;
};

BoxCollider2D::Bounds BoundsOf(const BoxCollider2D& c, ParentFrame& frame, Vec2& centre) {
    const Transform& t = c.transform();
    const Transform* p = t.parent();
    if (p && t.localRotation() == 0 && frame.parent != p)
        frame = {p, p->position(), p->lossyScale(), p->rotation() == 0};
    if (!p || t.localRotation() != 0 || !frame.unrotated) {
        centre = t.TransformPoint({c.offset.x, c.offset.y, 0}).xy();
        return c.WorldBounds();
    }
    const Vec3 ps = frame.scale, l = t.localScale(), lp = t.localPosition();
    const Vec3 s{ps.x * l.x, ps.y * l.y, ps.z * l.z};
    const Vec3 pos = frame.position + Vec3{lp.x * ps.x, lp.y * ps.y, lp.z * ps.z};
    const Vec3 ctr = pos + Vec3{c.offset.x * s.x, c.offset.y * s.y, 0 * s.z};
    const float hx = std::abs(c.size.x * s.x) / 2, hy = std::abs(c.size.y * s.y) / 2;
    centre = ctr.xy();
    return {{ctr.x - hx, ctr.y - hy}, {ctr.x + hx, ctr.y + hy}};
}

void Rebuild(ColliderCache& cache, const Engine& engine) {
    ++g_stats.rebuilds;
    const ColliderRegistry& reg = Registry();
    cache.colliders.clear();
    cache.owners.clear();
    cache.boxes.clear();
    cache.centres.clear();
    cache.shapes.clear();
    ParentFrame frame;
    for (BoxCollider2D* c : reg.colliders) {
        if (&c->gameObject().engine() != &engine || !c->isActiveAndEnabled()) continue;
        Vec2 centre;
        auto b = BoundsOf(*c, frame, centre);
        cache.colliders.push_back(c);
        cache.owners.push_back(c->ownerRecord());
        cache.boxes.push_back({b.min, b.max});
        cache.centres.push_back(centre);
        cache.shapes.push_back(c->size);
        cache.shapes.push_back(c->offset);
    }
    cache.gridded = g_useGrid && cache.grid.Build(cache.boxes);
    cache.indexReady = false;
    cache.engine = &engine;
    cache.stamp = engine.worldStamp();
    cache.generation = g_generation;
    cache.frame = engine.frameCount();
}

bool ShapesChanged(const ColliderCache& cache) {
    for (size_t i = 0; i < cache.colliders.size(); ++i)
        if (!(cache.colliders[i]->size == cache.shapes[2 * i]) ||
            !(cache.colliders[i]->offset == cache.shapes[2 * i + 1]))
            return true;
    return false;
}

// The cache for `engine`, rebuilt if anything changed; size and offset, plain fields that bump
// nothing, are compared once per frame.
ColliderCache& Refresh(const Engine& engine) {
    if (!g_cache) g_cache = new ColliderCache;
    ColliderCache& cache = *g_cache;
    if (cache.engine != &engine || cache.stamp != engine.worldStamp() ||
        cache.generation != g_generation || ShapesChanged(cache))
        Rebuild(cache, engine);
    else
        ++g_stats.cacheHits, cache.frame = engine.frameCount();
    return cache;
}

inline bool Fresh(const ColliderCache* c, const Engine& engine) {
    return c && c->engine == &engine && c->stamp == engine.worldStamp() &&
           c->frame == engine.frameCount() && c->generation == g_generation;
}

inline ColliderCache& CacheFor(const Engine& engine) {
    if (!Fresh(g_cache, engine)) return Refresh(engine);
    ++g_stats.cacheHits;
    return *g_cache;
}

RaycastHit2D HitOf(const ColliderCache& cache, const RayIndexHit& h, Vec2 point) {
    RaycastHit2D hit;
    hit.collider = cache.colliders[h.box];
    hit.distance = h.distance;
    hit.point = point;
    hit.centre = cache.centres[h.box];
    return hit;
}

}  // namespace

BoxCollider2D::BoxCollider2D() : serial_(g_nextSerial++) {}

BoxCollider2D::~BoxCollider2D() {
    if (!registered_) return;
    ColliderRegistry& reg = Registry();
    auto it = std::lower_bound(
        reg.colliders.begin(), reg.colliders.end(), serial_,
        [](const BoxCollider2D* c, uint64_t serial) { return c->serial_ < serial; });
    if (it != reg.colliders.end() && *it == this) reg.colliders.erase(it);
    ++g_generation;
}

void BoxCollider2D::Register() {
    if (registered_) return;
    registered_ = true;
    ColliderRegistry& reg = Registry();
    auto it = std::lower_bound(
        reg.colliders.begin(), reg.colliders.end(), serial_,
        [](const BoxCollider2D* c, uint64_t serial) { return c->serial_ < serial; });
    reg.colliders.insert(it, this);
    ++g_generation;
}

void BoxCollider2D::OwnerChanged() {
    if (registered_) ++g_generation;
}

void BoxCollider2D::SetSize(Vec2 s) {
    if (s == size) return;
    size = s;
    if (registered_) gameObject().engine().TouchWorld();
}

void BoxCollider2D::SetOffset(Vec2 o) {
    if (o == offset) return;
    offset = o;
    if (registered_) gameObject().engine().TouchWorld();
}

BoxCollider2D::Bounds BoxCollider2D::WorldBounds() const {
    const Transform& t = transform();
    Vec3 s = t.lossyScale();
    Vec3 c = t.TransformPoint({offset.x, offset.y, 0});
    float hx = std::abs(size.x * s.x) / 2, hy = std::abs(size.y * s.y) / 2;
    return {{c.x - hx, c.y - hy}, {c.x + hx, c.y + hy}};
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float maxDistance) {
    return Raycast(Engine::Current(), origin, direction, maxDistance);
}

// Rows and columns, the game's casts, go to the occupancy bitsets of a lattice world, or else to
// the index's scan of one line; the unit direction is exactly (+-1, 0) or (0, +-1), so the entry
// point is the origin moved by the distance along one axis.
RaycastHit2D Physics2D::Raycast(const Engine& engine, Vec2 origin, Vec2 direction,
                                float maxDistance) {
    ++g_stats.casts;
    ColliderCache& cache = CacheFor(engine);
    int axis;
    bool forward;
    if (!RayCaster2D::AxisOf(direction, axis, forward)) {
        Vec2 d;
        if (!(maxDistance >= 0) || !NormalizeRayDirection(direction, d)) return {};
        const RayIndexHit h = cache.Index().Cast(origin, d, maxDistance);
        return h ? HitOf(cache, h, origin + d * h.distance) : RaycastHit2D{};
    }
    RayIndexHit h;
    if (cache.gridded) {
        ++g_stats.gridCasts;
        h = cache.grid.Cast(axis, forward, origin);
    } else {
        h = cache.Index().CastAxis(axis, forward, origin);
    }
    if (!h || !(h.distance <= maxDistance)) return {};
    const float step = forward ? h.distance : -h.distance;
    return HitOf(cache, h,
                 axis == 0 ? Vec2{origin.x + step, origin.y} : Vec2{origin.x, origin.y + step});
}

RayCaster2D Physics2D::Caster(const Engine& engine) {
    ColliderCache& cache = CacheFor(engine);
    RayCaster2D caster;
    caster.engine_ = &engine;
    caster.stamp_ = engine.worldStamp();
    if (cache.gridded) caster.grid_ = &cache.grid;
    caster.colliders_ = cache.colliders.data();
    caster.centres_ = cache.centres.data();
    caster.owners_ = cache.owners.data();
    return caster;
}

// A caster's axis rays in a world that is no lattice: the general index, with the same indices.
RayIndexHit Physics2D::CastAxisUngridded(const Engine& engine, Vec2 origin, int axis,
                                         bool forward) {
    ++g_stats.casts;
    return CacheFor(engine).Index().CastAxis(axis, forward, origin);
}

int Physics2D::ColliderCount(const Engine& engine) {
    return static_cast<int>(CacheFor(engine).colliders.size());
}

void Physics2D::UseAxisGrid(bool on) {
    if (on == g_useGrid) return;
    g_useGrid = on;
    if (g_cache) g_cache->engine = nullptr;  // rebuilt on the next cast
}

}  // namespace engine
