#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// A closed axis-aligned box in world units.
struct RayBox {
    Vec2 min, max;
};

struct RayIndexHit {
    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
    uint32_t box = kNone;  // position of the box in the list given to Build
    float distance = 0;    // along the ray's direction to where the ray enters the box
    explicit operator bool() const { return box != kNone; }
};

// The unit direction a cast travels: exactly (+-1, 0) or (0, +-1) along an axis, so distances
// along rows and columns come out exact; false for a zero or non-finite direction.
bool NormalizeRayDirection(Vec2 direction, Vec2& unit);

// The ray-box test that defines a hit: the entry distance of the ray into the closed box, false
// when the ray misses it or the box contains the origin. Every traversal applies exactly this.
bool RayEntersBox(const RayBox& box, Vec2 origin, Vec2 direction, float& distance);

// Nearest-hit ray casts over a fixed set of boxes. The boxes are bucketed in a uniform grid whose
// cells are about one median box in size; a ray along an axis scans the boxes of its row or
// column in the order it meets them, any other ray sweeps the bands of cells it crosses. Boxes too
// big for the grid are tested on every cast; boxes that are not finite or have min > max are never
// met. The result is the box with the smallest entry distance, the earlier box on a tie: the same
// as testing every box in order.
class RayIndex {
public:
    // Replaces the contents; storage is reused, so rebuilding an unchanged world is cheap.
    void Build(const std::vector<RayBox>& boxes);

    // `direction` as made by NormalizeRayDirection (a ray with a zero component takes the axis
    // walk). Hits farther than `maxDistance` are not reported.
    RayIndexHit Cast(Vec2 origin, Vec2 direction,
                     float maxDistance = std::numeric_limits<float>::infinity()) const;
    // The band sweep for any direction, axis rays included; the same answer as Cast.
    RayIndexHit CastGeneral(Vec2 origin, Vec2 direction,
                            float maxDistance = std::numeric_limits<float>::infinity()) const;

    int columns() const { return dims_[0]; }
    int rows() const { return dims_[1]; }
    size_t oversizedCount() const { return big_.size(); }

private:
    struct Entry {
        float lo[2], hi[2];
        uint32_t id;
    };
    struct CellRange {
        uint32_t id;
        int r[4];  // columns r[0]..r[1], rows r[2]..r[3]
    };
    struct Best {
        float t;
        uint32_t id = RayIndexHit::kNone;
    };

    float CellCoord(int axis, float v) const { return (v - origin_[axis]) * inv_[axis]; }
    int CellIndex(int axis, double coord) const;
    int LoCell(int axis, float coordMin) const;
    int HiCell(int axis, float coordMin, float coordMax) const;
    size_t CellAt(int axis, int line, int k) const {
        return axis == 0 ? static_cast<size_t>(line) * static_cast<size_t>(dims_[0]) +
                               static_cast<size_t>(k)
                         : static_cast<size_t>(k) * static_cast<size_t>(dims_[0]) +
                               static_cast<size_t>(line);
    }
    template <int A, bool Forward, bool Unit>
    RayIndexHit CastAlong(float oA, float oB, float dirA, float maxDistance) const;
    void BuildLines(int axis, const std::vector<RayBox>& boxes);
    void Sweep(Vec2 origin, Vec2 direction, Best& best) const;
    void TestOversized(Vec2 origin, Vec2 direction, Best& best) const;
    static RayIndexHit Result(const Best& best);

    // Cell coordinates come from one float formula, CellCoord, wherever boxes are placed and
    // wherever a point is looked up: both then round alike, which keeps lookups exact.
    float origin_[2] = {0, 0};  // world position of the grid's lower-left corner
    float cell_[2] = {1, 1};    // cell width and height, world units
    float inv_[2] = {1, 1};
    int dims_[2] = {0, 0};  // columns, rows; 0 when no box is gridded
    float slack_ = 0;       // world units by which rounding may misplace a point or a border
    std::vector<uint32_t> cellStart_;  // entries of cell c: [cellStart_[c], cellStart_[c + 1])
    std::vector<Entry> entries_;
    // For rays along axis A: the boxes of every line of cells along A (the rows for A = 0), in
    // the order such a ray meets their faces: forwards by lower face, backwards by upper face.
    // The first box a ray from cell k can meet is found by table, so a cast tests only the boxes
    // of its own cell behind it, the box it meets, and the next one.
    struct Lines {
        std::vector<uint32_t> start;  // line l holds [start[l], start[l + 1]) of fwd and back
        std::vector<Entry> fwd, back;
        std::vector<uint32_t> fwdFrom, backFrom;  // per line and cell: where a scan begins
    };
    Lines lines_[2];
    std::vector<Entry> big_;
    std::vector<uint32_t> scratch_, fill_;
    std::vector<CellRange> ranges_;
    std::vector<float> sizes_;
};

}  // namespace engine
