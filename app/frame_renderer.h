#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/font_finder.h"
#include "app/letterbox.h"
#include "app/texture_cache.h"
#include "app/tile_pictures.h"
#include "engine/render/draw_list.h"

struct SDL_Renderer;
struct SDL_Color;
typedef struct _TTF_Font TTF_Font;

namespace frontend {

// The outline of a radial fill of a w x h rectangle (pixels), from the top clockwise over
// `fill` (0 to 1) of the turn: points from the centre, y up, the rectangle's corners included.
std::vector<engine::Vec2> RadialFanOutline(float w, float h, float fill);

// Draws the engine's per-frame draw list with an SDL renderer: pictures (tint, rotation, radial
// fill), texts and lines, letterboxed into the output. Everything rasterised is cached: sprites
// by name and size step, texts by content, size step, weight, alignment and wrap width (drawn
// white and tinted at draw time, so a fading or recoloured text is not rendered again).
// Needs TTF_Init.
class FrameRenderer {
public:
    // Frames an unused texture is kept for.
    static constexpr uint64_t kEvictAfterFrames = 600;
    // Bytes of pixels each cache may hold (64 MiB together).
    static constexpr size_t kSpriteBudget = size_t{48} << 20;
    static constexpr size_t kTextBudget = size_t{16} << 20;

    FrameRenderer(SDL_Renderer* renderer, const std::optional<FontFile>& uiFont,
                  std::unique_ptr<TilePictures> pictures);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // Clears the output and draws the items in order. Call SDL_RenderPresent afterwards.
    void Draw(const std::vector<engine::DrawItem>& items, const Letterbox& box);
    // A new scene has been loaded: the next Draw keeps only the textures it draws, and hands
    // the freed memory back to the system.
    void SceneChanged() { sceneChanged_ = true; }

    SDL_Renderer* output() const { return renderer_; }
    const TextureCache& sprites() const { return sprites_; }
    const TextureCache& texts() const { return texts_; }
    uint64_t frame() const { return frame_; }
    bool hasFont() const { return font_ != nullptr; }
    TilePictures& pictures() { return *pictures_; }

    // The texture size a drawn size is rounded up to, so that animated sizes share textures.
    static int SizeStep(float pixels);

private:
    void DrawImage(const engine::DrawItem& d, const Letterbox& box);
    void DrawText(const engine::DrawItem& d, const Letterbox& box);
    void DrawLine(const engine::DrawItem& d, const Letterbox& box);
    struct Texture {
        const TextureCache::Entry* entry = nullptr;
        bool exact = false;   // exactly the drawn size (else a size step, scaled when drawn)
        bool tinted = false;  // the tint is painted in (else it is applied when drawn)
    };
    // The texture for a sprite drawn at w x h pixels in `tint`.
    Texture SpriteTexture(const std::string& name, float w, float h, float unit, SDL_Color tint);
    // Exact sizes (and tints) asked for: one asked for on kRestFrames frames in a row is at rest
    // and gets a texture of its own, copied without scaling; moving ones share size steps.
    static constexpr int kRestFrames = 3;
    struct Seen {
        uint64_t frame = 0;
        int frames = 0;  // consecutive frames up to `frame`
    };
    using SeenSizes = std::unordered_map<TextureKey, Seen, TextureKeyHash>;
    // True when `key` has been asked for on the last kRestFrames frames; marks it as asked for.
    bool AtRest(SeenSizes& sizes, const TextureKey& key);
    // The texture for a text drawn at `px` pixels in a box `boxW` wide; `scale` is what it is to
    // be scaled by.
    Texture TextTexture(const engine::DrawItem& d, float px, float boxW, SDL_Color tint,
                        float* scale);
    const TextureCache::Entry* RenderText(const engine::DrawItem& d, int pixelSize, int wrap,
                                          const TextureKey& key, const SDL_Color* bake);

    SDL_Renderer* renderer_;
    TTF_Font* font_ = nullptr;
    std::unique_ptr<TilePictures> pictures_;
    TextureCache sprites_;
    TextureCache texts_;
    uint64_t frame_ = 0;
    // The software renderer tints by a slow path: what rests in one tint has it painted in.
    bool bakeTints_ = false;
    SeenSizes spriteSizesSeen_, textSizesSeen_;
    bool sceneChanged_ = false;
};

// The renderer's output as pixels (screenshots and tests).
Pixmap ReadOutput(SDL_Renderer* renderer);
bool SavePng(const Pixmap& pixels, const std::string& path, std::string* error);

}  // namespace frontend
