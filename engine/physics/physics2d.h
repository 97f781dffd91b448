#pragma once

#include <cstdint>
#include <limits>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Engine;

// An axis-aligned box in the object's local units (scaled by the object's world scale; rotation
// is ignored). Only enabled colliders of active objects are seen by ray casts, from the moment
// the collider is awoken until its object is destroyed (the end-of-frame flush).
class BoxCollider2D : public Behaviour {
public:
    BoxCollider2D();
    ~BoxCollider2D() override;

    // Ray casts keep a cached copy of every box, refreshed when the world changes. Writing these
    // fields directly reaches the casts by the next frame; SetSize/SetOffset take effect at once.
    Vec2 size{1, 1};
    Vec2 offset{0, 0};
    void SetSize(Vec2 s);
    void SetOffset(Vec2 o);

    struct Bounds {
        Vec2 min, max;
    };
    Bounds WorldBounds() const;  // world units

    // What this collider stands for, as physics bodies carry user data: a cast that meets the
    // collider names its owner without a lookup. Typed, so asking for the wrong type gives null.
    // The owner clears it before it goes.
    template <class T>
    void SetOwner(T* owner) {
        owner_ = owner;
        ownerType_ = owner ? &kOwnerType<T> : nullptr;
    }
    template <class T>
    T* owner() const {
        return ownerType_ == &kOwnerType<T> ? static_cast<T*>(owner_) : nullptr;
    }

protected:
    void Awake() override { Register(); }
    void OnEnable() override { Register(); }

private:
    template <class T>
    static constexpr char kOwnerType = 0;  // one address per owner type

    void Register();
    uint64_t serial_;  // creation order: breaks ties between boxes met at the same distance
    bool registered_ = false;
    void* owner_ = nullptr;
    const char* ownerType_ = nullptr;
};

struct RaycastHit2D {
    BoxCollider2D* collider = nullptr;
    float distance = 0;  // from the origin to where the ray enters the box, world units
    Vec2 point;          // where the ray enters the box
    explicit operator bool() const { return collider != nullptr; }
    Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

// What the casts have done since the program started (or since ResetStats), for tests and
// benchmarks.
struct Physics2DStats {
    uint64_t casts = 0;      // rays cast, by every entry point
    uint64_t cacheHits = 0;  // looks at the cached view of the colliders that found it current
    uint64_t rebuilds = 0;   // times that view was rebuilt after the world changed
};

class Physics2D {
public:
    // The nearest collider along the ray from `origin` in `direction` (any direction, need not be
    // unit length; distances are along the unit direction, world units), up to `maxDistance`. A
    // collider that contains the origin is not reported; boxes are closed, so a ray along an edge
    // or through a corner meets the box. Of boxes met at the same distance, the earliest created
    // collider wins. A non-finite origin, a zero or non-finite direction or a negative
    // `maxDistance` meets nothing. Main thread only.
    static RaycastHit2D Raycast(Vec2 origin, Vec2 direction,
                                float maxDistance = std::numeric_limits<float>::infinity());
    static RaycastHit2D Raycast(const Engine& engine, Vec2 origin, Vec2 direction,
                                float maxDistance = std::numeric_limits<float>::infinity());
    // How many colliders the casts currently see (refreshing the cache if needed).
    static int ColliderCount(const Engine& engine);

    static const Physics2DStats& stats();
    static void ResetStats();
};

}  // namespace engine
