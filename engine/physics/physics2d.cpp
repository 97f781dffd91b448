#include "engine/physics/physics2d.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/ray_index.h"

namespace engine {
namespace {

// Every awoken collider, in creation order. Colliders enter on Awake and leave in their
// destructor, so nothing here ever dangles. Deliberately leaked: colliders of an engine that
// outlives static destruction still unregister safely.
struct ColliderRegistry {
    std::vector<BoxCollider2D*> colliders;
    uint64_t generation = 0;  // moves on with every entry or exit
};

ColliderRegistry& Registry() {
    static auto* registry = new ColliderRegistry;
    return *registry;
}

uint64_t g_nextSerial = 0;

// The casts' view of one engine's world, valid while the engine's world stamp and the registry
// are unchanged.
struct ColliderCache {
    const Engine* engine = nullptr;
    uint64_t stamp = 0;
    uint64_t generation = 0;
    uint64_t frame = 0;
    std::vector<BoxCollider2D*> colliders;  // indexed like boxes
    std::vector<RayBox> boxes;
    std::vector<Vec2> shapes;  // size and offset of each collider when cached
    RayIndex index;
};

ColliderCache& Cache() {
    static auto* cache = new ColliderCache;
    return *cache;
}

void Rebuild(ColliderCache& cache, const Engine& engine) {
    const ColliderRegistry& reg = Registry();
    cache.colliders.clear();
    cache.boxes.clear();
    cache.shapes.clear();
    for (BoxCollider2D* c : reg.colliders) {
        if (&c->gameObject().engine() != &engine || !c->isActiveAndEnabled()) continue;
        auto b = c->WorldBounds();
        cache.colliders.push_back(c);
        cache.boxes.push_back({b.min, b.max});
        cache.shapes.push_back(c->size);
        cache.shapes.push_back(c->offset);
    }
    cache.index.Build(cache.boxes);
    cache.engine = &engine;
    cache.stamp = engine.worldStamp();
    cache.generation = reg.generation;
    cache.frame = engine.frameCount();
}

// Size and offset are plain fields that bump nothing; they are compared once per frame.
bool ShapesChanged(const ColliderCache& cache) {
    for (size_t i = 0; i < cache.colliders.size(); ++i)
        if (!(cache.colliders[i]->size == cache.shapes[2 * i]) ||
            !(cache.colliders[i]->offset == cache.shapes[2 * i + 1]))
            return true;
    return false;
}

const ColliderCache& Current(const Engine& engine) {
    ColliderCache& cache = Cache();
    if (cache.engine != &engine || cache.stamp != engine.worldStamp() ||
        cache.generation != Registry().generation) {
        Rebuild(cache, engine);
    } else if (cache.frame != engine.frameCount()) {
        if (ShapesChanged(cache))
            Rebuild(cache, engine);
        else
            cache.frame = engine.frameCount();
    }
    return cache;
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
    ++reg.generation;
}

void BoxCollider2D::Register() {
    if (registered_) return;
    registered_ = true;
    ColliderRegistry& reg = Registry();
    auto it = std::lower_bound(
        reg.colliders.begin(), reg.colliders.end(), serial_,
        [](const BoxCollider2D* c, uint64_t serial) { return c->serial_ < serial; });
    reg.colliders.insert(it, this);
    ++reg.generation;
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

RaycastHit2D Physics2D::Raycast(const Engine& engine, Vec2 origin, Vec2 direction,
                                float maxDistance) {
    RaycastHit2D hit;
    Vec2 d;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !(maxDistance >= 0) ||
        !NormalizeRayDirection(direction, d))
        return hit;
    const ColliderCache& cache = Current(engine);
    RayIndexHit h = cache.index.Cast(origin, d, maxDistance);
    if (!h) return hit;
    hit.collider = cache.colliders[h.box];
    hit.distance = h.distance;
    hit.point = origin + d * h.distance;
    return hit;
}

int Physics2D::ColliderCount(const Engine& engine) {
    return static_cast<int>(Current(engine).colliders.size());
}

}  // namespace engine
