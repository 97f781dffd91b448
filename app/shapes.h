#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "app/pixmap.h"

// Signed distance functions of flat shapes, in any consistent unit (negative inside).
namespace frontend::shapes {

struct P {
    float x = 0, y = 0;
};
inline P operator-(P a, P b) {
    return {a.x - b.x, a.y - b.y};
}
inline P operator+(P a, P b) {
    return {a.x + b.x, a.y + b.y};
}
inline P operator*(P a, float s) {
    return {a.x * s, a.y * s};
}
inline float Dot(P a, P b) {
    return a.x * b.x + a.y * b.y;
}
inline float Len(P a) {
    return std::sqrt(Dot(a, a));
}

inline float Circle(P p, P c, float r) {
    return Len(p - c) - r;
}

// Axis-aligned rectangle of half size (hx, hy) with corner radius r.
inline float RoundRect(P p, P c, float hx, float hy, float r) {
    r = std::min({r, hx, hy});
    float qx = std::abs(p.x - c.x) - hx + r;
    float qy = std::abs(p.y - c.y) - hy + r;
    float outside = Len({std::max(qx, 0.0f), std::max(qy, 0.0f)});
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

// A segment from a to b with round caps of radius r.
inline float Capsule(P p, P a, P b, float r) {
    P pa = p - a, ba = b - a;
    float dd = Dot(ba, ba);
    float h = dd > 0 ? std::clamp(Dot(pa, ba) / dd, 0.0f, 1.0f) : 0.0f;
    return Len(pa - ba * h) - r;
}

// Any simple polygon (exact distance).
inline float Polygon(P p, const std::vector<P>& v) {
    size_t n = v.size();
    if (n < 3) return 1e9f;
    float d = Dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        P e = v[j] - v[i];
        P w = p - v[i];
        float ee = Dot(e, e);
        P b = w - e * (ee > 0 ? std::clamp(Dot(w, e) / ee, 0.0f, 1.0f) : 0.0f);
        d = std::min(d, Dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Corners of a regular polygon or star (inner > 0) pointing up; y grows downwards.
inline std::vector<P> StarPoints(P c, int points, float outer, float inner, float turnDegrees = 0) {
    std::vector<P> v;
    int n = inner > 0 ? points * 2 : points;
    for (int i = 0; i < n; ++i) {
        float r = (inner > 0 && i % 2 == 1) ? inner : outer;
        float a = static_cast<float>((-90.0 + turnDegrees) * std::numbers::pi / 180.0 +
                                     2 * std::numbers::pi * i / n);
        v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return v;
}

// A round-capped arc of radius r and half thickness t from angle a0 to a1 (degrees, clockwise
// on screen from the +x axis).
inline float Arc(P p, P c, float r, float t, float a0, float a1) {
    P d = p - c;
    float ang = static_cast<float>(std::atan2(d.y, d.x) * 180.0 / std::numbers::pi);
    float span = a1 - a0;
    float rel = std::fmod(ang - a0 + 720.0f, 360.0f);
    if (rel <= span) return std::abs(Len(d) - r) - t;
    auto at = [&](float a) {
        double rad = a * std::numbers::pi / 180.0;
        return P{c.x + r * static_cast<float>(std::cos(rad)),
                 c.y + r * static_cast<float>(std::sin(rad))};
    };
    return std::min(Len(p - at(a0)), Len(p - at(a1))) - t;
}

// Point on a circle at an angle (degrees, clockwise on screen from +x).
inline P OnCircle(P c, float r, float degrees) {
    double rad = degrees * std::numbers::pi / 180.0;
    return {c.x + r * static_cast<float>(std::cos(rad)),
            c.y + r * static_cast<float>(std::sin(rad))};
}

inline float Union(float a, float b) {
    return std::min(a, b);
}
inline float Subtract(float a, float b) {
    return std::max(a, -b);
}
inline float Intersect(float a, float b) {
    return std::max(a, b);
}

// Maps a 100 x 100 design square, centred in a w x h pixel box, to pixels.
struct Grid {
    float scale, ox, oy;
    Grid(int w, int h) {
        scale = static_cast<float>(std::min(w, h)) / 100.0f;
        ox = (static_cast<float>(w) - 100.0f * scale) / 2;
        oy = (static_cast<float>(h) - 100.0f * scale) / 2;
    }
    P ToDesign(float x, float y) const { return {(x - ox) / scale, (y - oy) / scale}; }
    // A distance function in design units turned into one in pixels.
    template <class Fn>
    Distance operator()(Fn fn) const {
        Grid g = *this;
        return [g, fn](float x, float y) { return fn(g.ToDesign(x, y)) * g.scale; };
    }
};

}  // namespace frontend::shapes
