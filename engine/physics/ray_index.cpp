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

int RayIndex::CellIndex(int axis, double coord) const {
    return static_cast<int>(std::clamp(std::floor(coord), 0.0, dims_[axis] - 1.0));
}

int RayIndex::LoCell(int axis, float coordMin) const {
    return CellIndex(axis, coordMin + kInset);
}

int RayIndex::HiCell(int axis, float coordMin, float coordMax) const {
    return std::max(CellIndex(axis, coordMin + kInset), CellIndex(axis, coordMax - kInset));
}

void RayIndex::Build(const std::vector<RayBox>& boxes) {
    entries_.clear();
    big_.clear();
    cellStart_.clear();
    scratch_.clear();
    dims_[0] = dims_[1] = 0;
    for (auto& n : next_)
        for (auto& v : n)
            v.clear();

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
    auto range = [&](const RayBox& b, int r[4]) {
        float x0 = CellCoord(0, b.min.x), x1 = CellCoord(0, b.max.x);
        float y0 = CellCoord(1, b.min.y), y1 = CellCoord(1, b.max.y);
        r[0] = LoCell(0, x0);
        r[1] = HiCell(0, x0, x1);
        r[2] = LoCell(1, y0);
        r[3] = HiCell(1, y0, y1);
        return static_cast<size_t>(r[1] - r[0] + 1) * static_cast<size_t>(r[3] - r[2] + 1);
    };
    for (uint32_t& id : scratch_) {
        int r[4];
        const RayBox& b = boxes[id];
        if (range(b, r) > kMaxCellsPerBox) {
            big_.push_back({{b.min.x, b.min.y}, {b.max.x, b.max.y}, id});
            id = RayIndexHit::kNone;
            continue;
        }
        for (int y = r[2]; y <= r[3]; ++y)
            for (int x = r[0]; x <= r[1]; ++x)
                ++cellStart_[static_cast<size_t>(y) * cols + static_cast<size_t>(x) + 1];
    }
    for (size_t c = 0; c < cells; ++c)
        cellStart_[c + 1] += cellStart_[c];
    entries_.resize(cellStart_[cells]);
    // Filled in id order; fill_ holds each cell's next free slot.
    fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (uint32_t id : scratch_) {
        if (id == RayIndexHit::kNone) continue;
        int r[4];
        const RayBox& b = boxes[id];
        range(b, r);
        for (int y = r[2]; y <= r[3]; ++y)
            for (int x = r[0]; x <= r[1]; ++x)
                entries_[fill_[static_cast<size_t>(y) * cols + static_cast<size_t>(x)]++] = {
                    {b.min.x, b.min.y}, {b.max.x, b.max.y}, id};
    }
    std::sort(big_.begin(), big_.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });

    for (int axis = 0; axis < 2; ++axis) {
        next_[axis][0].assign(cells, 0);
        next_[axis][1].assign(cells, 0);
        const int len = dims_[axis], lines = dims_[1 - axis];
        for (int line = 0; line < lines; ++line) {
            int32_t ahead = len;
            for (int k = len - 1; k >= 0; --k) {
                size_t c = CellAt(axis, line, k);
                if (cellStart_[c + 1] != cellStart_[c]) ahead = k;
                next_[axis][0][c] = ahead;
            }
            int32_t behind = -1;
            for (int k = 0; k < len; ++k) {
                size_t c = CellAt(axis, line, k);
                if (cellStart_[c + 1] != cellStart_[c]) behind = k;
                next_[axis][1][c] = behind;
            }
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

// One row (A = 0) or column (A = 1) of cells, walked away from the origin from cell k on. Only
// boxes that span the ray's line and lie wholly ahead can be hit; for them the slab test reduces
// to one division (a sign change for a unit direction, exact either way).
template <int A, bool Forward>
inline void RayIndex::WalkLine(int line, int k, Vec2 origin, float dirA, float slack,
                               Best& best) const {
    constexpr int B = 1 - A;
    const int n = dims_[A];
    const float oA = A == 0 ? origin.x : origin.y;
    const float oB = A == 0 ? origin.y : origin.x;
    const size_t stride = A == 0 ? 1 : static_cast<size_t>(dims_[0]);
    const size_t base = A == 0 ? static_cast<size_t>(line) * static_cast<size_t>(dims_[0])
                               : static_cast<size_t>(line);
    const int32_t* next = next_[A][Forward ? 0 : 1].data() + base;
    const uint32_t* cellStart = cellStart_.data() + base;
    const Entry* entries = entries_.data();
    // Distance (times |dirA|) from the origin to the far border of cell k is near0 +- k * cell.
    const float cell = cell_[A];
    const float near0 = Forward ? origin_[A] - oA - slack : oA - origin_[A] - slack;
    const float absD = std::abs(dirA);
    const bool unit = absD == 1;
    float bestT = best.t;
    uint32_t bestId = best.id;
    for (;;) {
        k = next[static_cast<size_t>(k) * stride];
        if (Forward ? k >= n : k < 0) break;
        const uint32_t* c = cellStart + static_cast<size_t>(k) * stride;
        for (const Entry *e = entries + c[0], *end = entries + c[1]; e != end; ++e) {
            const float face = Forward ? e->lo[A] : e->hi[A];
            if (!(e->lo[B] <= oB && oB <= e->hi[B] && (Forward ? face > oA : face < oA))) continue;
            const float t = unit ? (face - oA) * dirA : (face - oA) / dirA;
            if (t < bestT || (t == bestT && e->id < bestId)) bestT = t, bestId = e->id;
        }
        // Boxes not met yet lie wholly beyond this cell's far border.
        const float border = Forward ? near0 + static_cast<float>(k + 1) * cell
                                     : near0 - static_cast<float>(k) * cell;
        if (bestT * absD < border) break;
        k += Forward ? 1 : -1;
        if (Forward ? k >= n : k < 0) break;
    }
    best = {bestT, bestId};
}

// The rows (or columns) that can hold a box containing the ray's line: one, or two when the line
// lies within the inset of a border. Truncation stands in for floor where nothing is negative.
template <int A>
inline void RayIndex::WalkAxis(Vec2 origin, float dirA, Best& best) const {
    constexpr int B = 1 - A;
    const int nA = dims_[A], nB = dims_[B];
    const float q = CellCoord(B, A == 0 ? origin.y : origin.x);
    const float qlo = q - kInset, qhi = q + kInset;
    if (nA == 0 || !(qhi >= 0 && qlo <= static_cast<float>(nB))) return;
    const int first = qlo <= 0 ? 0 : std::min(static_cast<int>(qlo), nB - 1);
    const int last = std::min(static_cast<int>(qhi), nB - 1);
    // The first cell that can hold a box ahead: boxes are placed by the same inset rule.
    const float p = CellCoord(A, A == 0 ? origin.x : origin.y) + kInset;
    const float slack = slack_ + kSlackScale * (std::abs(origin.x) + std::abs(origin.y));
    if (dirA > 0) {
        if (!(p <= static_cast<float>(nA))) return;
        const int k = p < 0 ? 0 : std::min(static_cast<int>(p), nA - 1);
        for (int line = first; line <= last; ++line)
            WalkLine<A, true>(line, k, origin, dirA, slack, best);
    } else {
        if (!(p >= 0)) return;
        const int k = std::min(static_cast<int>(p), nA - 1);
        for (int line = first; line <= last; ++line)
            WalkLine<A, false>(line, k, origin, dirA, slack, best);
    }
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
    Best best{maxDistance};
    if (!Finite(origin) || !Finite(direction)) return {};
    if (direction.y == 0) {
        if (direction.x == 0) return {};
        WalkAxis<0>(origin, direction.x, best);
    } else if (direction.x == 0) {
        WalkAxis<1>(origin, direction.y, best);
    } else {
        Sweep(origin, direction, best);
    }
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
