/*
 * Keeps uploaded textures under integer keys: SourceId turns a string into the number a key is
 * built from, Find looks the key up, and Add uploads the pixels after a miss. bytes_ follows the
 * pixel size of the stored entries, so code that adds, replaces or removes one must adjust it too.
 * A pointer from Find or Add is good only until its entry is erased, which a later Add may do.
 */
#include "app/texture_cache.h"

#include <SDL2/SDL.h>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/log.h"

namespace frontend {
namespace {

size_t BytesOf(const TextureCache::Entry& e) {
    // Four bytes a pixel: 512 x 256 counts as 524288 against the budget.
    return static_cast<size_t>(e.width) * static_cast<size_t>(e.height) * 4;
}

}  // namespace

SDL_Texture* MakeTexture(SDL_Renderer* renderer, const Pixmap& pixels) {
    if (pixels.empty()) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       pixels.width, pixels.height);
    if (!t) {
        engine::Log::Error(std::string("pairlane: cannot make a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, pixels.pixels.data(), pixels.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

void TrimHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void ReturnLargeBlocksAtOnce() {
#if defined(__GLIBC__)
    constexpr int kLargeBlock = 128 * 1024;  // glibc's own starting threshold, kept fixed
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
#endif
}

TextureCache::~TextureCache() {
    Clear();
}

uint64_t TextureCache::SourceId(std::string_view source, uint64_t frame) {
    auto it = sources_.find(source);
    if (it == sources_.end())
        it = sources_.emplace(std::string(source), Source{nextSource_++}).first;
    it->second.lastUsed = frame;
    return it->second.id;
}

const TextureCache::Entry* TextureCache::Find(const TextureKey& key, uint64_t frame) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    it->second.lastUsed = frame;
    return &it->second;
}

const TextureCache::Entry* TextureCache::Add(const TextureKey& key, const Pixmap& pixels,
                                             uint64_t frame) {
    // Made before the map is touched, so a failed upload leaves an existing entry as it was.
    SDL_Texture* t = MakeTexture(renderer_, pixels);
    if (!t) return nullptr;
    auto [it, fresh] = entries_.try_emplace(key);
    if (!fresh && it->second.texture) {
        SDL_DestroyTexture(it->second.texture);
        // Must run before the entry is overwritten below, while it still holds the old size.
        bytes_ -= BytesOf(it->second);
    }
    bool opaque = std::all_of(pixels.pixels.begin(), pixels.pixels.end(),
                              [](uint32_t px) { return (px >> 24) == 0xFF; });
    it->second = {t, pixels.width, pixels.height, frame, opaque};
    bytes_ += BytesOf(it->second);
    ++created_;
    // Over the budget: the least recently drawn go (never the one just made).
    while (bytes_ > budget_ && entries_.size() > 1) {
        // With two or more entries there is one besides `it`, so Erase gets a valid iterator. A
        // single texture above the budget stays.
        auto oldest = entries_.end();
        for (auto e = entries_.begin(); e != entries_.end(); ++e)
            if (e != it &&
                (oldest == entries_.end() || e->second.lastUsed < oldest->second.lastUsed))
                oldest = e;
        Erase(oldest);
    }
    return &it->second;
}

TextureCache::Entries::iterator TextureCache::Erase(Entries::iterator it) {
    SDL_DestroyTexture(it->second.texture);
    bytes_ -= BytesOf(it->second);
    ++evicted_;
    return entries_.erase(it);
}

void TextureCache::DropUnusedSince(uint64_t frame) {
    // Erase returns the following iterator, so the loop does not advance one that is already
    // invalid.
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->second.lastUsed < frame ? Erase(it) : std::next(it);
    std::erase_if(sources_, [&](const auto& kv) { return kv.second.lastUsed < frame; });
}

void TextureCache::Clear() {
    for (auto& [key, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    entries_.clear();
    // nextSource_ runs on, so numbers given out before the clear do not come back for other
    // strings.
    sources_.clear();
    bytes_ = 0;
}

}  // namespace frontend
