/*
 * Turns picture numbers 0 to 39 into square pixmaps, from a colour emoji font when one works and
 * from painted fallbacks otherwise. The constructor opens the font and renders picture 0 to see
 * whether it comes out in colour; if not, it drops the font, and a null font_ sends each later
 * Render to the fallback. Original renders a glyph when it is first asked for and keeps the
 * result, misses included, in originals_, from which Render scales a centred copy.
 */
#include "app/tile_pictures.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdlib>

#include "app/sprite_painter.h"
#include "app/surface_pixmap.h"
#include "engine/core/log.h"

namespace frontend {
namespace {

// Twenty-four animals and sixteen fruits, all single code points that the font draws in colour.
constexpr const char* kEmoji[TilePictures::kCount] = {
    "\U0001F436", "\U0001F431", "\U0001F42D", "\U0001F984", "\U0001F430", "\U0001F98A",
    "\U0001F43B", "\U0001F43C", "\U0001F428", "\U0001F42F", "\U0001F981", "\U0001F42E",
    "\U0001F437", "\U0001F438", "\U0001F435", "\U0001F414", "\U0001F427", "\U0001F424",
    "\U0001F989", "\U0001F419", "\U0001F422", "\U0001F98B", "\U0001F41E", "\U0001F433",
    "\U0001F34E", "\U0001F350", "\U0001F34A", "\U0001F34B", "\U0001F34C", "\U0001F349",
    "\U0001F347", "\U0001F353", "\U0001F352", "\U0001F351", "\U0001F34D", "\U0001F95D",
    "\U0001F965", "\U0001F951", "\U0001F96D", "\U0001FAD0",
};

// A rendered glyph, or none; the surface is freed.
std::optional<Pixmap> TakeGlyph(SDL_Surface* s) {
    if (!s) return std::nullopt;
    Pixmap p = SurfaceToPixmap(s);
    // The pixmap is made before the surface goes, and an empty one still reaches this free.
    SDL_FreeSurface(s);
    if (p.empty()) return std::nullopt;
    return p;
}

// A face drawn only in one colour renders emoji as white silhouettes: useless as pictures.
bool HasColour(const Pixmap& p) {
    for (uint32_t px : p.pixels) {
        if ((px >> 24) < 128) continue;
        int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
        // Two neighbouring channels must differ by more than 40: (200, 150, 150) counts as colour,
        // while (230, 200, 170) does not, with gaps of only 30.
        if (std::abs(r - g) > 40 || std::abs(g - b) > 40) return true;
    }
    return false;
}

}  // namespace

TilePictures::TilePictures(const std::optional<FontFile>& emojiFont) {
    if (!emojiFont) {
        engine::Log::Error(
            "pairlane: no colour emoji font found (install fonts-noto-color-emoji); "
            "tiles show drawn shapes instead");
        return;
    }
    font_ = TTF_OpenFontIndex(emojiFont->path.c_str(), kEmojiPointSize, emojiFont->index);
    if (!font_) {
        engine::Log::Error("pairlane: cannot open the emoji font " + emojiFont->path + " (" +
                           TTF_GetError() + "); tiles show drawn shapes instead");
        return;
    }
    const Pixmap* probe = Original(0);
    if (!probe || !HasColour(*probe)) {
        engine::Log::Error("pairlane: the emoji font " + emojiFont->path +
                           " does not render in colour here; tiles show drawn shapes instead");
        TTF_CloseFont(font_);
        font_ = nullptr;
        // The probe glyph is cached by now and probe points into this map, so it must not be read
        // after this.
        originals_.clear();
    }
}

TilePictures::~TilePictures() {
    if (font_) TTF_CloseFont(font_);
}

const char* TilePictures::Emoji(int n) {
    // C++ keeps the sign in %, hence the second step: -1 gives 39 and 43 gives 3.
    return kEmoji[((n % kCount) + kCount) % kCount];
}

const Pixmap* TilePictures::Original(int n) {
    if (!font_ || n < 0 || n >= kCount) return nullptr;
    auto it = originals_.find(n);
    if (it == originals_.end()) {
        std::optional<Pixmap> glyph;
        Uint32 cp = 0;
        const auto* s = reinterpret_cast<const unsigned char*>(kEmoji[n]);
        // Decodes four UTF-8 bytes, which fits because the table's entries lie above U+FFFF: F0 9F
        // 90 B6 gives 0x1F436.
        cp = ((s[0] & 0x07u) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6) |
             (s[3] & 0x3Fu);
        if (TTF_GlyphIsProvided32(font_, cp)) {
            glyph =
                TakeGlyph(TTF_RenderUTF8_Blended(font_, kEmoji[n], SDL_Color{255, 255, 255, 255}));
        }
        if (!glyph)
            engine::Log::Error(std::string("pairlane: the emoji font has no picture ") +
                               std::to_string(n) + "; a drawn one stands in");
        // A miss is stored too, so it is tried and logged once until the map is cleared.
        it = originals_.emplace(n, std::move(glyph)).first;
    }
    return it->second ? &*it->second : nullptr;
}

Pixmap TilePictures::Render(int n, int size) {
    size = std::max(1, size);
    const Pixmap* glyph = Original(n);
    if (!glyph) return PaintFallbackPicture(n, size);
    int w = 0, h = 0;
    FitInside(glyph->width, glyph->height, size, size, &w, &h);
    Pixmap scaled = ScaleForDisplay(*glyph, w, h);
    Pixmap out(size, size);
    // A 100 x 80 image in a square of 100 gets ox 0 and oy 10; w or h above size would make an
    // offset negative.
    int ox = (size - w) / 2, oy = (size - h) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.pixels[static_cast<size_t>(y + oy) * size + x + ox] = scaled.At(x, y);
    return out;
}

}  // namespace frontend
