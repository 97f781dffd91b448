#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "app/pixmap.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace frontend {

// Textures made once and kept by key (what they show and at which size), each stamped with
// the frame that last drew it; entries no frame has drawn for a while are let go.
class TextureCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
        bool opaque = false;  // every pixel fully covered: may be copied without blending
    };

    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The entry under `key`, stamped as used in `frame`; nullptr when absent.
    const Entry* Find(const std::string& key, uint64_t frame);
    // Uploads a pixmap under `key` (replacing any entry). nullptr if the texture cannot be made.
    const Entry* Add(const std::string& key, const Pixmap& pixels, uint64_t frame);
    // Drops entries last used more than `maxAge` frames before `frame`.
    void EvictOlderThan(uint64_t frame, uint64_t maxAge);
    void Clear();

    size_t size() const { return entries_.size(); }
    uint64_t created() const { return created_; }
    uint64_t evicted() const { return evicted_; }
    size_t bytes() const { return bytes_; }

private:
    SDL_Renderer* renderer_;
    std::unordered_map<std::string, Entry> entries_;
    uint64_t created_ = 0, evicted_ = 0;
    size_t bytes_ = 0;
};

// A texture from pixels (ARGB8888, blended, linear filtering). nullptr on failure.
SDL_Texture* MakeTexture(SDL_Renderer* renderer, const Pixmap& pixels);

}  // namespace frontend
