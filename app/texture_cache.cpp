#include "app/texture_cache.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/log.h"

namespace frontend {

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

TextureCache::~TextureCache() {
    Clear();
}

const TextureCache::Entry* TextureCache::Find(const std::string& key, uint64_t frame) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    it->second.lastUsed = frame;
    return &it->second;
}

const TextureCache::Entry* TextureCache::Add(const std::string& key, const Pixmap& pixels,
                                             uint64_t frame) {
    SDL_Texture* t = MakeTexture(renderer_, pixels);
    if (!t) return nullptr;
    auto [it, fresh] = entries_.try_emplace(key);
    if (!fresh && it->second.texture) {
        SDL_DestroyTexture(it->second.texture);
        bytes_ -= static_cast<size_t>(it->second.width) * it->second.height * 4;
    }
    bool opaque = std::all_of(pixels.pixels.begin(), pixels.pixels.end(),
                              [](uint32_t px) { return (px >> 24) == 0xFF; });
    it->second = {t, pixels.width, pixels.height, frame, opaque};
    bytes_ += static_cast<size_t>(pixels.width) * pixels.height * 4;
    ++created_;
    return &it->second;
}

void TextureCache::EvictOlderThan(uint64_t frame, uint64_t maxAge) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame > it->second.lastUsed + maxAge) {
            SDL_DestroyTexture(it->second.texture);
            bytes_ -= static_cast<size_t>(it->second.width) * it->second.height * 4;
            ++evicted_;
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::Clear() {
    for (auto& [key, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    entries_.clear();
    bytes_ = 0;
}

}  // namespace frontend
