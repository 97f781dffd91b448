#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <limits>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/physics/axis_grid.h"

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
    Vec2 centre;         // the box's centre: its object's position moved by the offset
    explicit operator bool() const { return collider != nullptr; }
    Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

// What the casts have done since the program started (or since ResetStats), for tests and
// benchmarks.
struct Physics2DStats {
    uint64_t casts = 0;      // rays cast, by every entry point
    uint64_t gridCasts = 0;  // of those, answered from the occupancy bitsets (see RayCaster2D)
    uint64_t cacheHits = 0;  // looks at the cached view of the colliders that found it current
    uint64_t rebuilds = 0;   // times that view was rebuilt after the world changed
};

class RayCaster2D;

namespace physics_detail {
inline Physics2DStats stats;     // all but the casters' bitset answers
inline uint64_t casterGrid = 0;  // those: one count per ray on the hot path
}  // namespace physics_detail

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

    // A caster for a burst of casts over the world as it stands (see RayCaster2D).
    static RayCaster2D Caster(const Engine& engine);

    // Worlds of equal-sized boxes on one lattice answer rays along the axes from occupancy
    // bitsets. On by default; off, every ray takes the general index (to compare the two).
    static void UseAxisGrid(bool on);

    static Physics2DStats stats() {
        Physics2DStats s = physics_detail::stats;
        s.casts += physics_detail::casterGrid;
        s.gridCasts += physics_detail::casterGrid;
        return s;
    }
    static void ResetStats() { physics_detail::stats = {}, physics_detail::casterGrid = 0; }
};

// Casts over one engine's world for as long as it does not change (a search that only looks):
// the cached view of the colliders is brought up to date once, when the caster is made, and each
// cast then goes straight to it; rays along the axes through a lattice world are answered inline
// from its bitsets. Answers are those of Physics2D::Raycast. A caster must not be used after the
// world changes (debug builds check).
class RayCaster2D {
public:
    [[gnu::always_inline]] RaycastHit2D Raycast(Vec2 origin, Vec2 direction) const {
        assert(engine_->worldStamp() == stamp_ && "the world changed under a caster");
        int axis;
        bool forward;
        if (!grid_ || !AxisOf(direction, axis, forward)) [[unlikely]]
            return Physics2D::Raycast(*engine_, origin, direction);
        ++physics_detail::casterGrid;
        const RayIndexHit h = grid_->Cast(axis, forward, origin);
        RaycastHit2D hit;
        if (!h) return hit;
        hit.collider = colliders_[h.box];
        hit.distance = h.distance;
        const float step = forward ? h.distance : -h.distance;
        hit.point = axis == 0 ? Vec2{origin.x + step, origin.y} : Vec2{origin.x, origin.y + step};
        hit.centre = centres_[h.box];
        return hit;
    }

    // Whether `direction` runs along an axis: exactly one component zero, the other finite.
    // Classified by the bits: zero, or finite and not zero.
    static bool AxisOf(Vec2 direction, int& axis, bool& forward) {
        const uint32_t bx = std::bit_cast<uint32_t>(direction.x);
        const uint32_t by = std::bit_cast<uint32_t>(direction.y);
        const uint32_t ax = bx & 0x7fffffffu, ay = by & 0x7fffffffu;
        constexpr uint32_t kFiniteNonZero = 0x7f7fffffu;  // |bits| - 1 below this: finite, not 0
        if (ay == 0 && ax - 1 < kFiniteNonZero) {
            axis = 0, forward = (bx >> 31) == 0;
            return true;
        }
        if (ax == 0 && ay - 1 < kFiniteNonZero) {
            axis = 1, forward = (by >> 31) == 0;
            return true;
        }
        return false;
    }

private:
    friend class Physics2D;
    const Engine* engine_ = nullptr;
    const AxisGrid* grid_ = nullptr;  // none: every cast goes through Physics2D::Raycast
    BoxCollider2D* const* colliders_ = nullptr;
    const Vec2* centres_ = nullptr;
    uint64_t stamp_ = 0;
};

}  // namespace engine
