#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace frontend {

// A face inside a font file (collections such as .ttc hold several).
struct FontFile {
    std::string path;
    int index = 0;
    std::string family;
};

// Every caption the game shows in Chinese uses these; a face that lacks them shows boxes.
inline constexpr std::string_view kChineseSample = "加载中关卡";

// What fontconfig knows about one face of a file.
bool FontSupportsLang(const FontFile& font, const char* lang);
bool FontCoversText(const FontFile& font, std::string_view utf8);

// fontconfig's best sans face for a language, if it really supports it (fontconfig returns its
// nearest face even when none does).
std::optional<FontFile> FindFontForLang(const char* lang);
// A face of exactly this family, if installed.
std::optional<FontFile> FindFontFamily(const char* family);

// The face for the game's texts: one covering the Chinese captions; otherwise DejaVu Sans (or
// whatever sans face there is), with a log line saying the captions will not show.
std::optional<FontFile> FindUiFont();
// The colour emoji face for the tile pictures, if installed.
std::optional<FontFile> FindColorEmojiFont();

}  // namespace frontend
