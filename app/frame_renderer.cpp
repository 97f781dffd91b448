/*
 * Draws a frame's list of items through an SDL renderer, in list order: images from painted
 * sprites or tile pictures, texts through SDL_ttf, lines as triangle strips. Draw clears the
 * output, clips to the letterbox view and hands each item to the method for its kind. Images and
 * texts look for a texture in their own cache: something resting at one size gets an exact texture
 * to copy as it is, while changing sizes share stepped textures that are scaled. The frame counter
 * links these parts, since it dates cache entries and tells rest from motion.
 */
#include "app/frame_renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "app/sprite_painter.h"
#include "app/surface_pixmap.h"
#include "engine/core/log.h"
#include "game/common/sprites.h"

namespace frontend {
namespace {

using engine::DrawItem;
using engine::Vec2;

// Texture keys give width and height 16 bits each, so this limit must stay below 65536.
constexpr int kMaxTextureSide = 2048;
constexpr int kMaxSmoothSide = 640;  // gradients scale up without visible loss
constexpr uint64_t kEvictEvery = 60;

bool IsWhite(SDL_Color c) {
    return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
}

// Red lands in the top byte and alpha in the lowest: {255, 128, 0, 255} packs to 0xFF8000FF.
uint32_t Packed(SDL_Color c) {
    return static_cast<uint32_t>(c.r) << 24 | static_cast<uint32_t>(c.g) << 16 |
           static_cast<uint32_t>(c.b) << 8 | c.a;
}

// The same key with the tint painted in.
TextureKey Tinted(TextureKey key, SDL_Color tint) {
    key.tint = Packed(tint);
    key.tinted = true;
    return key;
}

// Multiplies every pixel by a tint, as the renderer's colour and alpha modulation would.
void Tint(Pixmap& p, SDL_Color t) {
    for (uint32_t& px : p.pixels) {
        // Integer division rounds down: a channel of 200 under a tint of 128 becomes 200 * 128 /
        // 255 = 100. A tint channel of 255 leaves the value unchanged.
        uint32_t a = (px >> 24) * t.a / 255, r = ((px >> 16) & 0xFF) * t.r / 255;
        uint32_t g = ((px >> 8) & 0xFF) * t.g / 255, b = (px & 0xFF) * t.b / 255;
        px = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

SDL_Color ToSdl(engine::Color c) {
    auto q = [](float v) {
        // Clamping comes first because a value outside 0..1 would wrap in the byte. For example,
        // 0.5 gives 127.5, rounded to 128.
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

// The whole rest of the name must be a number: "pic/12" gives 12, while "pic/", "pic/12a" and
// "pic/-1" give nothing and are treated as ordinary sprite names.
std::optional<int> PictureNumber(const std::string& name) {
    static const std::string prefix = "pic/";
    if (name.rfind(prefix, 0) != 0) return std::nullopt;
    int n = -1;
    const char* b = name.data() + prefix.size();
    const char* e = name.data() + name.size();
    auto [p, ec] = std::from_chars(b, e, n);
    if (ec != std::errc() || p != e || n < 0) return std::nullopt;
    return n;
}

// Rotates a y-up offset by `degrees` counter-clockwise and places it around a screen centre.
SDL_FPoint Place(Vec2 centre, float x, float y, float degrees) {
    double r = degrees * std::numbers::pi / 180.0;
    float c = static_cast<float>(std::cos(r)), s = static_cast<float>(std::sin(r));
    // Screen y grows downwards, so the rotated y is subtracted. An offset of (0, 10) turned by 90
    // degrees lands 10 pixels left of the centre.
    return {centre.x + x * c - y * s, centre.y - (x * s + y * c)};
}

// A small deterministic hash for the lightning's jitter (visual only, not game randomness).
float Jitter(uint64_t seed, uint64_t i) {
    uint64_t z = seed * 0x9E3779B97F4A7C15ull + i * 0xBF58476D1CE4E5B9ull;
    z ^= z >> 31;
    z *= 0x94D049BB133111EBull;
    z ^= z >> 29;
    // The low 16 bits map onto -1..1: 0 gives -1 and 65535 gives 1. Equal seed and index give the
    // same value, so a bolt keeps its shape while the seed stands still.
    return static_cast<float>(z & 0xFFFF) / 32767.5f - 1.0f;
}

struct StripPoint {
    Vec2 p;
    float width;
    SDL_Color color;
};

// Builds a ribbon with one vertex on each side of every point and two triangles between
// neighbours, so width and colour blend smoothly along it.
void DrawStrip(SDL_Renderer* r, const std::vector<StripPoint>& pts) {
    if (pts.size() < 2) return;
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    v.reserve(pts.size() * 2);
    for (size_t i = 0; i < pts.size(); ++i) {
        // Unit directions of the segments before and after the point. Coinciding points leave a
        // zero vector instead of dividing by zero.
        Vec2 dPrev{0, 0}, dNext{0, 0};
        if (i > 0) {
            Vec2 d = pts[i].p - pts[i - 1].p;
            float l = d.Length();
            if (l > 0) dPrev = d * (1 / l);
        }
        if (i + 1 < pts.size()) {
            Vec2 d = pts[i + 1].p - pts[i].p;
            float l = d.Length();
            if (l > 0) dNext = d * (1 / l);
        }
        // An end point has one neighbour, so it borrows that segment's direction and the ribbon is
        // cut off square there.
        if (i == 0) dPrev = dNext;
        if (i + 1 == pts.size()) dNext = dPrev;
        Vec2 t = dPrev + dNext;
        float tl = t.Length();
        // When the path doubles straight back the two directions cancel out; the outgoing one is
        // used so that the normal still has a length.
        t = tl > 1e-4f ? t * (1 / tl) : dNext;
        Vec2 n{-t.y, t.x};
        Vec2 nNext{-dNext.y, dNext.x};
        float dot = n.x * nNext.x + n.y * nNext.y;
        float half = pts[i].width / 2;
        // Moving the corner out by half / cos keeps the ribbon's width through a bend: at a right
        // angle the cosine is 0.707, so a half width of 10 becomes 14.1. The floor of 0.5 holds
        // the spike to twice the half width.
        float miter = half / std::max(0.5f, std::abs(dot));  // limited miter at sharp turns
        Vec2 a = pts[i].p + n * miter, b = pts[i].p - n * miter;
        v.push_back({{a.x, a.y}, pts[i].color, {0, 0}});
        v.push_back({{b.x, b.y}, pts[i].color, {0, 0}});
    }
    for (int i = 0; i + 1 < static_cast<int>(pts.size()); ++i) {
        // Point i owns vertices 2i and 2i + 1. The first segment gives triangles 0, 1, 2 and 1, 3,
        // 2, which share the edge from 1 to 2.
        int a = i * 2;
        idx.insert(idx.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
    }
    SDL_RenderGeometry(r, nullptr, v.data(), static_cast<int>(v.size()), idx.data(),
                       static_cast<int>(idx.size()));
}

}  // namespace

// Walks the rectangle's edge clockwise from the top middle, as y-up offsets from the centre,
// adding each corner the sweep has passed. A 100 by 100 box at fill 0.5 gives (0, 50), (50, 50),
// (50, -50) and (0, -50). Both sides must be above zero, because they are divisors.
std::vector<Vec2> RadialFanOutline(float w, float h, float fill) {
    const float hw = w / 2, hh = h / 2;
    const double end = std::clamp(fill, 0.0f, 1.0f) * 2 * std::numbers::pi;
    // The angle from straight up to the top right corner; the other corners mirror it.
    const double corner = std::atan2(hw, hh);
    std::vector<double> angles{0};
    for (double a : {corner, std::numbers::pi - corner, std::numbers::pi + corner,
                     2 * std::numbers::pi - corner})
        if (a < end) angles.push_back(a);
    angles.push_back(end);
    std::vector<Vec2> outline;
    outline.reserve(angles.size());
    for (double a : angles) {
        const float sx = static_cast<float>(std::sin(a)), cy = static_cast<float>(std::cos(a));
        // Stretches the ray until it meets the nearer side. With half sizes 100 and 50, a ray
        // pointing right gets t = 100 and ends at (100, 0).
        const float t = 1 / std::max(std::abs(sx) / hw, std::abs(cy) / hh);
        outline.push_back({sx * t, cy * t});
    }
    return outline;
}

int FrameRenderer::SizeStep(float pixels) {
    // Written as a negation so that NaN also ends up at the smallest step.
    if (!(pixels > 4)) return 4;
    // Small sizes go up to the next multiple of 4, so 17 becomes 20.
    if (pixels <= 32) return static_cast<int>(std::ceil(pixels / 4)) * 4;
    // Eighth-octave steps: a texture is never more than 9% larger than where it is drawn.
    double k = std::ceil(std::log2(pixels / 32.0) * 8 - 1e-9);
    // For 100 pixels k is 14, and 32 * 2^1.75 = 107.6 rounds up to 108. The tiny amount taken off
    // before rounding keeps a size that lies on a step, such as 64, from slipping to the next one.
    int step = static_cast<int>(std::ceil(32.0 * std::pow(2.0, k / 8)));
    // Anything larger is drawn by scaling up a texture of the greatest side.
    return std::min(step, kMaxTextureSide);
}

FrameRenderer::FrameRenderer(SDL_Renderer* renderer, const std::optional<FontFile>& uiFont,
                             std::unique_ptr<TilePictures> pictures)
    : renderer_(renderer),
      pictures_(std::move(pictures)),
      sprites_(renderer, kSpriteBudget),
      texts_(renderer, kTextBudget) {
    if (!pictures_) pictures_ = std::make_unique<TilePictures>(std::nullopt);
    ReturnLargeBlocksAtOnce();
    SDL_RendererInfo info;
    // Only a software renderer gets tints painted into its textures, which saves modulating each
    // pixel at every copy. If the query fails, tinting is left to the renderer.
    bakeTints_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    if (uiFont) {
        // The size given here is only a start, since RenderText sets its own before each use. If
        // opening fails, font_ stays null and DrawText returns at once.
        font_ = TTF_OpenFontIndex(uiFont->path.c_str(), 32, uiFont->index);
        if (!font_)
            engine::Log::Error("pairlane: cannot open the text font " + uiFont->path + " (" +
                               TTF_GetError() + "); texts will not be drawn");
    }
}

FrameRenderer::~FrameRenderer() {
    sprites_.Clear();
    texts_.Clear();
    // The font has to be closed while SDL_ttf is still initialised, so this object must go before
    // TTF_Quit.
    if (font_) TTF_CloseFont(font_);
}

void FrameRenderer::Draw(const std::vector<DrawItem>& items, const Letterbox& box) {
    ++frame_;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect view{static_cast<int>(std::lround(box.viewX())),
                  static_cast<int>(std::lround(box.viewY())),
                  static_cast<int>(std::lround(box.viewWidth())),
                  static_cast<int>(std::lround(box.viewHeight()))};
    // Only the view gets the background colour; the bars around it stay black from the clear.
    SDL_SetRenderDrawColor(renderer_, 26, 31, 41, 255);
    SDL_RenderFillRect(renderer_, &view);
    // Items that reach past the view are cut off here instead of showing in the bars.
    SDL_RenderSetClipRect(renderer_, &view);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    for (const DrawItem& d : items) {
        // An alpha this low is about half of one step in 255. A line fades between two colours, so
        // it is skipped only when both ends are invisible.
        if (d.color.a <= 0.002f && (d.kind != DrawItem::Kind::Line || d.endColor.a <= 0.002f))
            continue;
        switch (d.kind) {
            case DrawItem::Kind::Image:
                DrawImage(d, box);
                break;
            case DrawItem::Kind::Text:
                DrawText(d, box);
                break;
            case DrawItem::Kind::Line:
                DrawLine(d, box);
                break;
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Decoded glyphs last one frame: the textures made from them are what is kept, and the few
    // frames that make a picture texture decode its glyph again.
    pictures_->ForgetGlyphs();
    if (sceneChanged_) {
        // What the old scene alone drew goes at once, and so does the heap it leaves free.
        sceneChanged_ = false;
        // This comes after the items are drawn, so whatever the new scene uses is already dated
        // with this frame and stays.
        sprites_.DropUnusedSince(frame_);
        texts_.DropUnusedSince(frame_);
        TrimHeap();
    } else if (frame_ % kEvictEvery == 0) {
        sprites_.EvictOlderThan(frame_, kEvictAfterFrames);
        texts_.EvictOlderThan(frame_, kEvictAfterFrames);
    } else {
        return;
    }
    // A record not touched in this frame or the last would restart its count anyway, so dropping
    // it loses nothing and keeps the maps from growing.
    for (SeenSizes* seen : {&spriteSizesSeen_, &textSizesSeen_})
        std::erase_if(*seen, [&](const auto& kv) { return kv.second.frame + 1 < frame_; });
}

// Tells whether a key has been asked for in enough frames in a row to deserve its own texture.
// Seen in frames 10 and 11 it counts 1 and 2; after a gap, in frame 13, it starts again at 1.
bool FrameRenderer::AtRest(SeenSizes& sizes, const TextureKey& key) {
    Seen& seen = sizes[key];
    // Several items may share a key within one frame; only the first request counts.
    if (seen.frame == frame_) return false;
    seen.frames = seen.frame + 1 == frame_ ? seen.frames + 1 : 1;
    seen.frame = frame_;
    if (seen.frames < kRestFrames) return false;
    // The caller now makes the texture and will find it in the cache, so the record has done its
    // work.
    sizes.erase(key);
    return true;
}

// Tries the exact size with the tint painted in (software only), then the exact size untinted,
// then a stepped size. Exact textures are made only once AtRest agrees, so a growing or shrinking
// sprite does not paint a new one every frame. The flags in the result tell DrawImage whether it
// may copy without scaling and whether the tint is already applied.
FrameRenderer::Texture FrameRenderer::SpriteTexture(const std::string& name, float w, float h,
                                                    float unit, SDL_Color tint) {
    std::optional<int> picture = PictureNumber(name);
    SpriteInfo info = picture ? SpriteInfo{true, SpriteFit::Square, false} : DescribeSprite(name);
    // The scale only changes when the window does; a hundredth of a pixel step is plenty.
    int unitKey = static_cast<int>(std::lround(unit * 100));
    uint64_t source = sprites_.SourceId(name, frame_);
    // Paints with the rounded unitKey instead of unit, so that equal keys stand for equal pixels.
    auto make = [&](int tw, int th, const TextureKey& key, const SDL_Color* bake) {
        Pixmap pixels = picture ? pictures_->Render(*picture, tw)
                                : PaintSprite(name, tw, th, static_cast<float>(unitKey) / 100.0f);
        if (bake) Tint(pixels, *bake);
        return sprites_.Add(key, pixels, frame_);
    };
    auto keyOf = [&](int tw, int th, bool exact) {
        // Width fills the upper 16 bits and height the lower: 300 by 200 gives 300 * 65536 + 200 =
        // 19661000. The lowest bit of the last part keeps exact and stepped textures apart.
        return TextureKey{source, static_cast<uint32_t>(tw) << 16 | static_cast<uint32_t>(th),
                          static_cast<uint32_t>(unitKey) << 1 | (exact ? 1u : 0u)};
    };

    int ew = std::max(1, static_cast<int>(std::lround(w)));
    int eh = std::max(1, static_cast<int>(std::lround(h)));
    bool square = info.fit == SpriteFit::Square;
    // A square sprite in a box that is not square has to be stretched, so it has no exact texture.
    if ((!square || ew == eh) && std::max(ew, eh) <= kMaxTextureSide) {
        TextureKey key = keyOf(ew, eh, true);
        if (bakeTints_ && !IsWhite(tint)) {
            TextureKey tinted = Tinted(key, tint);
            if (const auto* e = sprites_.Find(tinted, frame_)) return {e, true, true};
            if (AtRest(spriteSizesSeen_, tinted)) return {make(ew, eh, tinted, &tint), true, true};
        }
        // A sprite at a steady size whose tint keeps changing settles here, and the renderer
        // applies the tint.
        if (const auto* e = sprites_.Find(key, frame_)) return {e, true, false};
        if (AtRest(spriteSizesSeen_, key)) return {make(ew, eh, key, nullptr), true, false};
    }

    int tw, th;
    if (square) {
        tw = th = SizeStep(std::max(w, h));
    } else {
        tw = SizeStep(w);
        th = SizeStep(h);
        if (info.smooth && std::max(tw, th) > kMaxSmoothSide) {
            // Both sides shrink by the same factor: 1024 by 256 becomes 640 by 160.
            float k = static_cast<float>(kMaxSmoothSide) / static_cast<float>(std::max(tw, th));
            tw = std::max(4, static_cast<int>(std::lround(tw * k)));
            th = std::max(4, static_cast<int>(std::lround(th * k)));
        }
    }
    TextureKey key = keyOf(tw, th, false);
    if (const auto* e = sprites_.Find(key, frame_)) return {e, false, false};
    return {make(tw, th, key, nullptr), false, false};
}

void FrameRenderer::DrawImage(const DrawItem& d, const Letterbox& box) {
    // A negative size means mirroring, which is handled by the flip flags below; measuring needs
    // the magnitude.
    float w = std::abs(d.size.x) * box.pixelsPerUnit();
    float h = std::abs(d.size.y) * box.pixelsPerUnit();
    if (w < 0.5f || h < 0.5f) return;
    if (d.filled && d.fillAmount <= 0) return;
    Vec2 c = box.ToScreen(d.center);
    // Half the diagonal covers the item at any rotation, so this test cannot drop one that is
    // partly on the output.
    float reach = std::hypot(w, h) / 2;
    if (c.x + reach < 0 || c.y + reach < 0 || c.x - reach > box.outputWidth() ||
        c.y - reach > box.outputHeight())
        return;
    SDL_Color tint = ToSdl(d.color);
    bool plain = d.sprite.empty() || d.sprite == game::sprites::kWhite.name;
    if (plain && d.rotation == 0 && (!d.filled || d.fillAmount >= 0.999f)) {
        // A plain rectangle needs no texture.
        SDL_SetRenderDrawBlendMode(renderer_,
                                   tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, tint.r, tint.g, tint.b, tint.a);
        SDL_FRect r{c.x - w / 2, c.y - h / 2, w, h};
        SDL_RenderFillRectF(renderer_, &r);
        // Blending must be back on for later items: strips drawn without a texture use the
        // renderer's own blend mode.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        return;
    }
    // A fill of 0.999 or more counts as full and takes the ordinary copy.
    bool radial = d.filled && d.fillAmount < 0.999f;
    Texture found =
        SpriteTexture(d.sprite, w, h, box.pixelsPerUnit() / engine::kCanvasUnitsPerWorldUnit,
                      radial ? SDL_Color{255, 255, 255, 255} : tint);
    const TextureCache::Entry* tex = found.entry;
    if (!tex) return;
    bool exact = found.exact;
    SDL_SetTextureBlendMode(tex->texture, tex->opaque && tint.a == 255 && !radial
                                              ? SDL_BLENDMODE_NONE
                                              : SDL_BLENDMODE_BLEND);
    // The tint is already in the pixels; applying it again would darken them twice.
    if (found.tinted) tint = {255, 255, 255, 255};
    // The fan carries its tint in the vertices, so modulation left on the shared texture by an
    // earlier draw is reset first.
    if (radial) {
        // Radial fill from the top, clockwise: a fan over the covered part of the rectangle.
        SDL_SetTextureColorMod(tex->texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex->texture, 255);
        std::vector<SDL_Vertex> v;
        v.push_back({Place(c, 0, 0, d.rotation), tint, {0.5f, 0.5f}});
        // Offsets are y-up but texture coordinates run down, hence the minus: the top right corner
        // (w/2, h/2) maps to (1, 0).
        for (Vec2 p : RadialFanOutline(w, h, d.fillAmount))
            v.push_back({Place(c, p.x, p.y, d.rotation), tint, {0.5f + p.x / w, 0.5f - p.y / h}});
        std::vector<int> idx;
        // Each triangle joins the centre, vertex 0, to two neighbouring outline points. The last
        // point is not joined to the first, which leaves the unfilled part open.
        for (int i = 1; i + 1 < static_cast<int>(v.size()); ++i)
            idx.insert(idx.end(), {0, i, i + 1});
        SDL_RenderGeometry(renderer_, tex->texture, v.data(), static_cast<int>(v.size()),
                           idx.data(), static_cast<int>(idx.size()));
        return;
    }
    SDL_SetTextureColorMod(tex->texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(tex->texture, tint.a);
    SDL_FRect dst{c.x - w / 2, c.y - h / 2, w, h};
    int flip = (d.size.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (d.size.y < 0 ? SDL_FLIP_VERTICAL : 0);
    // Turned or mirrored items need the general copy; its angle is negated because SDL turns
    // clockwise and these rotations run the other way.
    if (exact && d.rotation == 0 && flip == 0) {
        // Whole pixels at the texture's own size: a straight copy, no scaling.
        SDL_Rect at{static_cast<int>(std::lround(c.x - tex->width / 2.0f)),
                    static_cast<int>(std::lround(c.y - tex->height / 2.0f)), tex->width,
                    tex->height};
        SDL_RenderCopy(renderer_, tex->texture, nullptr, &at);
    } else if (d.rotation == 0 && flip == 0)
        SDL_RenderCopyF(renderer_, tex->texture, nullptr, &dst);
    else
        SDL_RenderCopyExF(renderer_, tex->texture, nullptr, &dst, -d.rotation, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
}

// Renders in white so that one texture can serve many tints, and stores the result under key.
// Returns null when SDL_ttf cannot render the text, and DrawText then leaves the item out.
const TextureCache::Entry* FrameRenderer::RenderText(const DrawItem& d, int pixelSize, int wrap,
                                                     const TextureKey& key, const SDL_Color* bake) {
    // All texts share one font object, so size and style must be set before measuring as well as
    // rendering.
    TTF_SetFontSize(font_, pixelSize);
    TTF_SetFontStyle(font_, d.bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    int tw = 0, th = 0;
    TTF_SizeUTF8(font_, d.text.c_str(), &tw, &th);
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = nullptr;
    bool multiline = d.text.find('\n') != std::string::npos;
    // Text that fits on one line skips the wrapped renderer. With line breaks but no wrap width, 0
    // makes SDL_ttf break at the newlines only.
    if ((wrap > 0 && tw > wrap) || multiline) {
        TTF_SetFontWrappedAlign(font_, d.align == engine::TextAlign::Left ? TTF_WRAPPED_ALIGN_LEFT
                                       : d.align == engine::TextAlign::Right
                                           ? TTF_WRAPPED_ALIGN_RIGHT
                                           : TTF_WRAPPED_ALIGN_CENTER);
        s = TTF_RenderUTF8_Blended_Wrapped(font_, d.text.c_str(), white,
                                           static_cast<Uint32>(wrap > 0 ? wrap : 0));
    } else {
        s = TTF_RenderUTF8_Blended(font_, d.text.c_str(), white);
    }
    if (!s) return nullptr;
    Pixmap pixels = SurfaceToPixmap(s);
    SDL_FreeSurface(s);
    if (bake) Tint(pixels, *bake);
    return texts_.Add(key, pixels, frame_);
}

// Follows the same order as SpriteTexture, with the wrap width, alignment and weight in the key
// because they change the pixels. The factor written to scale turns texture pixels into screen
// pixels.
FrameRenderer::Texture FrameRenderer::TextTexture(const DrawItem& d, float px, float boxW,
                                                  SDL_Color tint, float* scale) {
    uint64_t source = texts_.SourceId(d.text, frame_);
    auto keyOf = [&](int size, int wrap, bool exact) {
        // The last part holds the wrap width from bit 4 up, alignment in bits 2 and 3, bold in bit
        // 1 and the exact flag in bit 0.
        return TextureKey{source, static_cast<uint32_t>(size),
                          static_cast<uint32_t>(wrap) << 4 | static_cast<uint32_t>(d.align) << 2 |
                              (d.bold ? 2u : 0u) | (exact ? 1u : 0u)};
    };
    // At rest: the exact size (and, in software, the tint) painted in, copied as it is.
    int exactSize = static_cast<int>(std::lround(px));
    // Only nearly whole sizes qualify: 23.97 is drawn at 24, while 23.8 goes on to the stepped
    // path. If no exact texture is ready, the scale of 1 set here is replaced further down.
    if (std::abs(px - static_cast<float>(exactSize)) < 0.05f) {
        int wrap = boxW > 1 ? std::max(8, static_cast<int>(boxW)) : 0;
        TextureKey key = keyOf(exactSize, wrap, true);
        *scale = 1;
        if (bakeTints_ && !IsWhite(tint)) {
            TextureKey tinted = Tinted(key, tint);
            if (const auto* e = texts_.Find(tinted, frame_)) return {e, true, true};
            if (AtRest(textSizesSeen_, tinted))
                return {RenderText(d, exactSize, wrap, tinted, &tint), true, true};
        }
        if (const auto* e = texts_.Find(key, frame_)) return {e, true, false};
        if (AtRest(textSizesSeen_, key))
            return {RenderText(d, exactSize, wrap, key, nullptr), true, false};
    }
    // Moving sizes share size steps, scaled when drawn.
    int step = SizeStep(px);
    float k = px / static_cast<float>(step);
    // The wrap width in the texture's own pixels, rounded so that small changes share a texture.
    int wrap = boxW > 1 ? std::max(8, static_cast<int>(boxW / k) / 8 * 8) : 0;
    TextureKey key = keyOf(step, wrap, false);
    *scale = k;
    if (const auto* e = texts_.Find(key, frame_)) return {e, false, false};
    return {RenderText(d, step, wrap, key, nullptr), false, false};
}

void FrameRenderer::DrawText(const DrawItem& d, const Letterbox& box) {
    if (!font_ || d.text.empty()) return;
    float px = d.fontSize * box.pixelsPerUnit();
    if (px < 3) return;
    float boxW = std::abs(d.size.x) * box.pixelsPerUnit();
    SDL_Color tint = ToSdl(d.color);
    float k = 1;
    Texture found = TextTexture(d, px, boxW, tint, &k);
    const TextureCache::Entry* tex = found.entry;
    if (!tex) return;
    if (found.tinted) tint = {255, 255, 255, 255};
    SDL_SetTextureColorMod(tex->texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(tex->texture, tint.a);
    Vec2 c = box.ToScreen(d.center);
    float w = static_cast<float>(tex->width) * k, h = static_cast<float>(tex->height) * k;
    float x = c.x - w / 2;
    // Left and right alignment apply only when the box has a width and the text fits; wider text
    // stays centred.
    if (boxW > 1 && w <= boxW) {
        if (d.align == engine::TextAlign::Left) x = c.x - boxW / 2;
        if (d.align == engine::TextAlign::Right) x = c.x + boxW / 2 - w;
    }
    SDL_FRect dst{x, c.y - h / 2, w, h};
    if (d.rotation != 0) {
        // The text turns about the item's centre, which is not the middle of dst when the text is
        // aligned to one side.
        SDL_FPoint pivot{c.x - dst.x, c.y - dst.y};
        SDL_RenderCopyExF(renderer_, tex->texture, nullptr, &dst, -d.rotation, &pivot,
                          SDL_FLIP_NONE);
    } else if (found.exact) {
        SDL_Rect at{static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)),
                    tex->width, tex->height};
        SDL_RenderCopy(renderer_, tex->texture, nullptr, &at);
    } else {
        SDL_RenderCopyF(renderer_, tex->texture, nullptr, &dst);
    }
}

// Projects the points to the screen, roughens the path for lightning, then lays one or more
// ribbons over each other. Colour and width run from the start values to the end values by
// distance travelled.
void FrameRenderer::DrawLine(const DrawItem& d, const Letterbox& box) {
    if (d.points.size() < 2) return;
    std::vector<Vec2> pts;
    for (Vec2 p : d.points) {
        Vec2 s = box.ToScreen(p);
        // Points within a quarter pixel of the last one kept are dropped, so no segment has zero
        // length; the lightning code divides by that length.
        if (pts.empty() || (s - pts.back()).Length() > 0.25f) pts.push_back(s);
    }
    // Points that lay close together may have collapsed into one.
    if (pts.size() < 2) return;
    float ppu = box.pixelsPerUnit();
    float w0 = std::max(1.0f, d.startWidth * ppu), w1 = std::max(1.0f, d.endWidth * ppu);
    bool lightning = d.material == game::sprites::kLineLightning;
    bool link = d.material == game::sprites::kLineLink;

    // Lightning: break each segment into short jagged pieces that change a few times a second.
    std::vector<Vec2> path = pts;
    if (lightning) {
        path.clear();
        // The seed advances every third frame, and the bolt keeps its shape in between.
        uint64_t seed = frame_ / 3;
        uint64_t n = 0;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            Vec2 a = pts[i], b = pts[i + 1];
            float len = (b - a).Length();
            Vec2 dir = (b - a) * (1 / len);
            Vec2 nrm{-dir.y, dir.x};
            // A width of 4 gives pieces of about 10 pixels, so a segment of 100 splits into 10. At
            // least two pieces means every segment gets a bend.
            int pieces = std::max(2, static_cast<int>(len / std::max(6.0f, w0 * 2.5f)));
            path.push_back(a);
            // Counting starts at 1 so that the original points stay in place; only the points
            // between them are pushed sideways, by up to 0.9 of the start width.
            for (int k = 1; k < pieces; ++k) {
                float t = static_cast<float>(k) / static_cast<float>(pieces);
                path.push_back(a + (b - a) * t + nrm * (Jitter(seed, n++) * w0 * 0.9f));
            }
        }
        path.push_back(pts.back());
    }
    std::vector<float> along(path.size(), 0);
    // Measures by length instead of by point number, so unevenly spaced points do not distort the
    // fade.
    for (size_t i = 1; i < path.size(); ++i)
        along[i] = along[i - 1] + (path[i] - path[i - 1]).Length();
    float total = std::max(1e-3f, along.back());

    auto pass = [&](float widthScale, float alphaScale, bool white) {
        std::vector<StripPoint> strip;
        for (size_t i = 0; i < path.size(); ++i) {
            float t = along[i] / total;
            engine::Color c{engine::Lerp(d.color.r, d.endColor.r, t),
                            engine::Lerp(d.color.g, d.endColor.g, t),
                            engine::Lerp(d.color.b, d.endColor.b, t),
                            engine::Lerp(d.color.a, d.endColor.a, t) * alphaScale};
            // The white core keeps the faded alpha, so it vanishes together with the line.
            if (white) c = {1, 1, 1, c.a};
            strip.push_back(
                {path[i], std::max(1.0f, engine::Lerp(w0, w1, t) * widthScale), ToSdl(c)});
        }
        DrawStrip(renderer_, strip);
    };
    if (lightning) {
        // Later passes cover earlier ones, so the order matters: a wide faint glow, the coloured
        // body, then a thin white core.
        pass(2.6f, 0.30f, false);
        pass(0.9f, 1.0f, false);
        pass(0.35f, 0.85f, true);
    } else if (link) {
        pass(2.2f, 0.28f, false);
        pass(1.0f, 1.0f, false);
        pass(0.35f, 0.65f, true);
    } else {
        pass(1.0f, 1.0f, false);
    }
}

// Copies the current render target. Call it after drawing and before SDL_RenderPresent, which
// leaves the back buffer's contents undefined. A failed read gives an empty Pixmap, which SavePng
// refuses.
Pixmap ReadOutput(SDL_Renderer* renderer) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    Pixmap p(w, h);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, p.pixels.data(), w * 4) !=
        0)
        return Pixmap();
    for (uint32_t& px : p.pixels)
        px |= 0xFF000000u;  // the output is opaque
    return p;
}

bool SavePng(const Pixmap& pixels, const std::string& path, std::string* error) {
    if (pixels.empty()) {
        if (error) *error = "nothing to save";
        return false;
    }
    // The surface borrows the pixel memory without copying it, so pixels must outlive the surface.
    // Saving only reads them, which is why the const_cast does no harm.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels.pixels.data()),
                                                        pixels.width, pixels.height, 32,
                                                        pixels.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        if (error) *error = SDL_GetError();
        return false;
    }
    // Written beside and renamed over, so a reader never sees half a picture.
    std::string temp = path + ".part";
    int rc = IMG_SavePNG(s, temp.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        if (error) *error = IMG_GetError();
        // A failed save may leave part of a file behind, so it is removed before returning.
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        if (error) *error = "cannot rename " + temp + " to " + path;
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace frontend
