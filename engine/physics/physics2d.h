#pragma once

#include <limits>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Engine;

// An axis-aligned box in the object's local units (scaled by the object's world scale; rotation
// is ignored). Only enabled colliders of active objects are seen by ray casts.
class BoxCollider2D : public Behaviour {
public:
    Vec2 size{1, 1};
    Vec2 offset{0, 0};

    struct Bounds {
        Vec2 min, max;
    };
    Bounds WorldBounds() const;
};

struct RaycastHit2D {
    BoxCollider2D* collider = nullptr;
    float distance = 0;  // from the origin to where the ray enters the box, world units
    Vec2 point;          // where the ray enters the box
    explicit operator bool() const { return collider != nullptr; }
    Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

class Physics2D {
public:
    // The nearest collider along the ray from `origin` in `direction` (any direction, need not be
    // unit length), up to `maxDistance`. A collider that contains the origin is not reported.
    static RaycastHit2D Raycast(Vec2 origin, Vec2 direction,
                                float maxDistance = std::numeric_limits<float>::infinity());
    static RaycastHit2D Raycast(const Engine& engine, Vec2 origin, Vec2 direction,
                                float maxDistance = std::numeric_limits<float>::infinity());
};

}  // namespace engine
