#pragma once

#include <map>
#include <optional>

#include "app/font_finder.h"
#include "app/pixmap.h"

typedef struct _TTF_Font TTF_Font;

namespace frontend {

// The tile pictures: animals and fruit from the colour emoji font, or drawn stand-ins that
// differ in shape when that font is missing. Needs TTF_Init.
class TilePictures {
public:
    static constexpr int kCount = 40;
    // The size the colour emoji face is made at (its one bitmap strike).
    static constexpr int kEmojiPointSize = 109;

    // nullopt: drawn pictures (with a log line saying why).
    explicit TilePictures(const std::optional<FontFile>& emojiFont);
    ~TilePictures();
    TilePictures(const TilePictures&) = delete;
    TilePictures& operator=(const TilePictures&) = delete;

    bool colorEmoji() const { return font_ != nullptr; }
    // Picture n fitted into a size x size square, centred, aspect kept.
    Pixmap Render(int n, int size);
    // Lets go of the glyphs decoded so far (the textures made from them are what is kept).
    void ForgetGlyphs() { originals_.clear(); }
    // The emoji of picture n (UTF-8).
    static const char* Emoji(int n);

private:
    const Pixmap* Original(int n);
    TTF_Font* font_ = nullptr;
    std::map<int, std::optional<Pixmap>> originals_;  // glyphs at their native size
};

}  // namespace frontend
