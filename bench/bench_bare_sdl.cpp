// The play-scene frame against its anchor: a bare SDL2 program that draws the same draw list
// on the same software renderer, with every texture, rectangle and vertex prepared up front, so
// its loop is nothing but SDL_RenderCopy, SDL_RenderFillRect and SDL_RenderGeometry calls. Both
// run in turns inside one benchmark, so the ratios hold even on a busy machine.

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "app/font_finder.h"
#include "app/frame_renderer.h"
#include "app/game_session.h"
#include "app/input_router.h"
#include "app/sprite_painter.h"
#include "app/surface_pixmap.h"
#include "app/texture_cache.h"
#include "app/tile_pictures.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/common/sprites.h"
#include "game/desktop/desktop_platform.h"
#include "game/rules/game_manager.h"
#include "game/scenes/scene_names.h"
#include "play_session.h"

namespace {

using engine::DrawItem;
using frontend::GameSession;
using frontend::Pixmap;

// Clamps each channel to 0..1 before scaling, so an out-of-range value cannot wrap in the Uint8;
// 0.5 becomes 127.5 and rounds to 128.
SDL_Color ToSdl(engine::Color c) {
    auto q = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

// Multiplies each ARGB pixel by the tint in place, channel by channel, so that Draw needs no
// colour modulation for copies. The division truncates: alpha 128 under tint alpha 128 gives 16384
// / 255 = 64.
void Bake(Pixmap& p, SDL_Color t) {
    for (uint32_t& px : p.pixels) {
        uint32_t a = (px >> 24) * t.a / 255, r = ((px >> 16) & 0xFF) * t.r / 255;
        uint32_t g = ((px >> 8) & 0xFF) * t.g / 255, b = (px & 0xFF) * t.b / 255;
        px = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

// One draw call of the anchor, everything it needs computed already.
struct Call {
    // Fill uses rect, color and blend; Copy uses the whole-pixel rectangle at; CopyEx uses rect
    // and angle; Geometry uses vertices and indices, with a null texture for lines.
    enum class Kind { Fill, Copy, CopyEx, Geometry } kind = Kind::Fill;
    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_Color color{};
    SDL_FRect rect{};
    SDL_Rect at{};
    double angle = 0;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

// Turns one draw list into calls_ in the constructor, and Draw replays them in that order, so
// later items cover earlier ones. It reads the items and the letterbox only while being built; a
// later change to either needs a new object. The renderer is borrowed and must outlive it, because
// the destructor destroys textures made on it.
class BareSdlFrame {
public:
    BareSdlFrame(SDL_Renderer* r, frontend::TilePictures& pictures,
                 const std::vector<DrawItem>& items, const frontend::Letterbox& box)
        : r_(r),
          view_{static_cast<int>(std::lround(box.viewX())),
                static_cast<int>(std::lround(box.viewY())),
                static_cast<int>(std::lround(box.viewWidth())),
                static_cast<int>(std::lround(box.viewHeight()))} {
        // Without a UI font, font_ stays null and AddText adds nothing. The size 32 is only a
        // start, as AddText sets its own before each rendering.
        if (auto ui = frontend::FindUiFont())
            font_ = TTF_OpenFontIndex(ui->path.c_str(), 32, ui->index);
        for (const DrawItem& d : items) {
            if (d.color.a <= 0.002f && (d.kind != DrawItem::Kind::Line || d.endColor.a <= 0.002f))
                continue;
            if (d.kind == DrawItem::Kind::Image) AddImage(d, box, pictures);
            if (d.kind == DrawItem::Kind::Text) AddText(d, box);
            if (d.kind == DrawItem::Kind::Line) AddLine(d, box);
        }
    }
    ~BareSdlFrame() {
        for (SDL_Texture* t : textures_)
            SDL_DestroyTexture(t);
        if (font_) TTF_CloseFont(font_);
    }
    BareSdlFrame(const BareSdlFrame&) = delete;
    BareSdlFrame& operator=(const BareSdlFrame&) = delete;

    size_t calls() const { return calls_.size(); }

    void Draw() {
        SDL_RenderSetClipRect(r_, nullptr);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
        SDL_RenderClear(r_);
        SDL_SetRenderDrawColor(r_, 26, 31, 41, 255);
        SDL_RenderFillRect(r_, &view_);
        // The area outside view_ stays black: from here on the clip rectangle cuts off items that
        // reach past it.
        SDL_RenderSetClipRect(r_, &view_);
        for (const Call& c : calls_) {
            switch (c.kind) {
                case Call::Kind::Fill:
                    SDL_SetRenderDrawBlendMode(r_, c.blend);
                    SDL_SetRenderDrawColor(r_, c.color.r, c.color.g, c.color.b, c.color.a);
                    SDL_RenderFillRectF(r_, &c.rect);
                    break;
                case Call::Kind::Copy:
                    SDL_RenderCopy(r_, c.texture, nullptr, &c.at);
                    break;
                case Call::Kind::CopyEx:
                    SDL_RenderCopyExF(r_, c.texture, nullptr, &c.rect, c.angle, nullptr,
                                      SDL_FLIP_NONE);
                    break;
                case Call::Kind::Geometry:
                    SDL_RenderGeometry(r_, c.texture, c.vertices.data(),
                                       static_cast<int>(c.vertices.size()), c.indices.data(),
                                       static_cast<int>(c.indices.size()));
                    break;
            }
        }
        SDL_RenderSetClipRect(r_, nullptr);
    }

private:
    // textures_ owns what is made here, and calls_ holds bare pointers to it. Returns null on
    // failure, and the callers then leave the item out.
    SDL_Texture* Upload(const Pixmap& p, bool blend) {
        SDL_Texture* t = frontend::MakeTexture(r_, p);
        if (!t) return nullptr;
        SDL_SetTextureBlendMode(t, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        textures_.push_back(t);
        return t;
    }

    static bool Opaque(const Pixmap& p) {
        return std::all_of(p.pixels.begin(), p.pixels.end(),
                           [](uint32_t px) { return (px >> 24) == 0xFF; });
    }

    void AddImage(const DrawItem& d, const frontend::Letterbox& box,
                  frontend::TilePictures& pictures) {
        float w = std::abs(d.size.x) * box.pixelsPerUnit();
        float h = std::abs(d.size.y) * box.pixelsPerUnit();
        if (w < 0.5f || h < 0.5f || (d.filled && d.fillAmount <= 0)) return;
        engine::Vec2 c = box.ToScreen(d.center);
        SDL_Color tint = ToSdl(d.color);
        bool radial = d.filled && d.fillAmount < 0.999f;
        bool plain = d.sprite.empty() || d.sprite == game::sprites::kWhite.name;
        // A plain upright rectangle needs no texture, only a fill, and full alpha lets it skip
        // blending. A rotated or partly filled one goes on to be painted as a sprite.
        if (plain && d.rotation == 0 && !radial) {
            Call call;
            call.blend = tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
            call.color = tint;
            call.rect = {c.x - w / 2, c.y - h / 2, w, h};
            calls_.push_back(std::move(call));
            return;
        }
        int ew = std::max(1, static_cast<int>(std::lround(w)));
        int eh = std::max(1, static_cast<int>(std::lround(h)));
        Pixmap pixels;
        int n = -1;
        // pic/7 gives picture 7; pic/ with no number after it fails in from_chars and goes to
        // PaintSprite. Render makes a square, so the longer side sets its size: 60 x 40 gives 60 x
        // 60 pixels.
        if (d.sprite.rfind("pic/", 0) == 0 &&
            std::from_chars(d.sprite.data() + 4, d.sprite.data() + d.sprite.size(), n).ec ==
                std::errc())
            pixels = pictures.Render(n, std::max(ew, eh));
        else
            pixels = frontend::PaintSprite(d.sprite, ew, eh,
                                           box.pixelsPerUnit() / engine::kCanvasUnitsPerWorldUnit);
        // A radial fill carries the tint in its vertex colours, which SDL multiplies into the
        // texture, so baking it as well would apply it twice.
        if (!radial) Bake(pixels, tint);
        // Opacity is tested after Bake, so a translucent tint turns blending on even for a solid
        // sprite.
        SDL_Texture* t = Upload(pixels, !(Opaque(pixels) && !radial));
        if (!t) return;
        Call call;
        call.texture = t;
        call.rect = {c.x - w / 2, c.y - h / 2, w, h};
        if (radial) {
            // The covered part of the rectangle as a fan from the centre, clockwise from the top.
            call.kind = Call::Kind::Geometry;
            // The centre is vertex 0, shared by the whole fan. Outline points have y upwards while
            // screen and texture rows run downwards, hence the minus signs: p = (w/2, h/2) lands
            // at the top right with texture coordinates (1, 0).
            call.vertices.push_back({{c.x, c.y}, tint, {0.5f, 0.5f}});
            for (engine::Vec2 p : frontend::RadialFanOutline(w, h, d.fillAmount))
                call.vertices.push_back(
                    {{c.x + p.x, c.y - p.y}, tint, {0.5f + p.x / w, 0.5f - p.y / h}});
            // Five outline points make six vertices and the triangles (0,1,2), (0,2,3), (0,3,4)
            // and (0,4,5).
            for (int i = 1; i + 1 < static_cast<int>(call.vertices.size()); ++i)
                call.indices.insert(call.indices.end(), {0, i, i + 1});
        } else if (d.rotation != 0) {
            call.kind = Call::Kind::CopyEx;
            // SDL turns clockwise for a positive angle, so the sign is flipped.
            call.angle = -d.rotation;
        } else {
            call.kind = Call::Kind::Copy;
            // The size comes from the pixmap, not from w and h, so the copy is one to one and
            // needs no scaling. A 41-pixel image centred on 100 starts at 79.5, rounded to 80.
            call.at = {static_cast<int>(std::lround(c.x - pixels.width / 2.0f)),
                       static_cast<int>(std::lround(c.y - pixels.height / 2.0f)), pixels.width,
                       pixels.height};
        }
        calls_.push_back(std::move(call));
    }

    void AddText(const DrawItem& d, const frontend::Letterbox& box) {
        float px = d.fontSize * box.pixelsPerUnit();
        if (!font_ || d.text.empty() || px < 3) return;
        float boxW = std::abs(d.size.x) * box.pixelsPerUnit();
        // Wrap width in whole pixels, at least 8: 300.7 gives 300 and 5.5 gives 8. With 0, for
        // items without a box width, SDL_ttf breaks only at newlines.
        int wrap = boxW > 1 ? std::max(8, static_cast<int>(boxW)) : 0;
        TTF_SetFontSize(font_, static_cast<int>(std::lround(px)));
        TTF_SetFontStyle(font_, d.bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(
            font_, d.text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap));
        if (!s) return;
        Pixmap pixels = frontend::SurfaceToPixmap(s);
        SDL_FreeSurface(s);
        // The text was rendered white, so multiplying by the item's colour gives that colour and
        // keeps the soft alpha edges.
        Bake(pixels, ToSdl(d.color));
        Call call;
        call.kind = Call::Kind::Copy;
        call.texture = Upload(pixels, true);
        engine::Vec2 c = box.ToScreen(d.center);
        call.at = {static_cast<int>(std::lround(c.x - pixels.width / 2.0f)),
                   static_cast<int>(std::lround(c.y - pixels.height / 2.0f)), pixels.width,
                   pixels.height};
        if (call.texture) calls_.push_back(std::move(call));
    }

    void AddLine(const DrawItem& d, const frontend::Letterbox& box) {
        if (d.points.size() < 2) return;
        Call call;
        call.kind = Call::Kind::Geometry;
        // Half the width in pixels, with lines at least one pixel thick: a width of 0.4 gives 0.5.
        float half = std::max(1.0f, d.startWidth * box.pixelsPerUnit()) / 2;
        for (size_t i = 0; i + 1 < d.points.size(); ++i) {
            engine::Vec2 a = box.ToScreen(d.points[i]), b = box.ToScreen(d.points[i + 1]);
            engine::Vec2 dir = b - a;
            // Two equal points have length 0; the floor avoids dividing by it, and the quad
            // collapses to nothing.
            float len = std::max(1e-3f, dir.Length());
            // The segment's perpendicular, half a width long. From (0, 0) to (10, 0) with half 2
            // it is (0, 2), so the corners are (0, 2), (0, -2), (10, 2) and (10, -2), and the two
            // triangles share the edge between the second and third.
            engine::Vec2 n{-dir.y / len * half, dir.x / len * half};
            int base = static_cast<int>(call.vertices.size());
            for (engine::Vec2 p : {a + n, a - n, b + n, b - n})
                call.vertices.push_back({{p.x, p.y}, ToSdl(d.color), {0, 0}});
            call.indices.insert(call.indices.end(),
                                {base, base + 1, base + 2, base + 1, base + 3, base + 2});
        }
        calls_.push_back(std::move(call));
    }

    SDL_Renderer* r_;
    SDL_Rect view_;
    TTF_Font* font_ = nullptr;
    std::vector<SDL_Texture*> textures_;
    std::vector<Call> calls_;
};

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Each iteration: one play-scene frame (engine step, draw list, renderer) and one anchor frame
// of the same items. `frame_ratio` is the whole frame against the anchor, `draw_ratio` the
// drawing alone (draw list and renderer, no engine step).
void BM_PlaySceneFrameVsBareSdl(benchmark::State& state) {
    bench_support::ScratchFolder folder("bare");
    GameSession s(bench_support::Headless(folder, game::GameMode::ClassicHard));
    if (!s.ok() || !bench_support::StartPlaying(s)) {
        state.SkipWithError("the play scene did not start");
        return;
    }
    for (int k = 0; k < 10; ++k) {  // textures at rest made
        s.engine().Step(1.0 / 30);
        s.Draw();
    }
    // The anchor is built after the warm-up from the draw list as it stands here, and keeps it
    // while the scene moves on. Being declared after s, it is destroyed first, while the session
    // still exists.
    BareSdlFrame bare(s.renderer().output(), s.renderer().pictures(), s.DrawItems(), s.box());
    using Clock = std::chrono::steady_clock;
    Clock::duration step{}, draw{}, anchor{};
    auto made = [&] { return s.renderer().sprites().created() + s.renderer().texts().created(); };
    uint64_t madeBefore = made();
    for (auto _ : state) {
        auto t0 = Clock::now();
        s.engine().Step(1.0 / 30);
        auto t1 = Clock::now();
        s.Draw();
        auto t2 = Clock::now();
        bare.Draw();
        auto t3 = Clock::now();
        step += t1 - t0;
        draw += t2 - t1;
        anchor += t3 - t2;
    }
    double n = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = Milliseconds(step + draw) / n;
    state.counters["anchor_ms"] = Milliseconds(anchor) / n;
    // Ratios use the summed times, so the iteration count cancels out. Sums of 10 ms for step, 30
    // for draw and 20 for anchor give 2.0 here and 1.5 for draw_ratio.
    state.counters["frame_ratio"] = Milliseconds(step + draw) / Milliseconds(anchor);
    state.counters["draw_ratio"] = Milliseconds(draw) / Milliseconds(anchor);
    state.counters["anchor_calls"] = static_cast<double>(bare.calls());
    state.counters["textures_made"] = static_cast<double>(made() - madeBefore);
}
BENCHMARK(BM_PlaySceneFrameVsBareSdl)->Unit(benchmark::kMillisecond);

}  // namespace
