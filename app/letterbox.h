#pragma once

#include "engine/core/math.h"

namespace frontend {

// The smallest window the game allows: half the reference canvas, so that the smallest text of
// the scenes (24 canvas units) is still 12 pixels high.
inline constexpr int kMinimumWindowWidth = 960;
inline constexpr int kMinimumWindowHeight = 540;

// The reference canvas (1920 x 1080 canvas units, 19.2 x 10.8 world units around the origin,
// y up) scaled uniformly into an output of any pixel size, centred, with bars on the two sides
// that are left over.
class Letterbox {
public:
    Letterbox(int outputWidth, int outputHeight);

    int outputWidth() const { return outputW_; }
    int outputHeight() const { return outputH_; }
    // Pixels per world unit.
    float pixelsPerUnit() const { return ppu_; }
    // The canvas area in output pixels (top-left corner and size).
    float viewX() const { return viewX_; }
    float viewY() const { return viewY_; }
    float viewWidth() const { return viewW_; }
    float viewHeight() const { return viewH_; }

    // World point to output pixel (y down) and back.
    engine::Vec2 ToScreen(engine::Vec2 world) const;
    engine::Vec2 ToWorld(engine::Vec2 screen) const;
    // True when an output pixel lies on the canvas, not on a bar.
    bool OnCanvas(engine::Vec2 screen) const;

private:
    int outputW_, outputH_;
    float ppu_, viewX_, viewY_, viewW_, viewH_;
};

}  // namespace frontend
