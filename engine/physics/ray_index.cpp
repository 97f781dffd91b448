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

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Kept in the exact form of the plain slab test, so every traversal agrees with it bit for bit.
inline bool EntersBox(float minX, float minY, float maxX, float maxY, Vec2 o, Vec2 d, float& out) {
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
    big_.clear();
    ranges_.clear();
    cellsReady_ = false;
    scratch_.clear();
    dims_[0] = dims_[1] = 0;
    dimsF_[0] = dimsF_[1] = 0;
    for (Lines& l : lines_) {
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
        dimsF_[axis] = static_cast<float>(dims_[axis]);
    }
    slack_ = kSlackScale * (std::abs(origin_[0]) + std::abs(origin_[1]) + dims_[0] * cell_[0] +
                            dims_[1] * cell_[1]) +
             2 * kInset * std::max(cell_[0], cell_[1]);

    // Each box's cells, columns r[0]..r[1] and rows r[2]..r[3]; oversized boxes leave the grid.
    for (uint32_t id : scratch_) {
        const RayBox& b = boxes[id];
        float x0 = CellCoord(0, b.min.x), x1 = CellCoord(0, b.max.x);
        float y0 = CellCoord(1, b.min.y), y1 = CellCoord(1, b.max.y);
        CellRange r{{b.min.x, b.min.y},
                    {b.max.x, b.max.y},
                    id,
                    {LoCell(0, x0), HiCell(0, x0, x1), LoCell(1, y0), HiCell(1, y0, y1)}};
        if (static_cast<size_t>(r.r[1] - r.r[0] + 1) * static_cast<size_t>(r.r[3] - r.r[2] + 1) >
            kMaxCellsPerBox)
            big_.push_back({{b.min.x, b.min.y}, {b.max.x, b.max.y}, id});
        else
            ranges_.push_back(r);
    }
    for (int axis = 0; axis < 2; ++axis)
        BuildLines(axis);
}

// The cells themselves serve only the band sweep, which the game's row and column casts never
// take: they are filled on its first use after a build.
void RayIndex::BuildCells() const {
    const size_t cols = static_cast<size_t>(dims_[0]);
    const size_t cells = cols * static_cast<size_t>(dims_[1]);
    cellStart_.assign(cells + 1, 0);
    for (const CellRange& r : ranges_)
        for (int y = r.r[2]; y <= r.r[3]; ++y)
            for (int x = r.r[0]; x <= r.r[1]; ++x)
                ++cellStart_[static_cast<size_t>(y) * cols + static_cast<size_t>(x) + 1];
    for (size_t c = 0; c < cells; ++c)
        cellStart_[c + 1] += cellStart_[c];
    entries_.resize(cellStart_[cells]);
    // Filled in id order; fill_ holds each cell's next free slot.
    fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (const CellRange& r : ranges_)
        for (int y = r.r[2]; y <= r.r[3]; ++y)
            for (int x = r.r[0]; x <= r.r[1]; ++x)
                entries_[fill_[static_cast<size_t>(y) * cols + static_cast<size_t>(x)]++] = {
                    {r.lo[0], r.lo[1]}, {r.hi[0], r.hi[1]}, r.id};
    cellsReady_ = true;
}

// Counting sort by (line, cell of the face), then by face within a cell, which mostly holds one
// box: a cast starting in cell k begins at the bucket of cell k, since a box whose face lies in
// an earlier cell than the origin lies behind it.
void RayIndex::BuildLines(int axis) {
    const int across = 1 - axis;
    const int len = dims_[axis];
    const size_t buckets = static_cast<size_t>(len) * static_cast<size_t>(dims_[across]);
    Lines& l = lines_[axis];
    l.fwdFrom.assign(buckets + 1, 0);
    l.backFrom.assign(buckets + 1, 0);
    auto faceCell = [&](float v) {
        return static_cast<size_t>(FloorIndex(CellCoord(axis, v), len));
    };
    const size_t last = static_cast<size_t>(len) - 1;
    for (const CellRange& r : ranges_) {
        const size_t f = faceCell(r.lo[axis]), k = last - faceCell(r.hi[axis]);
        for (int line = r.r[2 * across]; line <= r.r[2 * across + 1]; ++line) {
            const size_t base = static_cast<size_t>(line) * static_cast<size_t>(len);
            ++l.fwdFrom[base + f + 1];
            ++l.backFrom[base + k + 1];
        }
    }
    for (size_t i = 0; i < buckets; ++i) {
        l.fwdFrom[i + 1] += l.fwdFrom[i];
        l.backFrom[i + 1] += l.backFrom[i];
    }
    l.fwd.resize(l.fwdFrom[buckets]);
    l.back.resize(l.backFrom[buckets]);
    fill_.assign(l.fwdFrom.begin(), l.fwdFrom.end() - 1);
    fill2_.assign(l.backFrom.begin(), l.backFrom.end() - 1);
    for (const CellRange& r : ranges_) {
        const Entry e{{r.lo[0], r.lo[1]}, {r.hi[0], r.hi[1]}, r.id};
        const size_t f = faceCell(r.lo[axis]), k = last - faceCell(r.hi[axis]);
        for (int line = r.r[2 * across]; line <= r.r[2 * across + 1]; ++line) {
            const size_t base = static_cast<size_t>(line) * static_cast<size_t>(len);
            l.fwd[fill_[base + f]++] = e;
            l.back[fill2_[base + k]++] = e;
        }
    }
    // Within a bucket the boxes arrived in id order; order them by face, the id breaking ties.
    auto sortBuckets = [&](std::vector<Entry>& list, const std::vector<uint32_t>& from,
                           auto before) {
        for (size_t i = 0; i < buckets; ++i)
            for (uint32_t j = from[i] + 1; j < from[i + 1]; ++j)
                for (uint32_t m = j; m > from[i] && before(list[m], list[m - 1]); --m)
                    std::swap(list[m], list[m - 1]);
    };
    sortBuckets(l.fwd, l.fwdFrom, [axis](const Entry& a, const Entry& b) {
        return a.lo[axis] < b.lo[axis] || (a.lo[axis] == b.lo[axis] && a.id < b.id);
    });
    sortBuckets(l.back, l.backFrom, [axis](const Entry& a, const Entry& b) {
        return a.hi[axis] > b.hi[axis] || (a.hi[axis] == b.hi[axis] && a.id < b.id);
    });
}

RayIndexHit RayIndex::Result(const Best& best) {
    RayIndexHit hit;
    if (best.id == RayIndexHit::kNone) return hit;
    hit.box = best.id;
    hit.distance = best.t;
    return hit;
}

// Walks the bands of cells across the ray's major axis A, away from the origin; in each band the
// cells that the ray's stretch through it can touch, widened by the slack, are tested in full.
// Positions along the ray come from the reciprocal direction: they only steer the walk, and the
// slack covers their rounding.
template <int A>
void RayIndex::SweepAlong(Vec2 origin, Vec2 direction, Best& best) const {
    constexpr int B = 1 - A;
    const double oA = A == 0 ? origin.x : origin.y, oB = A == 0 ? origin.y : origin.x;
    const double dA = A == 0 ? direction.x : direction.y, dB = A == 0 ? direction.y : direction.x;
    const double s = slack_ + kSlackScale * (std::abs(origin.x) + std::abs(origin.y));
    const double invA = 1 / dA;
    // Where the ray is over the grid, widened by the slack.
    const double loA = origin_[A] - s,
                 hiA = origin_[A] + dims_[A] * static_cast<double>(cell_[A]) + s;
    const double loB = origin_[B] - s,
                 hiB = origin_[B] + dims_[B] * static_cast<double>(cell_[B]) + s;
    double tEnter = std::min((loA - oA) * invA, (hiA - oA) * invA);
    double tExit = std::max((loA - oA) * invA, (hiA - oA) * invA);
    if (dB == 0) {
        if (oB < loB || oB > hiB) return;
    } else {
        const double invB = 1 / dB;
        const double t1 = (loB - oB) * invB, t2 = (hiB - oB) * invB;
        tEnter = std::max(tEnter, std::min(t1, t2));
        tExit = std::min(tExit, std::max(t1, t2));
    }
    tEnter = std::max(tEnter, 0.0);
    if (tEnter > tExit) return;
    const double st = s * std::abs(invA) + s;  // the slack as a distance along the ray
    if (tEnter - st > best.t) return;
    const int step = dA > 0 ? 1 : -1;
    const double cellA = cell_[A], invCellB = inv_[B], originB = origin_[B];
    int k = CellIndex(A, (oA + tEnter * dA - step * s - origin_[A]) * inv_[A]);
    // The ray leaves band k at tb, having entered it at tb - tStep.
    const double tStep = cellA * std::abs(invA);
    double tb = (origin_[A] + (k + (step > 0 ? 1 : 0)) * cellA - oA) * invA;
    const Entry* entries = entries_.data();
    const uint32_t* start = cellStart_.data();
    const size_t cols = static_cast<size_t>(dims_[0]);
    for (;;) {
        const double ta = tb - tStep;
        if (ta - st > best.t) return;
        const double t0 = std::max(ta, tEnter) - st, t1 = std::min(tb, tExit) + st;
        double b0 = oB + t0 * dB, b1 = oB + t1 * dB;
        if (b0 > b1) std::swap(b0, b1);
        const int m0 = CellIndex(B, (b0 - s - originB) * invCellB);
        const int m1 = CellIndex(B, (b1 + s - originB) * invCellB);
        for (int m = m0; m <= m1; ++m) {
            const size_t c = A == 0 ? static_cast<size_t>(m) * cols + static_cast<size_t>(k)
                                    : static_cast<size_t>(k) * cols + static_cast<size_t>(m);
            for (uint32_t i = start[c], end = start[c + 1]; i < end; ++i) {
                const Entry& e = entries[i];
                float t;
                if (EntersBox(e.lo[0], e.lo[1], e.hi[0], e.hi[1], origin, direction, t) &&
                    (t < best.t || (t == best.t && e.id < best.id)))
                    best = {t, e.id};
            }
        }
        if (best.t < tb - st || tb > tExit) return;
        k += step;
        if (k < 0 || k >= dims_[A]) return;
        tb += tStep;
    }
}

void RayIndex::Sweep(Vec2 origin, Vec2 direction, Best& best) const {
    if (dims_[0] == 0) return;
    if (!cellsReady_) BuildCells();
    if (std::abs(direction.x) >= std::abs(direction.y))
        SweepAlong<0>(origin, direction, best);
    else
        SweepAlong<1>(origin, direction, best);
}

void RayIndex::TestOversized(Vec2 origin, Vec2 direction, Best& best) const {
    for (const Entry& e : big_) {
        float t;
        if (EntersBox(e.lo[0], e.lo[1], e.hi[0], e.hi[1], origin, direction, t) &&
            (t < best.t || (t == best.t && e.id < best.id)))
            best = {t, e.id};
    }
}

RayIndexHit RayIndex::WithOversized(RayIndexHit grid, Vec2 origin, Vec2 direction) const {
    Best best{grid.distance, grid.box};
    TestOversized(origin, direction, best);
    RayIndexHit hit;
    hit.box = best.id;
    hit.distance = best.t;
    return hit;
}

RayIndexHit RayIndex::Cast(Vec2 origin, Vec2 direction, float maxDistance) const {
    const float x = direction.x, y = direction.y;
    if (y == 0) {
        if (x == 1 || x == -1) return CastAxis(0, x > 0, origin, maxDistance);
        if (!Finite(origin) || x == 0) return {};
        RayIndexHit h = x > 0 ? CastAlong<0, true, false>(origin.x, origin.y, x)
                              : CastAlong<0, false, false>(origin.x, origin.y, x);
        if (!big_.empty()) h = WithOversized(h, origin, direction);
        return h.distance <= maxDistance ? h : RayIndexHit{};
    }
    if (x == 0) {
        if (y == 1 || y == -1) return CastAxis(1, y > 0, origin, maxDistance);
        if (!Finite(origin)) return {};
        RayIndexHit h = y > 0 ? CastAlong<1, true, false>(origin.y, origin.x, y)
                              : CastAlong<1, false, false>(origin.y, origin.x, y);
        if (!big_.empty()) h = WithOversized(h, origin, direction);
        return h.distance <= maxDistance ? h : RayIndexHit{};
    }
    if (!Finite(origin)) return {};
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
