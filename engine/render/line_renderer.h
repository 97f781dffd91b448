#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// A polyline in world space (depth kept for the record; drawing ignores it).
class LineRenderer final : public Behaviour {
public:
    std::vector<Vec3> positions;
    float startWidth = 0.1f;  // world units
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    std::string material;  // a look the front end knows by name

    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int n) { positions.resize(static_cast<size_t>(n < 0 ? 0 : n)); }
    void SetPosition(int i, Vec3 p) {
        if (i >= 0 && i < positionCount()) positions[static_cast<size_t>(i)] = p;
    }
    Vec3 GetPosition(int i) const { return positions.at(static_cast<size_t>(i)); }
};

// A world-space picture of `size` world units (effects outside the canvas).
class SpriteRenderer final : public Behaviour {
public:
    std::string sprite;
    Color color = Color::White();
    Vec2 size{1, 1};
};

}  // namespace engine
