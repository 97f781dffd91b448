#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/physics/axis_grid.h"

namespace engine {

class Engine;
class PhysicsState;

// A typed pointer to what a collider stands for: one tag address per owner type, so asking for
// the wrong type gives null.
struct ColliderOwner {
    void* object = nullptr;
    const char* type = nullptr;

    template <class T>
    static ColliderOwner Of(T* owner) {
        return {owner, owner ? &kType<T> : nullptr};
    }
    template <class T>
    T* As() const {
        return type == &kType<T> ? static_cast<T*>(object) : nullptr;
    }

private:
    template <class T>
    static constexpr char kType = 0;
};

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
        owner_ = ColliderOwner::Of(owner);
        OwnerChanged();
    }
    template <class T>
    T* owner() const {
        return owner_.As<T>();
    }
    const ColliderOwner& ownerRecord() const { return owner_; }

    // A number the owner gives its collider, which a cast hands back with the hit from a flat
    // array: a search that looks for one kind of owner can pass over the others without reaching
    // them. kNoTag (the default) says nothing about the owner.
    static constexpr int32_t kNoTag = std::numeric_limits<int32_t>::min();
    void SetTag(int32_t tag) {
        if (tag == tag_) return;
        tag_ = tag;
        OwnerChanged();
    }
    int32_t tag() const { return tag_; }

    // Order of creation among its engine's colliders: breaks ties between boxes met at the same
    // distance.
    uint64_t serial() const { return serial_; }

protected:
    void Attached() override;
    void Awake() override { Register(); }
    void OnEnable() override { Register(); }

private:
    void Register();
    void OwnerChanged();             // the casts' copies of the owners are stale
    PhysicsState* state_ = nullptr;  // its engine's physics, which outlives the engine's objects
    uint64_t serial_ = 0;
    bool registered_ = false;
    int32_t tag_ = kNoTag;
    ColliderOwner owner_;
};

struct RaycastHit2D {
    BoxCollider2D* collider = nullptr;
    float distance = 0;  // from the origin to where the ray enters the box, world units
    Vec2 point;          // where the ray enters the box
    Vec2 centre;         // the box's centre: its object's position moved by the offset
    explicit operator bool() const { return collider != nullptr; }
    Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

// What the casts over one engine's world have done since the engine started (or since
// ResetStats), for tests and benchmarks.
struct Physics2DStats {
    uint64_t casts = 0;      // rays cast, by every entry point
    uint64_t gridCasts = 0;  // of those, answered from the occupancy bitsets (see RayCaster2D)
    uint64_t cacheHits = 0;  // looks at the cached view of the colliders that found it current
    uint64_t rebuilds = 0;   // times that view was rebuilt after the world changed
};

class RayCaster2D;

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
    // bitsets. On by default; off, every ray over this engine's world takes the general index
    // (to compare the two).
    static void UseAxisGrid(Engine& engine, bool on);

    // The casts over this engine's world. Casts made through a caster are counted when it goes
    // (or is assigned over).
    static Physics2DStats stats(const Engine& engine);
    static void ResetStats(Engine& engine);

private:
    friend class RayCaster2D;
    static RayIndexHit CastAxisUngridded(const Engine& engine, Vec2 origin, int axis, bool forward);
};

// Casts over one engine's world for as long as it does not change (a search that only looks):
// the cached view of the colliders is brought up to date once, when the caster is made, and each
// cast then goes straight to it; rays along the axes through a lattice world are answered inline
// from its bitsets. Answers are those of Physics2D::Raycast. A caster must not be used after the
// world changes (debug builds check).
//
// CastAxis is the lean entry for searches along rows and columns: the box met and its distance,
// with the collider, its centre and its owner read from the hit only when asked for. The caster
// counts its own casts and adds them to its engine's Physics2D::stats once, when it goes, so it
// must go before its engine.
class RayCaster2D {
public:
    RayCaster2D() = default;
    RayCaster2D(const RayCaster2D&) = delete;
    RayCaster2D(RayCaster2D&& other) noexcept { *this = std::move(other); }
    RayCaster2D& operator=(const RayCaster2D&) = delete;
    RayCaster2D& operator=(RayCaster2D&& other) noexcept {
        if (this == &other) return *this;
        Flush();
        engine_ = other.engine_, stats_ = other.stats_, grid_ = other.grid_;
        colliders_ = other.colliders_;
        centres_ = other.centres_, owners_ = other.owners_, tags_ = other.tags_;
        stamp_ = other.stamp_;
        gridCasts_ = other.gridCasts_;
        other.gridCasts_ = 0;
        return *this;
    }
    ~RayCaster2D() { Flush(); }

    [[gnu::always_inline]] RaycastHit2D Raycast(Vec2 origin, Vec2 direction) const {
        int axis;
        bool forward;
        if (!grid_ || !AxisOf(direction, axis, forward)) [[unlikely]]
            return Physics2D::Raycast(*engine_, origin, direction);
        const RayIndexHit h = CastAxis(origin, axis, forward);
        RaycastHit2D hit;
        if (!h) return hit;
        hit.collider = collider(h);
        hit.distance = h.distance;
        const float step = forward ? h.distance : -h.distance;
        hit.point = axis == 0 ? Vec2{origin.x + step, origin.y} : Vec2{origin.x, origin.y + step};
        hit.centre = centre(h);
        return hit;
    }

    // The nearest box along `axis` (0: x, 1: y) from `origin`, towards growing coordinates when
    // `forward`: what Raycast(origin, that unit direction) meets, as an index into this caster's
    // view, and the distance to where the ray enters it.
    [[gnu::always_inline]] RayIndexHit CastAxis(Vec2 origin, int axis, bool forward) const {
        return WithAxis(
            axis, forward, [&]<int A, bool F>() __attribute__((always_inline)) {
                return CastAxis<A, F>(origin);
            });
    }

    // CastAxis with the axis and the sense fixed at compile time.
    template <int Axis, bool Forward>
    [[gnu::always_inline]] RayIndexHit CastAxis(Vec2 origin) const {
        assert(engine_->worldStamp() == stamp_ && "the world changed under a caster");
        if (!grid_) [[unlikely]]
            return Physics2D::CastAxisUngridded(*engine_, origin, Axis, Forward);
        ++gridCasts_;
        return grid_->Cast<Axis, Forward>(origin);
    }

    // CastAxis from each of `origins` in turn, handing every answer to `stop(hit, i)` until it
    // returns true; returns the index it stopped at, or `count`. For a search that walks a list
    // of cells: the loop keeps the world's view in registers and counts its casts once.
    template <class Stop>
    [[gnu::always_inline]] size_t CastEach(const Vec2* origins, size_t count, int axis,
                                           bool forward, Stop&& stop) const {
        return WithAxis(
            axis, forward, [&]<int A, bool F>() __attribute__((always_inline)) {
                return CastEach<A, F>(origins, count, stop);
            });
    }

    // CastEach with the axis and the sense fixed at compile time.
    template <int Axis, bool Forward, class Stop>
    [[gnu::always_inline]] size_t CastEach(const Vec2* origins, size_t count, Stop&& stop) const {
        assert(engine_->worldStamp() == stamp_ && "the world changed under a caster");
        if (!grid_) [[unlikely]] {
            for (size_t i = 0; i < count; ++i)
                if (stop(Physics2D::CastAxisUngridded(*engine_, origins[i], Axis, Forward), i))
                    return i;
            return count;
        }
        const size_t at = grid_->CastEach<Axis, Forward>(origins, count, stop);
        gridCasts_ += at < count ? at + 1 : count;
        return at;
    }

    // What a hit of this caster met; `hit` must be a hit (not kNone).
    BoxCollider2D* collider(RayIndexHit hit) const { return colliders_[hit.box]; }
    Vec2 centre(RayIndexHit hit) const { return centres_[hit.box]; }  // the box's centre
    template <class T>
    T* owner(RayIndexHit hit) const {
        return owners_[hit.box].As<T>();
    }
    int32_t tag(RayIndexHit hit) const { return tags_[hit.box]; }  // the collider's tag()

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
    void Flush() {
        if (!stats_) return;
        stats_->casts += gridCasts_;
        stats_->gridCasts += gridCasts_;
        gridCasts_ = 0;
    }

    const Engine* engine_ = nullptr;
    Physics2DStats* stats_ = nullptr;  // its engine's
    const AxisGrid* grid_ = nullptr;   // none: every cast goes through the general index
    BoxCollider2D* const* colliders_ = nullptr;
    const Vec2* centres_ = nullptr;
    const ColliderOwner* owners_ = nullptr;
    const int32_t* tags_ = nullptr;
    uint64_t stamp_ = 0;
    // Of a type that no word of the bitsets or the cells has, so a caller's loop of casts can keep
    // the count in a register.
    mutable unsigned long long gridCasts_ = 0;
};

}  // namespace engine
