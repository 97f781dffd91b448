/*
 * Fits the reference canvas into the output once, at construction, and converts points between
 * world and pixels from that fit.
 */
#include "app/letterbox.h"

#include <algorithm>

#include "engine/ui/ui.h"

namespace frontend {

// Sizes are at least 1, so ppu_ is never zero when ToWorld divides by it. At 1920 x 1200 the scale
// is 1 and viewY_ is 60.
Letterbox::Letterbox(int outputWidth, int outputHeight)
    : outputW_(std::max(1, outputWidth)), outputH_(std::max(1, outputHeight)) {
    float w = static_cast<float>(outputW_), h = static_cast<float>(outputH_);
    float scale = std::min(w / engine::kReferenceWidth, h / engine::kReferenceHeight);
    ppu_ = scale * engine::kCanvasUnitsPerWorldUnit;
    viewW_ = engine::kReferenceWidth * scale;
    viewH_ = engine::kReferenceHeight * scale;
    viewX_ = (w - viewW_) / 2;
    viewY_ = (h - viewH_) / 2;
}

engine::Vec2 Letterbox::ToScreen(engine::Vec2 world) const {
    return {viewX_ + viewW_ / 2 + world.x * ppu_, viewY_ + viewH_ / 2 - world.y * ppu_};
}

engine::Vec2 Letterbox::ToWorld(engine::Vec2 screen) const {
    return {(screen.x - viewX_ - viewW_ / 2) / ppu_, (viewY_ + viewH_ / 2 - screen.y) / ppu_};
}

// The right and bottom edges are exclusive, as with pixel indices.
bool Letterbox::OnCanvas(engine::Vec2 s) const {
    return s.x >= viewX_ && s.x < viewX_ + viewW_ && s.y >= viewY_ && s.y < viewY_ + viewH_;
}

}  // namespace frontend
