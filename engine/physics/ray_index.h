#pragma once

#include <algorithm>
#include <cmath>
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
inline bool NormalizeRayDirection(Vec2 direction, Vec2& unit) {
    const float x = direction.x, y = direction.y;
    if (!(std::abs(x) <= std::numeric_limits<float>::max()) ||
        !(std::abs(y) <= std::numeric_limits<float>::max()))
        return false;
    if (y == 0) {
        if (x == 0) return false;
        unit = {x > 0 ? 1.0f : -1.0f, 0};
        return true;
    }
    if (x == 0) {
        unit = {0, y > 0 ? 1.0f : -1.0f};
        return true;
    }
    // Huge or tiny vectors are scaled by their larger component first, so the squares neither
    // overflow nor vanish; one division, by the length.
    float sx = x, sy = y;
    const float m = std::max(std::abs(x), std::abs(y));
    if (!(m >= 1e-18f && m <= 1e18f)) sx = x / m, sy = y / m;
    const float inv = 1 / std::sqrt(sx * sx + sy * sy);
    unit = {sx * inv, sy * inv};
    return true;
}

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

    // `direction` as made by NormalizeRayDirection: finite and not zero (a ray with a zero
    // component takes the axis scan). Hits farther than `maxDistance` are not reported; a
    // non-finite origin meets nothing.
    RayIndexHit Cast(Vec2 origin, Vec2 direction,
                     float maxDistance = std::numeric_limits<float>::infinity()) const;
    // The same as Cast with the unit direction along `axis` (0: x, 1: y), forwards or back.
    RayIndexHit CastAxis(int axis, bool forward, Vec2 origin,
                         float maxDistance = std::numeric_limits<float>::infinity()) const {
        RayIndexHit h = CastAxisGridded(axis, forward, origin);
        if (!big_.empty()) {
            const float s = forward ? 1.0f : -1.0f;
            h = WithOversized(h, origin, axis == 0 ? Vec2{s, 0} : Vec2{0, s});
        }
        return h.distance <= maxDistance ? h : RayIndexHit{};
    }
    // CastAxis over the gridded boxes only, with no distance limit: the whole answer when
    // oversizedCount() is 0. Calls nothing, so a caller's fast path stays a leaf.
    [[gnu::always_inline]] RayIndexHit CastAxisGridded(int axis, bool forward, Vec2 origin) const {
        if (!(std::abs(origin.x) <= std::numeric_limits<float>::max() &&
              std::abs(origin.y) <= std::numeric_limits<float>::max()))
            return {};
        return axis == 0 ? (forward ? CastAlong<0, true, true>(origin.x, origin.y, 1)
                                    : CastAlong<0, false, true>(origin.x, origin.y, -1))
                         : (forward ? CastAlong<1, true, true>(origin.y, origin.x, 1)
                                    : CastAlong<1, false, true>(origin.y, origin.x, -1));
    }
    // The band sweep for any direction, axis rays included; the same answer as Cast.
    RayIndexHit CastGeneral(Vec2 origin, Vec2 direction,
                            float maxDistance = std::numeric_limits<float>::infinity()) const;

    int columns() const { return dims_[0]; }
    int rows() const { return dims_[1]; }
    size_t oversizedCount() const { return big_.size(); }

    // Boxes go into the cells they overlap by more than this fraction of a cell, so that a tile
    // whose edges sit on cell borders, give or take rounding, lands in exactly one cell. Lookups
    // of a point widen by the same amount, which keeps every lookup exact.
    static constexpr float kInset = 1e-3f;

private:
    struct Entry {
        float lo[2], hi[2];
        uint32_t id;
    };
    struct CellRange {
        float lo[2], hi[2];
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
    template <bool Forward, bool Unit>
    static float Distance(float face, float o, float d);
    // The nearest gridded box along axis A; no hit reads as distance infinity. A leaf function,
    // so that it runs in registers.
    template <int A, bool Forward, bool Unit>
    [[gnu::always_inline]] RayIndexHit CastAlong(float oA, float oB, float dirA) const;
    RayIndexHit WithOversized(RayIndexHit grid, Vec2 origin, Vec2 direction) const;
    void BuildLines(int axis);
    void BuildCells() const;
    template <int A>
    void SweepAlong(Vec2 origin, Vec2 direction, Best& best) const;
    void Sweep(Vec2 origin, Vec2 direction, Best& best) const;
    void TestOversized(Vec2 origin, Vec2 direction, Best& best) const;
    static RayIndexHit Result(const Best& best);

    // Cell coordinates come from one float formula, CellCoord, wherever boxes are placed and
    // wherever a point is looked up: both then round alike, which keeps lookups exact.
    float origin_[2] = {0, 0};  // world position of the grid's lower-left corner
    float cell_[2] = {1, 1};    // cell width and height, world units
    float inv_[2] = {1, 1};
    int dims_[2] = {0, 0};  // columns, rows; 0 when no box is gridded
    float dimsF_[2] = {0, 0};
    float slack_ = 0;  // world units by which rounding may misplace a point or a border
    // Filled lazily, for the band sweep only (see BuildCells); entries of cell c are
    // [cellStart_[c], cellStart_[c + 1]).
    mutable bool cellsReady_ = false;
    mutable std::vector<uint32_t> cellStart_;
    mutable std::vector<Entry> entries_;
    // For rays along axis A: the boxes of every line of cells along A (the rows for A = 0), in
    // the order such a ray meets their faces, forwards by lower face and backwards by upper face,
    // bucketed by the cell of that face. A cast tests the boxes of its own cell behind it, the
    // box it meets and the one after.
    struct Lines {
        std::vector<Entry> fwd, back;
        // Per line and cell, where its bucket starts (backwards: cells counted from the far end);
        // one more entry closes the last line.
        std::vector<uint32_t> fwdFrom, backFrom;
    };
    Lines lines_[2];
    std::vector<Entry> big_;
    std::vector<uint32_t> scratch_, fill2_;
    mutable std::vector<uint32_t> fill_;
    std::vector<CellRange> ranges_;
    std::vector<float> sizes_;
};

// ---- the axis scan, inline: it is the hot path of the game's casts ----

// (face - o) / d along an axis; for a unit direction the division is a sign change, exact
// either way, and fl(o - face) is exactly -fl(face - o).
template <bool Forward, bool Unit>
inline float RayIndex::Distance(float face, float o, float d) {
    if constexpr (Unit) return Forward ? face - o : o - face;
    return (face - o) / d;
}

// A ray along axis A can only meet boxes in the line of cells (row for A = 0, column for A = 1)
// that holds it, or in both neighbours when it lies within the inset of a border. A line's boxes
// are scanned in the order the ray meets their faces, from the first whose face is not behind
// the origin's cell: the first box that spans the ray and lies ahead is the nearest, and only
// boxes met at exactly the same distance can still win, on their id. Along an axis the slab test
// reduces to one division. Truncation stands in for floor wherever the value cannot be negative.
template <int A, bool Forward, bool Unit>
inline RayIndexHit RayIndex::CastAlong(float oA, float oB, float dirA) const {
    constexpr int B = 1 - A;
    float bestT = std::numeric_limits<float>::infinity();
    uint32_t bestId = RayIndexHit::kNone;
    const int nA = dims_[A], nB = dims_[B];
    const float nAf = dimsF_[A];
    const float q = CellCoord(B, oB), p = CellCoord(A, oA);
    const float qlo = q - kInset, qhi = q + kInset;
    if (nA != 0 && qhi >= 0 && qlo <= dimsF_[B] && (Forward ? p <= nAf : p >= 0)) {
        const size_t k = p < 0      ? 0
                         : p >= nAf ? static_cast<size_t>(nA) - 1
                                    : static_cast<size_t>(p);
        int line = qlo <= 0 ? 0 : std::min(static_cast<int>(qlo), nB - 1);
        const int last = std::min(static_cast<int>(qhi), nB - 1);
        const Lines& l = lines_[A];
        const Entry* list = Forward ? l.fwd.data() : l.back.data();
        const size_t stride = static_cast<size_t>(nA);
        const uint32_t* from =
            (Forward ? l.fwdFrom.data() : l.backFrom.data()) + static_cast<size_t>(line) * stride;
        for (;;) {
            const Entry* e = list + from[Forward ? k : stride - 1 - k];
            const Entry* end = list + from[stride];
            for (; e != end; ++e) {
                const float face = Forward ? e->lo[A] : e->hi[A];
                if ((Forward ? face > oA : face < oA) && e->lo[B] <= oB && oB <= e->hi[B]) {
                    const float t = Distance<Forward, Unit>(face, oA, dirA);
                    uint32_t id = e->id;
                    for (++e; e != end; ++e) {
                        if (Distance<Forward, Unit>(Forward ? e->lo[A] : e->hi[A], oA, dirA) > t)
                            break;
                        if (e->id < id && e->lo[B] <= oB && oB <= e->hi[B]) id = e->id;
                    }
                    if (t < bestT || (t == bestT && id < bestId)) bestT = t, bestId = id;
                    break;
                }
            }
            if (line == last) break;
            ++line;
            from += stride;
        }
    }
    RayIndexHit hit;
    hit.box = bestId, hit.distance = bestT;
    return hit;
}

}  // namespace engine
