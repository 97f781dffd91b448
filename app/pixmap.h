#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace frontend {

// Straight-alpha RGBA colour, each channel 0..1.
struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};

// Pixels as 0xAARRGGBB words (straight alpha), rows top to bottom: uploads as ARGB8888 as is.
struct Pixmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Pixmap() = default;
    Pixmap(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A signed distance in pixels: negative inside the shape.
using Distance = std::function<float(float x, float y)>;

// A painting surface in premultiplied float RGBA; shapes are given as distance functions, and
// their edges are anti-aliased over one pixel from the distance.
class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    void Fill(const Distance& shape, Rgba color);
    // Colour from `top` at y = y0 to `bottom` at y = y1 (pixels).
    void FillVertical(const Distance& shape, Rgba top, Rgba bottom, float y0, float y1);
    // Colour by distance from a centre: `inner` at the centre to `outer` at `radius`.
    void FillRadial(const Distance& shape, float cx, float cy, float radius, Rgba inner,
                    Rgba outer);
    // Removes coverage (cuts holes) where the shape is.
    void Erase(const Distance& shape);

    Pixmap ToPixmap() const;

private:
    void Blend(int x, int y, Rgba color, float coverage);
    template <class ColorAt>
    void Paint(const Distance& shape, ColorAt&& colorAt);
    int width_, height_;
    std::vector<float> data_;  // premultiplied r, g, b, a
};

// Halves both sides with a box filter (premultiplied, so edges keep their colour).
Pixmap Downscale2x(const Pixmap& src);
// Bilinear resampling to any size (premultiplied).
Pixmap Resample(const Pixmap& src, int width, int height);
// Downscales in halving steps while the source is at least twice the target, then resamples:
// far crisper than one big bilinear step.
Pixmap ScaleForDisplay(const Pixmap& src, int width, int height);

// Fits a `w` x `h` picture into a `boxW` x `boxH` square box, keeping its aspect.
void FitInside(int w, int h, int boxW, int boxH, int* outW, int* outH);

}  // namespace frontend
