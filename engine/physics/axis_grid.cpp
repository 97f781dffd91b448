#include "engine/physics/axis_grid.h"

#include <algorithm>

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Sizes within this fraction count as one size; lattice positions within this fraction of a
// pitch as aligned. Both far below the quarter pitch the casts' line lookup allows.
constexpr float kSizeTolerance = 1e-4f;
constexpr float kAlignTolerance = 1e-3f;

}  // namespace

bool AxisGrid::Build(const std::vector<RayBox>& boxes) {
    n_[0] = n_[1] = 0;
    box_.clear();
    for (Lines& l : lines_)
        l.across = TickWindow{};
    if (boxes.empty()) return false;
    const float size[2] = {boxes[0].max.x - boxes[0].min.x, boxes[0].max.y - boxes[0].min.y};
    float lo[2] = {kInf, kInf};
    for (const RayBox& b : boxes) {
        const float bmin[2] = {b.min.x, b.min.y}, bmax[2] = {b.max.x, b.max.y};
        for (int a = 0; a < 2; ++a) {
            const float s = bmax[a] - bmin[a];
            if (!std::isfinite(bmin[a]) || !std::isfinite(bmax[a]) || !(s > 0) ||
                std::abs(s - size[a]) > kSizeTolerance * size[a])
                return false;
            lo[a] = std::min(lo[a], bmin[a]);
        }
    }
    // The pitch: the smallest gap between distinct lower faces, or the box size when all share one.
    int dims[2];
    for (int a = 0; a < 2; ++a) {
        std::vector<float> faces;
        faces.reserve(boxes.size());
        for (const RayBox& b : boxes)
            faces.push_back(a == 0 ? b.min.x : b.min.y);
        std::sort(faces.begin(), faces.end());
        faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
        float pitch = kInf;
        for (size_t k = 1; k < faces.size(); ++k)
            pitch = std::min(pitch, faces[k] - faces[k - 1]);
        if (faces.size() == 1) pitch = size[a];
        if (!(pitch >= size[a] * (1 - kSizeTolerance)) || !std::isfinite(pitch)) return false;
        const float span = (faces.back() - lo[a]) / pitch;
        if (!(span < kMaxLines)) return false;
        Lines& l = lines_[a];
        l.origin = lo[a];
        l.inv = 1 / pitch;
        l.extent = size[a] / pitch;
        dims[a] = static_cast<int>(std::lround(span)) + 1;
        if (dims[a] > kMaxLines) return false;
        l.lo.fill(kInf);
        l.hi.fill(-kInf);
    }
    box_.assign(Slot(0, static_cast<size_t>(dims[1])), RayIndexHit::kNone);
    for (int a = 0; a < 2; ++a)
        lines_[a].bits.fill(0);
    for (size_t id = 0; id < boxes.size(); ++id) {
        const RayBox& b = boxes[id];
        const float bmin[2] = {b.min.x, b.min.y}, bmax[2] = {b.max.x, b.max.y};
        int cell[2];
        for (int a = 0; a < 2; ++a) {
            Lines& l = lines_[a];
            const float coord = (bmin[a] - l.origin) * l.inv;
            const long k = std::lround(coord);
            if (std::abs(coord - static_cast<float>(k)) > kAlignTolerance || k < 0 || k >= dims[a])
                return false;
            cell[a] = static_cast<int>(k);
            const size_t i = static_cast<size_t>(k);
            // Every box of a line shares its bounds exactly, or the casts could not be exact.
            if (l.lo[i] == kInf) {
                l.lo[i] = bmin[a];
                l.hi[i] = bmax[a];
            } else if (l.lo[i] != bmin[a] || l.hi[i] != bmax[a]) {
                return false;
            }
        }
        uint32_t& slot = box_[Slot(static_cast<size_t>(cell[0]), static_cast<size_t>(cell[1]))];
        // Boxes that coincide: the earlier one is met, as on a tie anywhere.
        if (slot == RayIndexHit::kNone) slot = static_cast<uint32_t>(id);
        lines_[1].bits[static_cast<size_t>(cell[1] + kPad)] |= uint64_t{1} << cell[0];
        lines_[0].bits[static_cast<size_t>(cell[0] + kPad)] |= uint64_t{1} << cell[1];
    }
    n_[0] = dims[0];
    n_[1] = dims[1];
    // A lattice coordinate carries the rounding of the world coordinates it is made from, a few
    // units in their last place, in pitches; it must stay far below the margin.
    float reach = 0;
    for (int a = 0; a < 2; ++a)
        reach = std::max(
            reach, (std::abs(lines_[a].origin) + static_cast<float>(dims[a] + 4) / lines_[a].inv) *
                       lines_[a].inv);
    const bool exact = reach * 0x1p-20f < kMargin / 4;
    for (Lines& l : lines_) {
        const float pitch = 1 / l.inv;
        l.boxBase = l.origin + l.extent / 2 * pitch;
        l.fwdBase = l.origin + pitch / 2;
        l.backBase = l.origin + (l.extent + 0.5f) * pitch;
        l.tickScale = l.inv * static_cast<float>(kTicks);
        // Inexact coordinates take no origin as well inside, so every cast weighs the bounds.
        l.across = exact ? axis_grid_detail::Window(l.extent / 2) : TickWindow{};
    }
    return true;
}

}  // namespace engine
