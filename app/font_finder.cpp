/*
 * Asks fontconfig which installed font files can draw the game's texts and emoji. A search builds
 * a pattern, lets Match find the nearest face and copies the answer into a FontFile. Because the
 * nearest face may be a poor one, the finders then check it, either by its family name or by
 * querying the font file itself for languages and characters. Both routes start the library
 * through EnsureInit, so callers need no set-up call.
 */
#include "app/font_finder.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/log.h"

namespace frontend {
namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

bool EnsureInit() {
    // The static runs the start-up once, on first use, and remembers a failure, so later calls do
    // not try again.
    static const bool ok = [] {
        if (FcInit() != FcTrue) return false;
        std::atexit(FcFini);  // fontconfig's caches go with the program
        return true;
    }();
    return ok;
}

// The face's own description, read from the file (not from what a match substituted).
PatternPtr QueryFace(const FontFile& font) {
    if (!EnsureInit()) return nullptr;
    int count = 0;
    FcPattern* p = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(font.path.c_str()), font.index,
                                   nullptr, &count);
    // A file that cannot be read gives a null pattern, which the callers report as no support.
    return PatternPtr(p);
}

std::vector<FcChar32> Codepoints(std::string_view utf8) {
    std::vector<FcChar32> out;
    const auto* s = reinterpret_cast<const FcChar8*>(utf8.data());
    int len = static_cast<int>(utf8.size());
    while (len > 0) {
        FcChar32 c = 0;
        int n = FcUtf8ToUcs4(s, &c, len);
        // Malformed or cut-off UTF-8 ends the decoding here; the codepoints before it are kept.
        if (n <= 0) break;
        out.push_back(c);
        s += n;
        len -= n;
    }
    return out;
}

std::optional<FontFile> FromPattern(FcPattern* p) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    FontFile f;
    // The strings belong to the pattern, so they are copied before Match destroys it.
    f.path = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch) f.index = index;
    FcChar8* family = nullptr;
    if (FcPatternGetString(p, FC_FAMILY, 0, &family) == FcResultMatch && family)
        f.family = reinterpret_cast<const char*>(family);
    return f;
}

// fontconfig's best match for a pattern built by `setup`.
std::optional<FontFile> Match(void (*setup)(FcPattern*, const char*), const char* arg) {
    if (!EnsureInit()) return std::nullopt;
    PatternPtr pat(FcPatternCreate());
    // setup is a plain function pointer, so the lambdas passed in cannot capture; arg carries the
    // one value they need.
    setup(pat.get(), arg);
    // fontconfig needs both substitutions applied before FcFontMatch, or aliases and default
    // values would be absent from the match.
    FcConfigSubstitute(nullptr, pat.get(), FcMatchPattern);
    FcDefaultSubstitute(pat.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pat.get(), &result));
    if (!match || result != FcResultMatch) return std::nullopt;
    return FromPattern(match.get());
}

}  // namespace

bool FontSupportsLang(const FontFile& font, const char* lang) {
    PatternPtr face = QueryFace(font);
    if (!face) return false;
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(face.get(), FC_LANG, 0, &langs) != FcResultMatch || !langs)
        return false;
    // langs belongs to the face's pattern and is not freed here. Only an exact match counts: the
    // same language for another territory is refused.
    return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(lang)) == FcLangEqual;
}

bool FontCoversText(const FontFile& font, std::string_view utf8) {
    PatternPtr face = QueryFace(font);
    if (!face) return false;
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(face.get(), FC_CHARSET, 0, &chars) != FcResultMatch || !chars)
        return false;
    for (FcChar32 c : Codepoints(utf8))
        if (!FcCharSetHasChar(chars, c)) return false;
    return true;
}

std::optional<FontFile> FindFontForLang(const char* lang) {
    auto found = Match(
        [](FcPattern* p, const char* l) {
            FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
            FcLangSet* ls = FcLangSetCreate();
            FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>(l));
            // The pattern stores its own copy of the set, so ls is destroyed right after.
            FcPatternAddLangSet(p, FC_LANG, ls);
            FcLangSetDestroy(ls);
        },
        lang);
    if (!found) return std::nullopt;
    // Either proof is enough: the face declares the language, or it has every character of the
    // sample.
    if (!FontSupportsLang(*found, lang) && !FontCoversText(*found, kChineseSample))
        return std::nullopt;
    return found;
}

std::optional<FontFile> FindFontFamily(const char* family) {
    auto found = Match(
        [](FcPattern* p, const char* f) {
            FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(f));
        },
        family);
    // When the family is not installed fontconfig offers another one, so the name is compared
    // exactly, including case.
    if (!found || found->family != family) return std::nullopt;
    return found;
}

std::optional<FontFile> FindUiFont() {
    if (auto f = FindFontForLang("zh-cn")) {
        engine::Log::Info("pairlane: text font " + f->family + " (" + f->path + ")");
        return f;
    }
    // The named family is tried first because it must match exactly; the generic request after it
    // accepts whatever face fontconfig returns.
    std::optional<FontFile> fallback = FindFontFamily("DejaVu Sans");
    if (!fallback)
        fallback = Match(
            [](FcPattern* p, const char* f) {
                FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(f));
            },
            "sans-serif");
    if (!fallback) {
        engine::Log::Error("pairlane: no font found through fontconfig; texts will not be drawn");
        return std::nullopt;
    }
    engine::Log::Error(
        "pairlane: no installed font covers Chinese (install fonts-wqy-microhei); "
        "using " +
        fallback->family + ", so Chinese captions show as boxes");
    return fallback;
}

std::optional<FontFile> FindColorEmojiFont() {
    return FindFontFamily("Noto Color Emoji");
}

}  // namespace frontend
