#include "engine/physics/ray_index.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Relative size of the margin that absorbs float rounding in cell lookups and early exits.
constexpr float kSlackScale = 1e-5f;
// A box covering more cells than this is tested on every cast rather than bucketed.
constexpr size_t kMaxCellsPerBox = 32;
// Boxes go into the cells they overlap by more than this fraction of a cell, so that a tile
// whose edges sit on cell borders, give or take rounding, lands in exactly one cell. Lookups of
// a point widen by the same amount, which keeps every lookup exact.
constexpr float kInset = 1e-3f;

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Kept in the exact form of the plain slab test, so every traversal agrees with it bit for bit.
bool EntersBox(float minX, float minY, float maxX, float maxY, Vec2 o, Vec2 d, float& out) {
    if (o.x >= minX && o.x <= maxX && o.y >= minY && o.y <= maxY) return false;
    float tmin = 0, tmax = kInf;
    for (int axis = 0; axis < 2; ++axis) {
        float oa = axis ? o.y : o.x;
        float v = axis ? d.y : d.x;
        float lo = axis ? minY : minX;
        float hi = axis ? maxY : maxX;
        if (v == 0) {
            if (oa < lo || oa > hi) return false;
            continue;
        }
        float t1 = (lo - oa) / v, t2 = (hi - oa) / v;
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    out = tmin;
    return true;
}

}  // namespace

bool NormalizeRayDirection(Vec2 direction, Vec2& unit) {
    if (!Finite(direction)) return false;
    if (direction.y == 0) {
        if (direction.x == 0) return false;
        unit = {direction.x > 0 ? 1.0f : -1.0f, 0};
        return true;
    }
    if (direction.x == 0) {
        unit = {0, direction.y > 0 ? 1.0f : -1.0f};
        return true;
    }
    // Scaled by the larger component first so that neither huge nor tiny vectors overflow.
    float m = std::max(std::abs(direction.x), std::abs(direction.y));
    float x = direction.x / m, y = direction.y / m;
    float len = std::sqrt(x * x + y * y);
    unit = {x / len, y / len};
    return true;
}

bool RayEntersBox(const RayBox& b, Vec2 origin, Vec2 direction, float& distance) {
    return EntersBox(b.min.x, b.min.y, b.max.x, b.max.y, origin, direction, distance);
}

// clamp(floor(coord), 0, n - 1) without a library call; truncation is floor above zero.
template <class T>
inline int FloorIndex(T coord, int n) {
    if (!(coord > 0)) return 0;
    if (coord >= static_cast<T>(n)) return n - 1;
    return static_cast<int>(coord);
}

int RayIndex::CellIndex(int axis, double coord) const {
    return FloorIndex(coord, dims_[axis]);
}

int RayIndex::LoCell(int axis, float coordMin) const {
    return FloorIndex(coordMin + kInset, dims_[axis]);
}

int RayIndex::HiCell(int axis, float coordMin, float coordMax) const {
    return std::max(FloorIndex(coordMin + kInset, dims_[axis]),
                    FloorIndex(coordMax - kInset, dims_[axis]));
}

void RayIndex::Build(const std::vector<RayBox>& boxes) {
    entries_.clear();
    big_.clear();
    cellStart_.clear();
    scratch_.clear();
    dims_[0] = dims_[1] = 0;
    for (Lines& l : lines_) {
        l.start.clear();
        l.fwd.clear();
        l.back.clear();
        l.fwdFrom.clear();
        l.backFrom.clear();
    }

    float lo[2] = {kInf, kInf}, hi[2] = {-kInf, -kInf};
    for (size_t i = 0; i < boxes.size(); ++i) {
        const RayBox& b = boxes[i];
        if (!Finite(b.min) || !Finite(b.max) || b.min.x > b.max.x || b.min.y > b.max.y) continue;
        scratch_.push_back(static_cast<uint32_t>(i));
        lo[0] = std::min(lo[0], b.min.x);
        lo[1] = std::min(lo[1], b.min.y);
        hi[0] = std::max(hi[0], b.max.x);
        hi[1] = std::max(hi[1], b.max.y);
    }
    if (scratch_.empty()) return;
    if (!std::isfinite(hi[0] - lo[0]) || !std::isfinite(hi[1] - lo[1])) {
        // Spans beyond float range: no grid, every box tested on every cast.
        for (uint32_t id : scratch_) {
            const RayBox& b = boxes[id];
            big_.push_back({{b.min.x, b.min.y}, {b.max.x, b.max.y}, id});
        }
        return;
    }

    // Cells of about a median box: most boxes then touch one cell, a few up to four.
    const size_t n = scratch_.size();
    double cell[2], count[2];
    for (int axis = 0; axis < 2; ++axis) {
        sizes_.clear();
        for (uint32_t id : scratch_) {
            const RayBox& b = boxes[id];
            float size = axis ? b.max.y - b.min.y : b.max.x - b.min.x;
            if (size > 0) sizes_.push_back(size);
        }
        double span = static_cast<double>(hi[axis]) - lo[axis];
        if (!sizes_.empty()) {
            auto mid = sizes_.begin() + static_cast<std::ptrdiff_t>(sizes_.size() / 2);
            std::nth_element(sizes_.begin(), mid, sizes_.end());
            cell[axis] = *mid;
        } else {
            cell[axis] = span > 0 ? span / std::ceil(std::sqrt(static_cast<double>(n))) : 1.0;
        }
        count[axis] = std::max(1.0, std::ceil(span / cell[axis]));
    }
    // Spread-out or tiny boxes would ask for too many cells: coarsen until the grid stays within
    // a few cells per box.
    const double maxCells = std::max<double>(64, 4.0 * static_cast<double>(n));
    for (int axis = 0; axis < 2; ++axis)
        if (count[axis] > maxCells) {
            cell[axis] = (static_cast<double>(hi[axis]) - lo[axis]) / maxCells;
            count[axis] = maxCells;
        }
    while (count[0] * count[1] > maxCells) {
        int axis = count[0] >= count[1] ? 0 : 1;
        cell[axis] *= 2;
        count[axis] =
            std::max(1.0, std::ceil((static_cast<double>(hi[axis]) - lo[axis]) / cell[axis]));
    }
    for (int axis = 0; axis < 2; ++axis) {
        origin_[axis] = lo[axis];
        cell_[axis] = static_cast<float>(cell[axis]);
        inv_[axis] = 1.0f / cell_[axis];
        double top = std::ceil(static_cast<double>(CellCoord(axis, hi[axis])));
        dims_[axis] = static_cast<int>(std::clamp(top, 1.0, maxCells));
    }
    slack_ = kSlackScale * (std::abs(origin_[0]) + std::abs(origin_[1]) + dims_[0] * cell_[0] +
                            dims_[1] * cell_[1]) +
             2 * kInset * std::max(cell_[0], cell_[1]);

    const size_t cols = static_cast<size_t>(dims_[0]);
    const size_t cells = cols * static_cast<size_t>(dims_[1]);
    cellStart_.assign(cells + 1, 0);
    // Each box's cells, columns r[0]..r[1] and rows r[2]..r[3]; oversized boxes leave the grid.
    ranges_.clear();
    for (uint32_t id : scratch_) {
        const RayBox& b = boxes[id];
        float x0 = CellCoord(0, b.min.x), x1 = CellCoord(0, b.max.x);
        float y0 = CellCoord(1, b.min.y), y1 = CellCoord(1, b.max.y);
        CellRange r{id, {LoCell(0, x0), HiCell(0, x0, x1), LoCell(1, y0), HiCell(1, y0, y1)}};
        if (static_cast<size_t>(r.r[1] - r.r[0] + 1) * static_cast<size_t>(r.r[3] - r.r[2] + 1) >
            kMaxCellsPerBox) {
            big_.push_back({{b.min.x, b.min.y}, {b.max.x, b.max.y}, id});
            continue;
        }
        for (int y = r.r[2]; y <= r.r[3]; ++y)
            for (int x = r.r[0]; x <= r.r[1]; ++x)
                ++cellStart_[static_cast<size_t>(y) * cols + static_cast<size_t>(x) + 1];
        ranges_.push_back(r);
    }
    for (size_t c = 0; c < cells; ++c)
        cellStart_[c + 1] += cellStart_[c];
    entries_.resize(cellStart_[cells]);
    // Filled in id order; fill_ holds each cell's next free slot.
    fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (const CellRange& r : ranges_) {
        const RayBox& b = boxes[r.id];
        for (int y = r.r[2]; y <= r.r[3]; ++y)
            for (int x = r.r[0]; x <= r.r[1]; ++x)
                entries_[fill_[static_cast<size_t>(y) * cols + static_cast<size_t>(x)]++] = {
                    {b.min.x, b.min.y}, {b.max.x, b.max.y}, r.id};
    }
    std::sort(big_.begin(), big_.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });

    for (int axis = 0; axis < 2; ++axis)
        BuildLines(axis, boxes);
}

void RayIndex::BuildLines(int axis, const std::vector<RayBox>& boxes) {
    const int across = 1 - axis;
    const int len = dims_[axis], count = dims_[across];
    Lines& l = lines_[axis];
    l.start.assign(static_cast<size_t>(count) + 1, 0);
    for (const CellRange& r : ranges_)
        for (int line = r.r[2 * across]; line <= r.r[2 * across + 1]; ++line)
            ++l.start[static_cast<size_t>(line) + 1];
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
        l.start[i + 1] += l.start[i];
    l.fwd.resize(l.start.back());
    fill_.assign(l.start.begin(), l.start.end() - 1);
    for (const CellRange& r : ranges_) {
        const RayBox& b = boxes[r.id];
        for (int line = r.r[2 * across]; line <= r.r[2 * across + 1]; ++line)
            l.fwd[fill_[static_cast<size_t>(line)]++] = {
                {b.min.x, b.min.y}, {b.max.x, b.max.y}, r.id};
    }
    l.back = l.fwd;
    // A face's cell; floor of the cell coordinate, as a ray's origin is placed.
    auto faceCell = [&](float v) { return FloorIndex(CellCoord(axis, v), len); };
    l.fwdFrom.resize(static_cast<size_t>(count) * static_cast<size_t>(len));
    l.backFrom.resize(l.fwdFrom.size());
    for (int line = 0; line < count; ++line) {
        const uint32_t s = l.start[static_cast<size_t>(line)];
        const uint32_t e = l.start[static_cast<size_t>(line) + 1];
        std::sort(l.fwd.begin() + s, l.fwd.begin() + e, [axis](const Entry& a, const Entry& b) {
            return a.lo[axis] < b.lo[axis] || (a.lo[axis] == b.lo[axis] && a.id < b.id);
        });
        std::sort(l.back.begin() + s, l.back.begin() + e, [axis](const Entry& a, const Entry& b) {
            return a.hi[axis] > b.hi[axis] || (a.hi[axis] == b.hi[axis] && a.id < b.id);
        });
        // A box whose face lies in an earlier cell than the origin's lies behind the origin.
        uint32_t f = s, r = s;
        for (int k = 0; k < len; ++k) {
            while (f < e && faceCell(l.fwd[f].lo[axis]) < k)
                ++f;
            l.fwdFrom[static_cast<size_t>(line) * static_cast<size_t>(len) +
                      static_cast<size_t>(k)] = f;
        }
        for (int k = len - 1; k >= 0; --k) {
            while (r < e && faceCell(l.back[r].hi[axis]) > k)
                ++r;
            l.backFrom[static_cast<size_t>(line) * static_cast<size_t>(len) +
                       static_cast<size_t>(k)] = r;
        }
    }
}

RayIndexHit RayIndex::Result(const Best& best) {
    RayIndexHit hit;
    if (best.id == RayIndexHit::kNone) return hit;
    hit.box = best.id;
    hit.distance = best.t;
    return hit;
}

// (face - o) / d along an axis; for a unit direction the division is a sign change, exact
// either way, and fl(o - face) is exactly -fl(face - o).
template <bool Forward, bool Unit>
inline float Distance(float face, float o, float d) {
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
RayIndexHit RayIndex::CastAlong(float oA, float oB, float dirA, float maxDistance) const {
    constexpr int B = 1 - A;
    Best best{kInf};
    const int nA = dims_[A], nB = dims_[B];
    const float q = CellCoord(B, oB), p = CellCoord(A, oA);
    // Forwards from beyond the last cell (or backwards from before the first) nothing is ahead.
    if (nA != 0 && q + kInset >= 0 && q - kInset <= static_cast<float>(nB) &&
        (Forward ? p <= static_cast<float>(nA) : p >= 0)) {
        const int firstLine = q - kInset <= 0 ? 0 : std::min(static_cast<int>(q - kInset), nB - 1);
        const int lastLine = std::min(static_cast<int>(q + kInset), nB - 1);
        const size_t k = p < 0 ? 0 : static_cast<size_t>(std::min(static_cast<int>(p), nA - 1));
        const Lines& l = lines_[A];
        const Entry* list = Forward ? l.fwd.data() : l.back.data();
        const uint32_t* from = Forward ? l.fwdFrom.data() : l.backFrom.data();
        for (int line = firstLine; line <= lastLine; ++line) {
            const Entry* e = list + from[static_cast<size_t>(line) * static_cast<size_t>(nA) + k];
            const Entry* end = list + l.start[static_cast<size_t>(line) + 1];
            for (; e != end; ++e) {
                const float face = Forward ? e->lo[A] : e->hi[A];
                if ((Forward ? face > oA : face < oA) && e->lo[B] <= oB && oB <= e->hi[B]) break;
            }
            if (e == end) continue;
            const float t = Distance<Forward, Unit>(Forward ? e->lo[A] : e->hi[A], oA, dirA);
            uint32_t id = e->id;
            for (++e; e != end; ++e) {
                const float t2 = Distance<Forward, Unit>(Forward ? e->lo[A] : e->hi[A], oA, dirA);
                if (t2 > t) break;
                if (e->id < id && e->lo[B] <= oB && oB <= e->hi[B]) id = e->id;
            }
            if (t < best.t || (t == best.t && id < best.id)) best = {t, id};
        }
    }
    if (!big_.empty()) {
        Vec2 origin = A == 0 ? Vec2{oA, oB} : Vec2{oB, oA};
        Vec2 dir = A == 0 ? Vec2{dirA, 0} : Vec2{0, dirA};
        TestOversized(origin, dir, best);
    }
    if (!(best.t <= maxDistance)) return {};
    return Result(best);
}

// Walks the bands of cells across the ray's major axis; in each band, the cells that the ray's
// stretch through it can touch (widened by the slack) are tested in full.
void RayIndex::Sweep(Vec2 origin, Vec2 direction, Best& best) const {
    if (dims_[0] == 0) return;
    const double o[2] = {origin.x, origin.y};
    const double d[2] = {direction.x, direction.y};
    const double s = slack_ + kSlackScale * (std::abs(origin.x) + std::abs(origin.y));
    double tEnter = 0, tExit = kInf;
    for (int axis = 0; axis < 2; ++axis) {
        double lo = origin_[axis] - s,
               hi = origin_[axis] + static_cast<double>(dims_[axis]) * cell_[axis] + s;
        if (d[axis] == 0) {
            if (o[axis] < lo || o[axis] > hi) return;
            continue;
        }
        double t1 = (lo - o[axis]) / d[axis], t2 = (hi - o[axis]) / d[axis];
        if (t1 > t2) std::swap(t1, t2);
        tEnter = std::max(tEnter, t1);
        tExit = std::min(tExit, t2);
    }
    if (tEnter > tExit) return;
    const int A = std::abs(d[0]) >= std::abs(d[1]) ? 0 : 1, B = 1 - A;
    const double invA = 1.0 / d[A];
    const double st = s * std::abs(invA) + s;  // the slack as a distance along the ray
    if (tEnter - st > best.t) return;
    const int step = d[A] > 0 ? 1 : -1;
    const double cellA = cell_[A], invB = inv_[B];
    auto minorCell = [&](double v) { return CellIndex(B, (v - origin_[B]) * invB); };
    int k = CellIndex(A, (o[A] + tEnter * d[A] - step * s - origin_[A]) * inv_[A]);
    const Entry* entries = entries_.data();
    const uint32_t* start = cellStart_.data();
    for (; k >= 0 && k < dims_[A]; k += step) {
        double e0 = origin_[A] + k * cellA;
        double ta = (e0 - o[A]) * invA, tb = (e0 + cellA - o[A]) * invA;
        if (ta > tb) std::swap(ta, tb);
        if (ta - st > best.t) return;
        double t0 = std::max(ta, tEnter) - st, t1 = std::min(tb, tExit) + st;
        if (t1 >= t0) {
            double b0 = o[B] + t0 * d[B], b1 = o[B] + t1 * d[B];
            if (b0 > b1) std::swap(b0, b1);
            int m0 = minorCell(b0 - s), m1 = minorCell(b1 + s);
            for (int m = m0; m <= m1; ++m) {
                const size_t c = CellAt(A, m, k);
                for (uint32_t i = start[c], end = start[c + 1]; i < end; ++i) {
                    const Entry& e = entries[i];
                    float t;
                    if (EntersBox(e.lo[0], e.lo[1], e.hi[0], e.hi[1], origin, direction, t) &&
                        (t < best.t || (t == best.t && e.id < best.id)))
                        best = {t, e.id};
                }
            }
        }
        if (best.t < tb - st || tb > tExit) return;
    }
}

void RayIndex::TestOversized(Vec2 origin, Vec2 direction, Best& best) const {
    for (const Entry& e : big_) {
        float t;
        if (EntersBox(e.lo[0], e.lo[1], e.hi[0], e.hi[1], origin, direction, t) &&
            (t < best.t || (t == best.t && e.id < best.id)))
            best = {t, e.id};
    }
}

RayIndexHit RayIndex::Cast(Vec2 origin, Vec2 direction, float maxDistance) const {
    if (!Finite(origin) || !Finite(direction)) return {};
    const float x = direction.x, y = direction.y;
    if (y == 0) {
        if (x == 1) return CastAlong<0, true, true>(origin.x, origin.y, x, maxDistance);
        if (x == -1) return CastAlong<0, false, true>(origin.x, origin.y, x, maxDistance);
        if (x > 0) return CastAlong<0, true, false>(origin.x, origin.y, x, maxDistance);
        if (x < 0) return CastAlong<0, false, false>(origin.x, origin.y, x, maxDistance);
        return {};
    }
    if (x == 0) {
        if (y == 1) return CastAlong<1, true, true>(origin.y, origin.x, y, maxDistance);
        if (y == -1) return CastAlong<1, false, true>(origin.y, origin.x, y, maxDistance);
        if (y > 0) return CastAlong<1, true, false>(origin.y, origin.x, y, maxDistance);
        return CastAlong<1, false, false>(origin.y, origin.x, y, maxDistance);
    }
    Best best{maxDistance};
    Sweep(origin, direction, best);
    if (!big_.empty()) TestOversized(origin, direction, best);
    return Result(best);
}

RayIndexHit RayIndex::CastGeneral(Vec2 origin, Vec2 direction, float maxDistance) const {
    Best best{maxDistance};
    if (!Finite(origin) || !Finite(direction) || (direction.x == 0 && direction.y == 0)) return {};
    Sweep(origin, direction, best);
    TestOversized(origin, direction, best);
    return Result(best);
}

}  // namespace engine
