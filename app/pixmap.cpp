/*
 * Paints anti-aliased shapes and scales pictures in software. Canvas gathers colour as
 * premultiplied floats, and ToPixmap turns them into packed straight-alpha words. The scaling
 * functions unpack such words to premultiplied floats, average them and pack them again. Work done
 * premultiplied keeps the colour of transparent pixels from bleeding into edges.
 */
#include "app/pixmap.h"

#include <algorithm>
#include <cmath>

namespace frontend {
namespace {

// Clamps each channel and rounds it to 0..255: r = 0.5 with a = 1 and the rest 0 gives 128 for
// red, so the word is 0xFF800000.
uint32_t Pack(float r, float g, float b, float a) {
    auto q = [](float v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return (q(a) << 24) | (q(r) << 16) | (q(g) << 8) | q(b);
}

// Premultiplied float channels of a packed pixel.
void Unpack(uint32_t p, float* out) {
    float a = static_cast<float>((p >> 24) & 0xFF) / 255.0f;
    out[0] = static_cast<float>((p >> 16) & 0xFF) / 255.0f * a;
    out[1] = static_cast<float>((p >> 8) & 0xFF) / 255.0f * a;
    out[2] = static_cast<float>(p & 0xFF) / 255.0f * a;
    out[3] = a;
}

uint32_t PackPremultiplied(const float* c) {
    // Dividing by an alpha near zero would blow up the colour, so such a pixel becomes fully
    // transparent.
    if (c[3] <= 1e-6f) return 0;
    return Pack(c[0] / c[3], c[1] / c[3], c[2] / c[3], c[3]);
}

Rgba Mix(Rgba a, Rgba b, float t) {
    // Clamping makes a gradient hold its end colours beyond its two ends.
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace

Canvas::Canvas(int width, int height)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      data_(static_cast<size_t>(width_) * height_ * 4, 0.0f) {}

// Draws the new colour over the old. White at half coverage on an empty pixel stores 0.5 in all
// four channels; black at half coverage on top leaves 0.25 in the colours and 0.75 in alpha. The
// caller must keep x and y inside the canvas, as the index is not checked.
void Canvas::Blend(int x, int y, Rgba c, float coverage) {
    float a = c.a * coverage;
    if (a <= 0) return;
    float* d = &data_[(static_cast<size_t>(y) * width_ + x) * 4];
    float k = 1 - a;
    d[0] = c.r * a + d[0] * k;
    d[1] = c.g * a + d[1] * k;
    d[2] = c.b * a + d[2] * k;
    d[3] = a + d[3] * k;
}

template <class ColorAt>
void Canvas::Paint(const Distance& shape, ColorAt&& colorAt) {
    for (int y = 0; y < height_; ++y) {
        float py = static_cast<float>(y) + 0.5f;
        for (int x = 0; x < width_; ++x) {
            float px = static_cast<float>(x) + 0.5f;
            // Distances are taken at pixel centres, hence the 0.5 added to both coordinates. A
            // centre on the outline is half covered, one 0.5 or more inside is fully covered, and
            // one 0.5 or more outside is skipped.
            float cov = std::clamp(0.5f - shape(px, py), 0.0f, 1.0f);
            if (cov > 0) Blend(x, y, colorAt(px, py), cov);
        }
    }
}

void Canvas::Fill(const Distance& shape, Rgba color) {
    Paint(shape, [&](float, float) { return color; });
}

void Canvas::FillVertical(const Distance& shape, Rgba top, Rgba bottom, float y0, float y1) {
    // The lower limit avoids dividing by zero when y0 and y1 meet; the gradient then becomes a
    // sharp step at y0.
    float span = std::max(1e-3f, y1 - y0);
    Paint(shape, [&](float, float y) { return Mix(top, bottom, (y - y0) / span); });
}

void Canvas::FillRadial(const Distance& shape, float cx, float cy, float radius, Rgba inner,
                        Rgba outer) {
    float r = std::max(1e-3f, radius);
    Paint(shape,
          [&](float x, float y) { return Mix(inner, outer, std::hypot(x - cx, y - cy) / r); });
}

void Canvas::Erase(const Distance& shape) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            float cov = std::clamp(0.5f - shape(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
            if (cov <= 0) continue;
            float* d = &data_[(static_cast<size_t>(y) * width_ + x) * 4];
            // Alpha shrinks along with the colours, so what is left of a partly erased pixel keeps
            // its hue.
            for (int i = 0; i < 4; ++i)
                d[i] *= 1 - cov;
        }
    }
}

Pixmap Canvas::ToPixmap() const {
    Pixmap out(width_, height_);
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = PackPremultiplied(&data_[i * 4]);
    return out;
}

Pixmap Downscale2x(const Pixmap& src) {
    // An odd side loses its last row or column: a width of 5 gives 2, read from columns 0 to 3. A
    // side of 1 stays 1, and the clamps below then read the same pixel twice.
    int w = std::max(1, src.width / 2), h = std::max(1, src.height / 2);
    Pixmap out(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum[4] = {0, 0, 0, 0};
            int n = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    int sx = std::min(src.width - 1, x * 2 + dx);
                    int sy = std::min(src.height - 1, y * 2 + dy);
                    float c[4];
                    Unpack(src.At(sx, sy), c);
                    for (int i = 0; i < 4; ++i)
                        sum[i] += c[i];
                    ++n;
                }
            for (float& v : sum)
                v /= static_cast<float>(n);
            // Two opaque red and two transparent pixels average to half alpha and come out as
            // 0x80FF0000, still pure red.
            out.pixels[static_cast<size_t>(y) * w + x] = PackPremultiplied(sum);
        }
    }
    return out;
}

Pixmap Resample(const Pixmap& src, int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (src.empty()) return Pixmap(width, height);
    if (width == src.width && height == src.height) return src;
    Pixmap out(width, height);
    float sx = static_cast<float>(src.width) / static_cast<float>(width);
    float sy = static_cast<float>(src.height) / static_cast<float>(height);
    for (int y = 0; y < height; ++y) {
        // Maps the centre of a target row to a source row. Going from 2 rows to 4, the rows land
        // at -0.25, 0.25, 0.75 and 1.25, and the clamp pulls the outer two to 0 and 1.
        float fy = std::clamp((static_cast<float>(y) + 0.5f) * sy - 0.5f, 0.0f,
                              static_cast<float>(src.height - 1));
        int y0 = static_cast<int>(fy);
        // On the last source row both neighbours are the same one, which avoids reading past the
        // end.
        int y1 = std::min(src.height - 1, y0 + 1);
        float ty = fy - static_cast<float>(y0);
        for (int x = 0; x < width; ++x) {
            float fx = std::clamp((static_cast<float>(x) + 0.5f) * sx - 0.5f, 0.0f,
                                  static_cast<float>(src.width - 1));
            int x0 = static_cast<int>(fx);
            int x1 = std::min(src.width - 1, x0 + 1);
            float tx = fx - static_cast<float>(x0);
            float a[4], b[4], c[4], d[4], r[4];
            Unpack(src.At(x0, y0), a);
            Unpack(src.At(x1, y0), b);
            Unpack(src.At(x0, y1), c);
            Unpack(src.At(x1, y1), d);
            for (int i = 0; i < 4; ++i) {
                float top = a[i] + (b[i] - a[i]) * tx;
                float bottom = c[i] + (d[i] - c[i]) * tx;
                r[i] = top + (bottom - top) * ty;
            }
            out.pixels[static_cast<size_t>(y) * width + x] = PackPremultiplied(r);
        }
    }
    return out;
}

Pixmap ScaleForDisplay(const Pixmap& src, int width, int height) {
    Pixmap cur = src;
    // 1000x500 shown at 200x100 is halved to 500x250 and then 250x125, where the loop stops and
    // Resample does the rest. The tests against 1 end the loop when the target is zero or
    // negative.
    while (cur.width >= width * 2 && cur.height >= height * 2 && cur.width > 1 && cur.height > 1)
        cur = Downscale2x(cur);
    return Resample(cur, width, height);
}

void FitInside(int w, int h, int boxW, int boxH, int* outW, int* outH) {
    if (w <= 0 || h <= 0) {
        *outW = boxW;
        *outH = boxH;
        return;
    }
    // The tighter side sets the scale: 400x200 in a 100x100 box takes 0.25 and becomes 100x50.
    // Very thin pictures keep at least one pixel: 1000x1 in that box becomes 100x1.
    double s = std::min(static_cast<double>(boxW) / w, static_cast<double>(boxH) / h);
    *outW = std::max(1, static_cast<int>(std::lround(w * s)));
    *outH = std::max(1, static_cast<int>(std::lround(h * s)));
}

}  // namespace frontend
