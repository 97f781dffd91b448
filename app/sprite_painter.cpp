/*
 * Paints interface sprites from signed distance functions: PaintSprite looks a painter up by name
 * in a table built once and runs it on a fresh Canvas, and DescribeSprite reads the same table to
 * say how the result is fitted. Stretched painters work in pixels through Box and RoundBox, while
 * square ones are written on a 100 x 100 design grid that Grid turns into pixels. The painters
 * share t_unit, which PaintSprite sets before a painter runs and CapRadius reads.
 * PaintFallbackPicture stays outside the table and derives outline, mark and colour from n alone.
 */
#include "app/sprite_painter.h"

#include <cmath>
#include <functional>
#include <map>

#include "app/shapes.h"
#include "game/common/sprites.h"

namespace frontend {
namespace {

using namespace shapes;
namespace sp = game::sprites;

constexpr Rgba kWhite{1, 1, 1, 1};

// The hue is in turns, so only its fraction counts. Times 6 it gives a sextant i and a place f
// within it: h = 0.618, s = 0.62, v = 0.92 gives i = 3, f = 0.708, p = 0.35, q = 0.52 and so the
// blue {0.35, 0.52, 0.92}.
Rgba Hsv(float h, float s, float v, float a = 1) {
    h = std::fmod(h, 1.0f) * 6;
    int i = static_cast<int>(h);
    float f = h - static_cast<float>(i);
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i % 6) {
        case 0:
            return {v, t, p, a};
        case 1:
            return {q, v, p, a};
        case 2:
            return {p, v, t, a};
        case 3:
            return {p, q, v, a};
        case 4:
            return {t, p, v, a};
        default:
            return {v, p, q, a};
    }
}

// Pixels per canvas unit of the sprite being painted: corner radii are capped in canvas units so
// that a large card is not rounded like a pill.
thread_local float t_unit = 1;

// Small shapes take a share of their shorter side m, large ones hit the cap. With 0.18 and 18
// units at t_unit 1, m = 80 gives 14.4, but m = 200 gives 18 instead of 36.
float CapRadius(float fraction, float m, float canvasUnits) {
    return std::min(fraction * m, canvasUnits * t_unit);
}

// Members are initialised in declaration order, so m and c must stay behind w and h, which they
// read.
struct Box {
    float w, h, m;  // pixels; m = the shorter side
    P c;
    explicit Box(const Canvas& cv)
        : w(static_cast<float>(cv.width())),
          h(static_cast<float>(cv.height())),
          m(std::min(w, h)),
          c{w / 2, h / 2} {}
};

Distance Everywhere() {
    return [](float, float) { return -1.0f; };
}

Distance RoundBox(P c, float hx, float hy, float r) {
    return [=](float x, float y) { return RoundRect({x, y}, c, hx, hy, r); };
}

// The band lies half inside and half outside the outline of d: with width 4, a point 1 pixel off
// the line on either side gives 1 - 2 = -1 and counts as inside. An outline must therefore be
// inset by width / 2 to keep its whole stroke on the canvas.
Distance Stroke(Distance d, float width) {
    return [d = std::move(d), width](float x, float y) { return std::abs(d(x, y)) - width / 2; };
}

// A card with a darker lower edge: `band` is the share of the height the edge shows.
void Card(Canvas& cv, float radius, Rgba edge, Rgba faceTop, Rgba faceBottom, float band) {
    Box b(cv);
    cv.Fill(RoundBox(b.c, b.w / 2, b.h / 2, radius), edge);
    // The face covers the top of the edge shape and stops short of its bottom: with h = 100 and
    // band = 0.07 it is 93 high, centred at 46.5, and leaves 7 pixels of edge.
    float faceH = b.h * (1 - band);
    cv.FillVertical(RoundBox({b.c.x, faceH / 2}, b.w / 2, faceH / 2, radius), faceTop, faceBottom,
                    0, faceH);
}

// ---- stretched shapes (painted at their own aspect) ----------------------------------------

void PaintWhite(Canvas& cv) {
    cv.Fill(Everywhere(), kWhite);
}

void PaintRound(Canvas& cv) {
    Box b(cv);
    cv.Fill(RoundBox(b.c, b.w / 2, b.h / 2, CapRadius(0.22f, b.m, 30)), kWhite);
}

void PaintTile(Canvas& cv) {
    Box b(cv);
    Card(cv, CapRadius(0.18f, b.m, 18), {0.78f, 0.81f, 0.88f, 1}, kWhite, {0.95f, 0.96f, 0.98f, 1},
         0.07f);
}

void PaintTilePicked(Canvas& cv) {
    Box b(cv);
    float r = CapRadius(0.18f, b.m, 18);
    Card(cv, r, {0.95f, 0.58f, 0.10f, 1}, {1, 0.97f, 0.80f, 1}, {1, 0.90f, 0.60f, 1}, 0.07f);
    float t = std::max(2.0f, b.m * 0.06f);
    // The inset of t / 2 puts the stroke's outer side on the canvas edge, and the reduced radius
    // keeps the corners concentric with the card: for r = 18 and t = 6 the centre line has 15, the
    // outer side 18 again.
    cv.Fill(Stroke(RoundBox(b.c, b.w / 2 - t / 2, b.h / 2 - t / 2, r - t / 2), t),
            {1, 0.66f, 0.12f, 1});
}

// A bright frame with a soft glow to both sides, white so that the image's tint colours it.
void PaintTileMark(Canvas& cv) {
    Box b(cv);
    const float t = std::max(3.0f, b.m * 0.075f);
    const float glow = std::max(4.0f, b.m * 0.09f);
    const float r = CapRadius(0.18f, b.m, 18);
    const float inset = glow + t / 2;  // the outer glow ends at the tile's edge
    auto edge = RoundBox(b.c, b.w / 2 - inset, b.h / 2 - inset, std::max(0.0f, r - inset));
    // Widest first, so the narrower, denser strokes land on top. At m = 100 the widths are 25.5,
    // 16.5 and 7.5; the widest reaches 12.75 from its centre line, exactly the inset.
    cv.Fill(Stroke(edge, t + 2 * glow), {1, 1, 1, 0.30f});
    cv.Fill(Stroke(edge, t + glow), {1, 1, 1, 0.45f});
    cv.Fill(Stroke(edge, t), kWhite);
}

void PaintPlaceholder(Canvas& cv) {
    Box b(cv);
    float inset = b.m * 0.06f;
    auto shape = RoundBox(b.c, b.w / 2 - inset, b.h / 2 - inset, CapRadius(0.16f, b.m, 16));
    cv.Fill(shape, {1, 1, 1, 0.10f});
    cv.Fill(Stroke(shape, std::max(1.5f, b.m * 0.035f)), {1, 1, 1, 0.30f});
}

void PaintPanel(Canvas& cv) {
    Box b(cv);
    cv.FillVertical(RoundBox(b.c, b.w / 2, b.h / 2, CapRadius(0.08f, b.m, 40)), kWhite,
                    {0.93f, 0.94f, 0.97f, 1}, 0, b.h);
}

void PaintButton(Canvas& cv) {
    Box b(cv);
    Card(cv, CapRadius(0.32f, b.m, 36), {0.70f, 0.70f, 0.72f, 1}, kWhite, {0.90f, 0.90f, 0.91f, 1},
         0.10f);
}

void PaintBar(Canvas& cv) {
    Box b(cv);
    cv.Fill(RoundBox(b.c, b.w / 2, b.h / 2, b.m * 0.5f), kWhite);
}

void PaintFocus(Canvas& cv) {
    Box b(cv);
    float t = std::max(3.0f, b.m * 0.07f);
    cv.Fill(Stroke(RoundBox(b.c, b.w / 2 - t / 2, b.h / 2 - t / 2, b.m * 0.2f), t),
            {1, 0.80f, 0.15f, 1});
}

void PaintBackground(Canvas& cv, int n) {
    struct Look {
        Rgba top, bottom;
    };
    static const Look looks[] = {
        {{0.38f, 0.64f, 0.96f, 1}, {0.19f, 0.34f, 0.76f, 1}},
        {{0.98f, 0.64f, 0.56f, 1}, {0.58f, 0.31f, 0.70f, 1}},
        {{0.47f, 0.85f, 0.70f, 1}, {0.14f, 0.52f, 0.60f, 1}},
    };
    // The second modulo keeps a negative n in range: -1 gives -1 + 3 = 2.
    const Look& look = looks[((n % 3) + 3) % 3];
    Box b(cv);
    cv.FillVertical(Everywhere(), look.top, look.bottom, 0, b.h);
    // Soft light discs, placed by the picture's own number so every background differs.
    struct Disc {
        float x, y, r, a;
    };
    static const Disc discs[] = {{0.12f, 0.20f, 0.28f, 0.07f},
                                 {0.85f, 0.15f, 0.20f, 0.06f},
                                 {0.72f, 0.78f, 0.34f, 0.05f},
                                 {0.30f, 0.88f, 0.18f, 0.06f},
                                 {0.52f, 0.40f, 0.12f, 0.04f}};
    for (size_t i = 0; i < std::size(discs); ++i) {
        const Disc& d = discs[(i + static_cast<size_t>(n)) % std::size(discs)];
        P c{d.x * b.w, d.y * b.h};
        // Centres follow width and height separately but the radius follows the height alone, so
        // the discs stay round at any aspect.
        float r = d.r * b.h;
        cv.FillRadial(
            [=](float x, float y) {
                return Circle({x, y}, c, r);
            },
            c.x, c.y, r, {1, 1, 1, d.a}, {1, 1, 1, d.a * 0.3f});
    }
}

// ---- square shapes (100 x 100 design grid) -------------------------------------------------

template <class Fn>
void Shape(Canvas& cv, Fn fn, Rgba color) {
    // fn works in design units with y growing downwards. On a canvas that is not square the grid
    // is centred along the longer side: at 200 x 100, design x = 0 lies at pixel 50.
    Grid g(cv.width(), cv.height());
    cv.Fill(g(fn), color);
}

void PaintCircle(Canvas& cv) {
    Shape(
        cv,
        [](P p) {
            return Circle(p, {50, 50}, 50);
        },
        kWhite);
}

void PaintRing(Canvas& cv) {
    Shape(
        cv,
        [](P p) {
            return std::abs(Circle(p, {50, 50}, 42.5f)) - 7.5f;
        },
        kWhite);
}

void PaintGlow(Canvas& cv) {
    Grid g(cv.width(), cv.height());
    // The gradient's centre and radius are given in pixels and do not pass through the grid as the
    // shape does, so they are converted by hand; at 200 x 100 the centre is (100, 50).
    P c{g.ox + 50 * g.scale, g.oy + 50 * g.scale};
    cv.FillRadial(g([](P p) {
                      return Circle(p, {50, 50}, 50);
                  }),
                  c.x, c.y, 50 * g.scale, {1, 1, 1, 0.55f}, {1, 1, 1, 0});
    cv.FillRadial(g([](P p) {
                      return Circle(p, {50, 50}, 28);
                  }),
                  c.x, c.y, 28 * g.scale, {1, 1, 1, 0.45f}, {1, 1, 1, 0});
}

void PaintSpark(Canvas& cv) {
    Grid g(cv.width(), cv.height());
    P c{g.ox + 50 * g.scale, g.oy + 50 * g.scale};
    cv.FillRadial(g([](P p) {
                      return Circle(p, {50, 50}, 36);
                  }),
                  c.x, c.y, 36 * g.scale, {1, 1, 1, 0.5f}, {1, 1, 1, 0});
    // The corners are worked out once and captured; building them inside the lambda would repeat
    // the trigonometry for each distance asked for.
    auto burst = StarPoints({50, 50}, 8, 49, 13);
    Shape(
        cv, [burst](P p) { return Polygon(p, burst); }, kWhite);
}

void PaintStar(Canvas& cv) {
    auto outer = StarPoints({50, 53}, 5, 49, 21);
    auto inner = StarPoints({50, 53}, 5, 40, 17);
    // Subtracting 1 from a distance moves the outline out by one unit and rounds its points.
    Shape(cv, [outer](P p) { return Polygon(p, outer) - 1; }, {0.94f, 0.60f, 0.08f, 1});
    Grid g(cv.width(), cv.height());
    cv.FillVertical(g([inner](P p) { return Polygon(p, inner) - 1; }), {1, 0.90f, 0.40f, 1},
                    {1, 0.74f, 0.14f, 1}, g.oy + 10 * g.scale, g.oy + 90 * g.scale);
}

void PaintCoin(Canvas& cv) {
    Shape(cv, [](P p) { return Circle(p, {50, 50}, 49); }, {0.90f, 0.58f, 0.10f, 1});
    Grid g(cv.width(), cv.height());
    cv.FillVertical(g([](P p) {
                        return Circle(p, {50, 50}, 40);
                    }),
                    {1, 0.88f, 0.34f, 1}, {1, 0.72f, 0.14f, 1}, g.oy + 10 * g.scale,
                    g.oy + 90 * g.scale);
    // The centre is at 52, not 50, because a five-pointed star of radius 21 reaches 21 up but only
    // 21 * cos 36 = 17 down; it then spans 31 to 69, which is centred on 50.
    auto mark = StarPoints({50, 52}, 5, 21, 9);
    Shape(cv, [mark](P p) { return Polygon(p, mark); }, {1, 0.95f, 0.66f, 1});
}

void PaintLock(Canvas& cv) {
    // The shackle is painted first so that the body, starting at y = 44, hides the lower ends of
    // its legs at 60.5. With y downwards, 180 to 360 degrees is the upper half circle, ending at x
    // = 31 and 69 where the legs begin.
    Shape(cv,
          [](P p) {
              float shackle = Arc(p, {50, 42}, 19, 6.5f, 180, 360);
              shackle = Union(shackle, Capsule(p, {31, 42}, {31, 54}, 6.5f));
              return Union(shackle, Capsule(p, {69, 42}, {69, 54}, 6.5f));
          },
          {0.80f, 0.82f, 0.87f, 1});
    Shape(cv, [](P p) { return RoundRect(p, {50, 68}, 31, 24, 8); }, {0.86f, 0.58f, 0.08f, 1});
    Shape(cv, [](P p) { return RoundRect(p, {50, 66}, 29, 21, 7); }, {1, 0.78f, 0.20f, 1});
    Shape(cv,
          [](P p) {
              return Union(Circle(p, {50, 62}, 7), Capsule(p, {50, 62}, {50, 76}, 3.5f));
          },
          {0.42f, 0.26f, 0.05f, 1});
}

void PaintBomb(Canvas& cv) {
    // Order hides the joints: the arc starts at (67, 38) under the cap and meets the spark near
    // (79.5, 25), and the big circle covers the cap's lower left.
    Shape(cv, [](P p) { return Arc(p, {80, 38}, 13, 3, 180, 268); }, {0.80f, 0.60f, 0.32f, 1});
    std::vector<P> cap = {{58, 34}, {68, 24}, {78, 34}, {68, 44}};
    Shape(cv, [cap](P p) { return Polygon(p, cap) - 1.5f; }, {0.36f, 0.38f, 0.46f, 1});
    Shape(cv, [](P p) { return Circle(p, {44, 60}, 33); }, {0.16f, 0.17f, 0.23f, 1});
    Shape(cv, [](P p) { return Circle(p, {33, 48}, 9); }, {1, 1, 1, 0.32f});
    auto spark = StarPoints({82, 20}, 8, 14, 5.5f);
    Shape(cv, [spark](P p) { return Polygon(p, spark); }, {1, 0.62f, 0.12f, 1});
    Shape(cv, [](P p) { return Circle(p, {82, 20}, 5); }, {1, 0.95f, 0.55f, 1});
}

// ---- icons (white glyphs that take the image's tint) ---------------------------------------

float Speaker(P p) {
    std::vector<P> cone = {{26, 38}, {47, 20}, {47, 80}, {26, 62}};
    return Union(RoundRect(p, {22, 50}, 9, 12, 2.5f), Polygon(p, cone) - 2);
}

float Cross(P p, P c, float half, float r) {
    return Union(Capsule(p, {c.x - half, c.y - half}, {c.x + half, c.y + half}, r),
                 Capsule(p, {c.x + half, c.y - half}, {c.x - half, c.y + half}, r));
}

float Notes(P p) {
    float d = Circle(p, {33, 72}, 11);
    d = Union(d, Circle(p, {71, 64}, 11));
    d = Union(d, Capsule(p, {42, 72}, {42, 24}, 4));
    d = Union(d, Capsule(p, {80, 64}, {80, 16}, 4));
    // The beam runs from 38 to 84, the outer sides of the two stems (42 - 4 and 80 + 4), and
    // covers their round tops.
    std::vector<P> beam = {{38, 20}, {84, 10}, {84, 24}, {38, 34}};
    return Union(d, Polygon(p, beam) - 1);
}

// An arrow head: a triangle at `tip` pointing along `degrees` (screen angle).
float Head(P p, P tip, float degrees, float size) {
    // The base lies `size` behind the tip and reaches 0.75 * size to each side: size 16 gives a
    // triangle 16 long and 24 wide, before the 1.5 units of rounding.
    P back = OnCircle(tip, size, degrees + 180);
    P l = OnCircle(back, size * 0.75f, degrees + 90);
    P r = OnCircle(back, size * 0.75f, degrees - 90);
    return Polygon(p, {tip, l, r}) - 1.5f;
}

using IconFn = float (*)(P);

float IconPause(P p) {
    return Union(RoundRect(p, {35, 50}, 8, 26, 3.5f), RoundRect(p, {65, 50}, 8, 26, 3.5f));
}
float IconHint(P p) {
    float bulb = Union(Circle(p, {50, 40}, 24), RoundRect(p, {50, 62}, 12, 8, 3));
    float base = Union(RoundRect(p, {50, 76}, 11, 3.5f, 3), RoundRect(p, {50, 86}, 7, 3, 3));
    float shine = Arc(p, {50, 40}, 14, 3, 200, 260);
    return Union(Subtract(bulb, shine), base);
}
float IconSwap(P p) {
    float top = Arc(p, {50, 50}, 28, 5.5f, 200, 325);
    float bottom = Arc(p, {50, 50}, 28, 5.5f, 20, 145);
    // A clockwise direction along the circle is the position's angle plus 90: 340 gives 70, 160
    // gives 250. Both arcs stop 15 degrees before their tip, so that their round caps do not stick
    // out past the point.
    float h1 = Head(p, OnCircle({50, 50}, 28, 340), 70, 16);
    float h2 = Head(p, OnCircle({50, 50}, 28, 160), 250, 16);
    return Union(Union(top, bottom), Union(h1, h2));
}
float IconTime(P p) {
    float ring = std::abs(Circle(p, {50, 54}, 31)) - 5.5f;
    float hands = Union(Capsule(p, {50, 54}, {50, 34}, 4), Capsule(p, {50, 54}, {64, 60}, 4));
    float knob = Union(RoundRect(p, {50, 14}, 9, 4, 2), RoundRect(p, {50, 20}, 3.5f, 5, 1));
    return Union(Union(ring, hands), knob);
}
float IconHome(P p) {
    std::vector<P> roof = {{50, 14}, {88, 48}, {12, 48}};
    float house = Union(Polygon(p, roof) - 3, RoundRect(p, {50, 64}, 25, 22, 4));
    // The door reaches y = 90 while the wall ends at 86, so the opening runs out through the
    // bottom and the door's lower round corners do not show.
    return Subtract(house, RoundRect(p, {50, 76}, 8, 14, 3));
}
float IconRestart(P p) {
    // Arc adds 720 before taking the remainder, so a negative start works: a point at 0 degrees
    // gives 770, then 50, which is within the span of 280.
    float arc = Arc(p, {50, 52}, 28, 6, -50, 230);
    return Union(arc, Head(p, OnCircle({50, 52}, 28, -60), 30, 18));
}
float IconNext(P p) {
    std::vector<P> tri = {{30, 22}, {74, 50}, {30, 78}};
    return Union(Polygon(p, tri) - 4, RoundRect(p, {80, 50}, 5, 26, 3));
}
float IconClose(P p) {
    return Cross(p, {50, 50}, 24, 7.5f);
}
float IconVideo(P p) {
    std::vector<P> lens = {{62, 50}, {88, 32}, {88, 68}};
    float body = Union(RoundRect(p, {40, 50}, 28, 22, 7), Polygon(p, lens) - 2.5f);
    std::vector<P> play = {{32, 38}, {52, 50}, {32, 62}};
    return Subtract(body, Polygon(p, play) - 1);
}
float IconSoundOn(P p) {
    float waves = Union(Arc(p, {48, 50}, 16, 4.5f, -45, 45), Arc(p, {48, 50}, 30, 4.5f, -50, 50));
    return Union(Speaker(p), waves);
}
float IconSoundOff(P p) {
    return Union(Speaker(p), Cross(p, {73, 50}, 11, 4.5f));
}
float IconMusicOn(P p) {
    return Notes(p);
}
float IconMusicOff(P p) {
    // The cut reaches 10 from the diagonal and the slash added afterwards only 4.5, leaving a gap
    // of 5.5 on both sides; without it the white slash would merge with the white notes.
    // Subtracting last would remove the slash too.
    float cut = Subtract(Notes(p), Capsule(p, {14, 14}, {86, 86}, 10));
    return Union(cut, Capsule(p, {16, 16}, {84, 84}, 4.5f));
}

void PaintIcon(Canvas& cv, IconFn fn) {
    Shape(cv, fn, kWhite);
}

// ---- the table -------------------------------------------------------------------------------

struct Painter {
    SpriteFit fit;
    bool smooth;
    std::function<void(Canvas&)> paint;
};

// Built on the first call and kept until the program ends. std::less<> lets find take a
// string_view without building a string.
const std::map<std::string, Painter, std::less<>>& Painters() {
    static const std::map<std::string, Painter, std::less<>> table = [] {
        std::map<std::string, Painter, std::less<>> t;
        auto stretch = [&](const std::string& name, std::function<void(Canvas&)> fn) {
            t[name] = {SpriteFit::Stretch, false, std::move(fn)};
        };
        auto square = [&](const std::string& name, std::function<void(Canvas&)> fn) {
            t[name] = {SpriteFit::Square, false, std::move(fn)};
        };
        auto icon = [&](const std::string& name, IconFn fn) {
            square(name, [fn](Canvas& cv) { PaintIcon(cv, fn); });
        };
        stretch(sp::kWhite.name, PaintWhite);
        stretch(sp::kRound.name, PaintRound);
        stretch(sp::kTile.name, PaintTile);
        stretch(sp::kTilePicked.name, PaintTilePicked);
        stretch(sp::kTileMark.name, PaintTileMark);
        stretch(sp::kPlaceholder.name, PaintPlaceholder);
        stretch(sp::kPanel.name, PaintPanel);
        stretch(sp::kButton.name, PaintButton);
        stretch(sp::kBar.name, PaintBar);
        stretch(kFocusSprite, PaintFocus);
        square(sp::kCircle.name, PaintCircle);
        square(sp::kRing.name, PaintRing);
        square(sp::kGlow.name, PaintGlow);
        square(sp::kSpark.name, PaintSpark);
        square(sp::kStar.name, PaintStar);
        square(sp::kCoin.name, PaintCoin);
        square(sp::kLock.name, PaintLock);
        square(sp::kBomb.name, PaintBomb);
        icon(sp::kIconPause.name, IconPause);
        icon(sp::kIconHint.name, IconHint);
        icon(sp::kIconSwap.name, IconSwap);
        icon(sp::kIconTime.name, IconTime);
        icon(sp::kIconHome.name, IconHome);
        icon(sp::kIconRestart.name, IconRestart);
        icon(sp::kIconNext.name, IconNext);
        icon(sp::kIconClose.name, IconClose);
        icon(sp::kIconVideo.name, IconVideo);
        icon(sp::kSoundOn.name, IconSoundOn);
        icon(sp::kSoundOff.name, IconSoundOff);
        icon(sp::kMusicOn.name, IconMusicOn);
        icon(sp::kMusicOff.name, IconMusicOff);
        // n is captured by value because the stored painter outlives the loop. These are the only
        // entries marked smooth.
        for (int n = 0; n < 3; ++n)
            t[sp::Background(n).name] = {SpriteFit::Stretch, true,
                                         [n](Canvas& cv) { PaintBackground(cv, n); }};
        return t;
    }();
    return table;
}

}  // namespace

SpriteInfo DescribeSprite(std::string_view name) {
    // The empty name is answered before the lookup, in step with PaintSprite, which fills it
    // white; the two must change together.
    if (name.empty()) return {true, SpriteFit::Stretch, false};
    auto it = Painters().find(name);
    if (it == Painters().end()) return {false, SpriteFit::Stretch, false};
    return {true, it->second.fit, it->second.smooth};
}

Pixmap PaintSprite(std::string_view name, int width, int height, float pixelsPerCanvasUnit) {
    // Set on each call before a painter runs, so no scale carries over from the previous sprite;
    // zero or a negative value becomes 1.
    t_unit = pixelsPerCanvasUnit > 0 ? pixelsPerCanvasUnit : 1;
    Canvas cv(width, height);
    if (name.empty()) {
        // An image without a picture is a plain rectangle in its tint.
        PaintWhite(cv);
    } else if (auto it = Painters().find(name); it != Painters().end()) {
        it->second.paint(cv);
    } else {
        PaintRound(cv);
    }
    return cv.ToPixmap();
}

Pixmap PaintFallbackPicture(int n, int size) {
    n = ((n % kFallbackPictureCount) + kFallbackPictureCount) % kFallbackPictureCount;
    Canvas cv(size, size);
    Grid g(size, size);
    // After wrapping, n is 0 to 39 (-1 becomes 39), and ten outlines times four marks give 40
    // different pairs: 23 is outline 3 with mark 2. A larger count needs new marks, since 4 and up
    // would fall to the default and cut nothing.
    int outline = n % 10;
    int mark = n / 10;
    std::function<float(P)> shape;
    switch (outline) {
        case 0:
            shape = [](P p) { return Circle(p, {50, 50}, 40); };
            break;
        case 1:
            shape = [](P p) { return RoundRect(p, {50, 50}, 36, 36, 9); };
            break;
        case 2: {
            auto v = StarPoints({50, 58}, 3, 46, 0);
            shape = [v](P p) { return Polygon(p, v) - 3; };
            break;
        }
        case 3: {
            auto v = StarPoints({50, 50}, 4, 44, 0);
            shape = [v](P p) { return Polygon(p, v) - 2; };
            break;
        }
        case 4: {
            auto v = StarPoints({50, 52}, 5, 42, 0);
            shape = [v](P p) { return Polygon(p, v) - 2; };
            break;
        }
        case 5: {
            // An inner radius of 0 gives a plain polygon. The turn of 30 moves the first corner
            // from -90 to -60 degrees, so the hexagon is flat at top and bottom.
            auto v = StarPoints({50, 50}, 6, 42, 0, 30);
            shape = [v](P p) { return Polygon(p, v) - 2; };
            break;
        }
        case 6: {
            auto v = StarPoints({50, 53}, 5, 46, 20);
            shape = [v](P p) { return Polygon(p, v) - 1; };
            break;
        }
        case 7:
            shape = [](P p) {
                return Union(Capsule(p, {50, 16}, {50, 84}, 13),
                             Capsule(p, {16, 50}, {84, 50}, 13));
            };
            break;
        case 8: {
            auto v = StarPoints({50, 50}, 4, 46, 14);
            shape = [v](P p) { return Polygon(p, v) - 1; };
            break;
        }
        default:
            shape = [](P p) { return Subtract(Circle(p, {50, 50}, 40), Circle(p, {66, 38}, 30)); };
            break;
    }
    // Each step of n turns the hue by the golden ratio's fraction, which keeps successive hues far
    // apart: 0, 0.618, 0.236.
    Rgba color = Hsv(static_cast<float>(n) * 0.618034f, 0.62f, 0.92f);
    Rgba dark{color.r * 0.55f, color.g * 0.55f, color.b * 0.55f, 1};
    // Painted first and 3 units larger, so the part that the coloured shape leaves uncovered forms
    // a darker rim.
    cv.Fill(g([shape](P p) { return shape(p) - 3; }), dark);
    cv.Fill(g(shape), color);
    // The inner marks are cut out of the shape, so they change its outline too.
    P mc = outline == 9 ? P{36, 60} : P{50, 52};  // the crescent's body is off centre
    // On the crescent the mark's centre is 37.2 units from the centre of the bite, whose radius is
    // 30. That leaves 7.2, and the round hole of 9 * 0.7 = 6.3 just fits.
    float k = outline == 9 ? 0.7f : 1.0f;
    switch (mark) {
        case 1:
            cv.Erase(g([=](P p) { return Circle(p, mc, 9 * k); }));
            break;
        case 2:
            cv.Erase(g([=](P p) { return std::abs(Circle(p, mc, 13 * k)) - 3.5f * k; }));
            break;
        case 3:
            cv.Erase(g([=](P p) {
                return Capsule(p, mc - P{14 * k, 0}, mc + P{14 * k, 0}, 5 * k);
            }));
            break;
        default:
            break;
    }
    return cv.ToPixmap();
}

}  // namespace frontend
