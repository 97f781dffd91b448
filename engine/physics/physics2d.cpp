#include "engine/physics/physics2d.h"

#include <cmath>

#include "engine/core/engine.h"

namespace engine {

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

// Straightforward slab test over every live collider.
RaycastHit2D Physics2D::Raycast(const Engine& engine, Vec2 origin, Vec2 direction,
                                float maxDistance) {
    RaycastHit2D best;
    float len = direction.Length();
    if (len == 0) return best;
    Vec2 d = direction * (1.0f / len);
    float bestT = maxDistance;
    for (BoxCollider2D* c : engine.FindObjectsOfType<BoxCollider2D>()) {
        if (!c->enabled()) continue;
        auto b = c->WorldBounds();
        if (origin.x >= b.min.x && origin.x <= b.max.x && origin.y >= b.min.y &&
            origin.y <= b.max.y)
            continue;
        float tmin = 0, tmax = std::numeric_limits<float>::infinity();
        bool miss = false;
        for (int axis = 0; axis < 2 && !miss; ++axis) {
            float o = axis ? origin.y : origin.x;
            float v = axis ? d.y : d.x;
            float lo = axis ? b.min.y : b.min.x;
            float hi = axis ? b.max.y : b.max.x;
            if (v == 0) {
                if (o < lo || o > hi) miss = true;
                continue;
            }
            float t1 = (lo - o) / v, t2 = (hi - o) / v;
            if (t1 > t2) std::swap(t1, t2);
            tmin = std::max(tmin, t1);
            tmax = std::min(tmax, t2);
            if (tmin > tmax) miss = true;
        }
        if (miss || tmin > bestT) continue;
        if (!best || tmin < bestT) {
            bestT = tmin;
            best.collider = c;
            best.distance = tmin;
            best.point = origin + d * tmin;
        }
    }
    return best;
}

}  // namespace engine
