#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/physics/ray_index.h"

namespace engine {

// Rays along the axes through a world of equal-sized boxes on one lattice (a board of tiles),
// answered from occupancy bitsets: one word per row holds the occupied columns, one per column
// the occupied rows, so the nearest box is a count of trailing (or leading) zeros away. Each
// column and row keeps the exact bounds its boxes share, so hits, distances and ties are the same,
// bit for bit, as RayIndex::CastAxis gives. Worlds of any other shape are refused by Build.
namespace axis_grid_detail {

inline constexpr int kPad = 2;  // how far beyond the lines a lattice coordinate is clamped
inline constexpr int kLines = 64;

// Lines and positions the casts' tables cover, from kPad before the first line on: beyond them
// the bits are empty and the masks all or nothing, so no further bound is needed.
inline constexpr int kTableLines = kLines + 2 * kPad + 1;

// For k from -kPad to kLines + kPad: the lines after k, and k with those before it.
struct Masks {
    uint64_t after[kTableLines], upTo[kTableLines];
};
constexpr Masks MakeMasks() {
    Masks m{};
    for (int k = -kPad; k <= kLines + kPad; ++k) {
        const int i = k + kPad;
        m.after[i] = k < 0 ? ~uint64_t{0} : k >= kLines - 1 ? 0 : ~uint64_t{1} << k;
        m.upTo[i] = k < 0 ? 0 : k >= kLines - 1 ? ~uint64_t{0} : (uint64_t{2} << k) - 1;
    }
    return m;
}
inline constexpr Masks kMasks = MakeMasks();

// Origins well inside a cell of the lattice (every cell centre) know their lines from the lattice
// alone: within this fraction of a pitch of a border the exact bounds decide.
inline constexpr float kMargin = 0.01f;

// A lattice position in ticks, from kPad lines before the first and half a pitch before the
// nearest whole number: the line is ticks >> kTickBits, and the position within it the rest.
inline constexpr int kTickBits = 8;
inline constexpr uint32_t kTicks = 1u << kTickBits;
inline constexpr uint32_t kTickBias = kPad * kTicks + kTicks / 2;

// Positions well inside: their ticks past the line start, less lo, at most width. The default
// takes none.
struct TickWindow {
    uint32_t lo = kTicks, width = 0;
};
// Within `half` a pitch of the whole number, less kMargin: a position within h ticks of it lies
// within (h + 1/2) / kTicks pitches.
constexpr TickWindow Window(float half) {
    const float h = (half - kMargin) * static_cast<float>(kTicks) - 0.5f;
    if (!(h >= 0)) return {};
    const uint32_t ticks = static_cast<uint32_t>(h);  // the floor, h being positive
    return {kTicks / 2 - ticks, 2 * ticks};
}
inline constexpr TickWindow kAlongWindow = Window(0.5f);

}  // namespace axis_grid_detail

// Calls f.template operator()<Axis, Forward>() for the run-time `axis` (0: x, 1: y) and sense, so
// that code written once per direction is picked by one branch. Hot callers mark their lambda
// always_inline, or the four copies stay calls.
template <class F>
[[gnu::always_inline]] inline decltype(auto) WithAxis(int axis, bool forward, F&& f) {
    if (axis == 0)
        return forward ? f.template operator()<0, true>() : f.template operator()<0, false>();
    return forward ? f.template operator()<1, true>() : f.template operator()<1, false>();
}

class AxisGrid {
public:
    static constexpr int kMaxLines = axis_grid_detail::kLines;  // columns and rows: one word each

    // Takes `boxes` if they are all finite, of one size, each in its own cell of a lattice of at
    // most kMaxLines columns and rows whose boxes share their bounds exactly; otherwise the grid
    // is left empty and false returned.
    bool Build(const std::vector<RayBox>& boxes);
    bool empty() const { return n_[0] == 0; }

    // The nearest box along `axis` (0: x, 1: y) from `origin`, forwards (growing coordinate) or
    // back; a box that contains the origin is not met. No hit reads as box kNone, as does an
    // origin that is not finite. The grid must not be empty.
    [[gnu::always_inline]] RayIndexHit Cast(int axis, bool forward, Vec2 origin) const {
        return WithAxis(
            axis, forward, [&]<int A, bool F>() __attribute__((always_inline)) {
                return Cast<A, F>(origin);
            });
    }

    // The same with the axis and the sense fixed at compile time, for loops written per direction.
    template <int Axis, bool Forward>
    [[gnu::always_inline]] RayIndexHit Cast(Vec2 origin) const {
        return Axis == 0 ? CastAlong<0, Forward>(origin.x, origin.y)
                         : CastAlong<1, Forward>(origin.y, origin.x);
    }

    // Cast(axis, forward, o) from each of `origins` in turn, handing every answer to
    // `stop(hit, i)`, until it returns true; returns the index it stopped at, or `count`. The
    // grid's fields stay in registers for the whole loop.
    template <class Stop>
    [[gnu::always_inline]] size_t CastEach(int axis, bool forward, const Vec2* origins,
                                           size_t count, Stop&& stop) const {
        return WithAxis(
            axis, forward, [&]<int A, bool F>() __attribute__((always_inline)) {
                return CastEachAlong<A, F>(origins, count, stop);
            });
    }

    template <int Axis, bool Forward, class Stop>
    [[gnu::always_inline]] size_t CastEach(const Vec2* origins, size_t count, Stop&& stop) const {
        return CastEachAlong<Axis, Forward>(origins, count, stop);
    }

private:
    static constexpr float kMaxFloat = std::numeric_limits<float>::max();
    static constexpr int kPad = axis_grid_detail::kPad;

    static constexpr int kTickBits = axis_grid_detail::kTickBits;
    static constexpr uint32_t kTicks = axis_grid_detail::kTicks;
    static constexpr float kMargin = axis_grid_detail::kMargin;
    using TickWindow = axis_grid_detail::TickWindow;
    static constexpr int kTableLines = axis_grid_detail::kTableLines;
    static constexpr uint32_t kTickBias = axis_grid_detail::kTickBias;

    // Lines of cells along axis A: columns for A = 0 (their x bounds), rows for A = 1.
    struct Lines {
        float origin = 0, inv = 1;  // lattice start and 1 / pitch along the axis
        float extent = 0;           // box size / pitch
        // Exact bounds per line; an empty line holds +inf, -inf. In place, as are the bits, so
        // that a cast reaches them from the grid's address without loading a pointer.
        std::array<float, kMaxLines> lo, hi;
        // Per line, from kPad lines before the first on (all beyond the last empty): which lines
        // along the other axis hold a box.
        std::array<uint64_t, kTableLines> bits;
        // The short path's lattices, in pitches from these world coordinates: one whose whole
        // numbers are the centres of the lines' boxes (for rays across), and ones whose whole
        // numbers are the middle of the cell from which a ray forwards, or back, sees lines from
        // the next on. Positions on them are counted in ticks, kTicks to the pitch.
        float boxBase = 0, fwdBase = 0, backBase = 0;
        float tickScale = 1;  // ticks per world unit
        // Around those whole numbers, origins within this window of ticks lie well inside the
        // boxes across: a position's ticks past the line start, less lo, at most width (lo
        // kTicks and width 0: never, the lattice coordinates not exact enough to tell). Along,
        // the window is kAlongWindow.
        TickWindow across;
    };

    // Rounds to the nearest whole number by the float adder alone, modulo 2^32, for |v| below
    // 2^22: the mantissa of v + kRound then holds it, offset by the mantissa of kRound. Defined
    // for every float; far-off and non-finite values yield numbers the callers refuse.
    static constexpr float kRound = 0x1.8p23f;
    [[gnu::always_inline]] static uint32_t RoundWrapped(float v) {
        return std::bit_cast<uint32_t>(v + kRound) - std::bit_cast<uint32_t>(kRound);
    }

    // The lattice coordinate of v, clamped to a little beyond the grid, so that truncation after
    // a bias is floor and stays in int range.
    // NaN maps to -kPad as well.
    static int FloorClamped(float coord, int n) {
        const float top = static_cast<float>(n + kPad);
        float c = coord > -kPad ? coord : -kPad;
        c = c < top ? c : top;
        return static_cast<int>(c + 2 * kPad) - 2 * kPad;
    }

    template <int A, bool Forward>
    [[gnu::always_inline]] RayIndexHit CastAlong(float oA, float oB) const;
    template <int A, bool Forward, class Stop>
    [[gnu::always_inline]] size_t CastEachAlong(const Vec2* origins, size_t count,
                                                Stop&& stop) const;
    template <int A, bool Forward>
    [[gnu::noinline]] RayIndexHit CastNearBorders(float oA, float oB) const;
    template <int A, bool Forward>
    [[gnu::always_inline]] void CastLine(int line, float oA, int first, RayIndexHit& best) const;

    Lines lines_[2];
    int n_[2] = {0, 0};  // columns, rows
    // Box of each cell, row by row from the lowest, kMaxLines cells a row: a cell's slot is a
    // shift and an add away.
    std::vector<uint32_t> box_;
    static size_t Slot(size_t column, size_t row) { return row * kMaxLines + column; }
};

// Near borders: the line `line` across A, from `first`: forwards the first box whose near face lies
// ahead of the origin (at most two steps: only the box of the origin's own line along A can be in
// doubt), backwards the same from the far end.
template <int A, bool Forward>
inline void AxisGrid::CastLine(int line, float oA, int first, RayIndexHit& best) const {
    constexpr int B = 1 - A;
    const Lines& along = lines_[A];
    uint64_t bits = lines_[B].bits[static_cast<size_t>(line + kPad)];
    if constexpr (Forward) {
        if (first >= kMaxLines) return;
        if (first > 0) bits &= ~uint64_t{0} << first;
    } else {
        if (first < 0) return;
        if (first < kMaxLines - 1) bits &= ~uint64_t{0} >> (kMaxLines - 1 - first);
    }
    while (bits) {
        const int k = Forward ? std::countr_zero(bits) : kMaxLines - 1 - std::countl_zero(bits);
        const float face =
            Forward ? along.lo[static_cast<size_t>(k)] : along.hi[static_cast<size_t>(k)];
        if (Forward ? face > oA : face < oA) {
            const float t = Forward ? face - oA : oA - face;
            const size_t l = static_cast<size_t>(line), ks = static_cast<size_t>(k);
            const uint32_t id = box_[A == 0 ? Slot(ks, l) : Slot(l, ks)];
            if (t < best.distance || (t == best.distance && id < best.box)) best = {id, t};
            return;
        }
        bits &= Forward ? bits - 1 : ~(uint64_t{1} << k);
    }
}

// Well inside a cell, the ray runs in one line across (or in none, in a gap or off the grid), and
// the lines along A split at the origin's lattice coordinate: the nearest occupied one beyond it
// is the box met. Both lattice positions come from one rounding each, which also tells whether
// the origin lies well inside; lines beyond the grid read as empty words (the padding).
template <int A, bool Forward>
inline RayIndexHit AxisGrid::CastAlong(float oA, float oB) const {
    RayIndexHit hit;
    const Vec2 origin = A == 0 ? Vec2{oA, oB} : Vec2{oB, oA};
    CastEachAlong<A, Forward>(&origin, 1, [&hit](RayIndexHit h, size_t) {
        hit = h;
        return true;
    });
    return hit;
}

template <int A, bool Forward, class Stop>
inline size_t AxisGrid::CastEachAlong(const Vec2* origins, size_t count, Stop&& stop) const {
    constexpr int B = 1 - A;
    const Lines& across = lines_[B];
    const Lines& along = lines_[A];
    // Read once: the loop below may call out (the border cases, the caller's `stop`).
    const float boxBase = across.boxBase, acrossScale = across.tickScale;
    const TickWindow acrossWindow = across.across;
    const float base = Forward ? along.fwdBase : along.backBase, alongScale = along.tickScale;
    constexpr TickWindow alongWindow = axis_grid_detail::kAlongWindow;
    constexpr uint32_t kTop = kTableLines - 1;
    const uint64_t* const bitsOf = across.bits.data();
    const float* const faces = Forward ? along.lo.data() : along.hi.data();
    const uint32_t* const boxes = box_.data();
    const uint64_t* const masks =
        Forward ? axis_grid_detail::kMasks.after : axis_grid_detail::kMasks.upTo;
    constexpr uint32_t kWithin = kTicks - 1;
    for (size_t i = 0; i < count; ++i) {
        const float oA = A == 0 ? origins[i].x : origins[i].y;
        const float oB = A == 0 ? origins[i].y : origins[i].x;
        // Unsigned, so that positions before the padding wrap round and are refused too.
        const uint32_t line = RoundWrapped((oB - boxBase) * acrossScale) + kTickBias;
        const uint32_t at = RoundWrapped((oA - base) * alongScale) + kTickBias;
        RayIndexHit hit;
        if ((line & kWithin) - acrossWindow.lo <= acrossWindow.width &&
            (at & kWithin) - alongWindow.lo <= alongWindow.width && (line >> kTickBits) <= kTop &&
            (at >> kTickBits) <= kTop) [[likely]] {
            const size_t l = line >> kTickBits, a = at >> kTickBits;
            const uint64_t bits = bitsOf[l] & masks[a];
            if (bits) {
                const int k = Forward ? std::countr_zero(bits) : std::bit_width(bits) - 1;
                const size_t ks = static_cast<size_t>(k), ls = l - kPad;
                hit.box = boxes[A == 0 ? Slot(ks, ls) : Slot(ls, ks)];
                hit.distance = Forward ? faces[ks] - oA : oA - faces[ks];
            }
        } else {
            hit = CastNearBorders<A, Forward>(oA, oB);
        }
        if (stop(hit, i)) return i;
    }
    return count;
}

// Near a border a ray may run along two lines across A (on their shared border), and the line
// along A that holds the origin's coordinate may or may not lie ahead: the exact bounds decide.
template <int A, bool Forward>
RayIndexHit AxisGrid::CastNearBorders(float oA, float oB) const {
    constexpr int B = 1 - A;
    RayIndexHit best;
    if (!(std::abs(oA) <= kMaxFloat && std::abs(oB) <= kMaxFloat)) return best;
    best.distance = std::numeric_limits<float>::infinity();
    const Lines& across = lines_[B];
    const Lines& along = lines_[A];
    const int nA = n_[A], nB = n_[B];
    // Lines across whose bounds may hold oB: the one below oB's lattice coordinate and the one
    // before it.
    const int hiLine = FloorClamped((oB - across.origin) * across.inv + 0.01f, nB);
    // Along A: forwards, lines from `first` on have their near face beyond oA, bar possibly the
    // first; backwards, lines up to `first`.
    const float f = (oA - along.origin) * along.inv;
    const int first =
        Forward ? FloorClamped(f - 0.25f, nA) + 1 : FloorClamped(f - along.extent + 0.25f, nA);
    for (int line = hiLine - 1; line <= hiLine; ++line) {
        if (line < 0 || line >= nB) continue;
        const size_t l = static_cast<size_t>(line);
        if (across.lo[l] <= oB && oB <= across.hi[l]) CastLine<A, Forward>(line, oA, first, best);
    }
    return best;
}

}  // namespace engine
