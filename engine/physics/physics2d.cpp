#include "engine/physics/physics2d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/ray_index.h"

namespace engine {
namespace {

// The casts' view of the engine's world, valid while the engine's world stamp, its frame and the
// registry generation are those it was made at.
struct ColliderCache {
    uint64_t stamp = 0;  // 0: never built (an engine's world stamp starts at 1)
    uint64_t generation = 0;
    uint64_t frame = 0;
    std::vector<BoxCollider2D*> colliders;  // indexed like boxes
    std::vector<ColliderOwner> owners;
    std::vector<int32_t> tags;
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

}  // namespace

// One engine's physics: its awoken colliders, the casts' view of them and what the casts have
// done. An engine service, so it outlives the engine's objects: colliders leave it in their
// destructor and nothing here ever dangles. Main thread only, like the rest of the scene.
class PhysicsState {
public:
    std::vector<BoxCollider2D*> colliders;  // awoken, in creation order
    ColliderCache cache;
    uint64_t generation = 0;  // moves on with every collider entering or leaving, or a new owner
    uint64_t nextSerial = 0;
    bool useGrid = true;
    Physics2DStats stats;
};

namespace {

// The physics of `engine`. The casts only read the world; what they remember about it is the
// engine's own state, kept up to date behind a const engine.
PhysicsState& StateOf(const Engine& engine) {
    return const_cast<Engine&>(engine).Service<PhysicsState>();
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

void Rebuild(PhysicsState& state, const Engine& engine) {
    ++state.stats.rebuilds;
    ColliderCache& cache = state.cache;
    cache.colliders.clear();
    cache.owners.clear();
    cache.tags.clear();
    cache.boxes.clear();
    cache.centres.clear();
    cache.shapes.clear();
    ParentFrame frame;
    for (BoxCollider2D* c : state.colliders) {
        if (!c->isActiveAndEnabled()) continue;
        Vec2 centre;
        auto b = BoundsOf(*c, frame, centre);
        cache.colliders.push_back(c);
        cache.owners.push_back(c->ownerRecord());
        cache.tags.push_back(c->tag());
        cache.boxes.push_back({b.min, b.max});
        cache.centres.push_back(centre);
        cache.shapes.push_back(c->size);
        cache.shapes.push_back(c->offset);
    }
    cache.gridded = state.useGrid && cache.grid.Build(cache.boxes);
    cache.indexReady = false;
    cache.stamp = engine.worldStamp();
    cache.generation = state.generation;
    cache.frame = engine.frameCount();
}

bool ShapesChanged(const ColliderCache& cache) {
    for (size_t i = 0; i < cache.colliders.size(); ++i)
        if (!(cache.colliders[i]->size == cache.shapes[2 * i]) ||
            !(cache.colliders[i]->offset == cache.shapes[2 * i + 1]))
            return true;
    return false;
}

// The cache, rebuilt if anything changed; size and offset, plain fields that bump nothing, are
// compared once per frame.
ColliderCache& Refresh(PhysicsState& state, const Engine& engine) {
    ColliderCache& cache = state.cache;
    if (cache.stamp != engine.worldStamp() || cache.generation != state.generation ||
        ShapesChanged(cache))
        Rebuild(state, engine);
    else
        ++state.stats.cacheHits, cache.frame = engine.frameCount();
    return cache;
}

inline ColliderCache& CacheFor(PhysicsState& state, const Engine& engine) {
    ColliderCache& cache = state.cache;
    if (cache.stamp != engine.worldStamp() || cache.frame != engine.frameCount() ||
        cache.generation != state.generation)
        return Refresh(state, engine);
    ++state.stats.cacheHits;
    return cache;
}

RaycastHit2D HitOf(const ColliderCache& cache, const RayIndexHit& h, Vec2 point) {
    RaycastHit2D hit;
    hit.collider = cache.colliders[h.box];
    hit.distance = h.distance;
    hit.point = point;
    hit.centre = cache.centres[h.box];
    return hit;
}

auto BySerial(std::vector<BoxCollider2D*>& colliders, uint64_t serial) {
    return std::lower_bound(colliders.begin(), colliders.end(), serial,
                            [](const BoxCollider2D* c, uint64_t s) { return c->serial() < s; });
}

}  // namespace

BoxCollider2D::BoxCollider2D() = default;

BoxCollider2D::~BoxCollider2D() {
    if (!registered_) return;
    auto it = BySerial(state_->colliders, serial_);
    if (it != state_->colliders.end() && *it == this) state_->colliders.erase(it);
    ++state_->generation;
}

void BoxCollider2D::Attached() {
    state_ = &StateOf(gameObject().engine());
    serial_ = state_->nextSerial++;
}

void BoxCollider2D::Register() {
    if (registered_) return;
    registered_ = true;
    state_->colliders.insert(BySerial(state_->colliders, serial_), this);
    ++state_->generation;
}

void BoxCollider2D::OwnerChanged() {
    if (registered_) ++state_->generation;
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
    PhysicsState& state = StateOf(engine);
    ++state.stats.casts;
    ColliderCache& cache = CacheFor(state, engine);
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
        ++state.stats.gridCasts;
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
    PhysicsState& state = StateOf(engine);
    ColliderCache& cache = CacheFor(state, engine);
    RayCaster2D caster;
    caster.engine_ = &engine;
    caster.stats_ = &state.stats;
    caster.stamp_ = engine.worldStamp();
    if (cache.gridded) caster.grid_ = &cache.grid;
    caster.colliders_ = cache.colliders.data();
    caster.centres_ = cache.centres.data();
    caster.owners_ = cache.owners.data();
    caster.tags_ = cache.tags.data();
    return caster;
}

// A caster's axis rays in a world that is no lattice: the general index, with the same indices.
RayIndexHit Physics2D::CastAxisUngridded(const Engine& engine, Vec2 origin, int axis,
                                         bool forward) {
    PhysicsState& state = StateOf(engine);
    ++state.stats.casts;
    return CacheFor(state, engine).Index().CastAxis(axis, forward, origin);
}

int Physics2D::ColliderCount(const Engine& engine) {
    PhysicsState& state = StateOf(engine);
    return static_cast<int>(CacheFor(state, engine).colliders.size());
}

void Physics2D::UseAxisGrid(Engine& engine, bool on) {
    PhysicsState& state = StateOf(engine);
    if (on == state.useGrid) return;
    state.useGrid = on;
    state.cache.stamp = 0;  // rebuilt on the next cast
}

Physics2DStats Physics2D::stats(const Engine& engine) {
    return StateOf(engine).stats;
}

void Physics2D::ResetStats(Engine& engine) {
    StateOf(engine).stats = {};
}

}  // namespace engine
