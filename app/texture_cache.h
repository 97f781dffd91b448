#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/pixmap.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace frontend {

// What a texture shows, as plain integers: the interned source (a sprite name or a text, see
// TextureCache::SourceId) and what else sets its pixels. Looked up every frame, so nothing in it
// is built from strings.
struct TextureKey {
    uint64_t source = 0;
    uint32_t size = 0;     // width << 16 | height, or a font size
    uint32_t variant = 0;  // scale, wrap width, weight, alignment, exact or stepped size
    uint32_t tint = 0;     // the tint painted in, as RGBA, when `tinted`
    bool tinted = false;
    bool operator==(const TextureKey&) const = default;
};

struct TextureKeyHash {
    size_t operator()(const TextureKey& k) const noexcept {
        uint64_t h = k.source * 0x9E3779B97F4A7C15ull;
        h ^= (static_cast<uint64_t>(k.size) << 32 | k.variant) + 0xBF58476D1CE4E5B9ull + (h << 6);
        h ^= (static_cast<uint64_t>(k.tint) << 1 | (k.tinted ? 1 : 0)) * 0x94D049BB133111EBull;
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

// Textures made once and kept by key, each stamped with the frame that last drew it. The cache
// holds at most `budget` bytes of pixels, letting the least recently drawn go first; entries no
// frame has drawn for a while are let go as well.
class TextureCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
        bool opaque = false;  // every pixel fully covered: may be copied without blending
    };

    static constexpr size_t kDefaultBudget = size_t{64} << 20;

    explicit TextureCache(SDL_Renderer* renderer, size_t budget = kDefaultBudget)
        : renderer_(renderer), budget_(budget) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // A number for a sprite name or a text, the same for equal strings as long as it is asked
    // for; stamped as used in `frame`. Numbers are never reused, so a key made with a number
    // that has been let go can only miss.
    uint64_t SourceId(std::string_view source, uint64_t frame);

    // The entry under `key`, stamped as used in `frame`; nullptr when absent.
    const Entry* Find(const TextureKey& key, uint64_t frame);
    // Uploads a pixmap under `key` (replacing any entry), then lets the least recently used
    // others go until the cache is within its budget. nullptr if the texture cannot be made.
    const Entry* Add(const TextureKey& key, const Pixmap& pixels, uint64_t frame);
    // Drops entries (and source numbers) last used more than `maxAge` frames before `frame`.
    void EvictOlderThan(uint64_t frame, uint64_t maxAge) {
        if (frame > maxAge) DropUnusedSince(frame - maxAge);
    }
    // Drops entries (and source numbers) not used in `frame` or later.
    void DropUnusedSince(uint64_t frame);
    void Clear();

    size_t size() const { return entries_.size(); }
    size_t sources() const { return sources_.size(); }
    uint64_t created() const { return created_; }
    uint64_t evicted() const { return evicted_; }
    size_t bytes() const { return bytes_; }
    size_t budget() const { return budget_; }

private:
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    struct Source {
        uint64_t id = 0;
        uint64_t lastUsed = 0;
    };
    using Entries = std::unordered_map<TextureKey, Entry, TextureKeyHash>;
    Entries::iterator Erase(Entries::iterator it);

    SDL_Renderer* renderer_;
    size_t budget_;
    Entries entries_;
    std::unordered_map<std::string, Source, StringHash, std::equal_to<>> sources_;
    uint64_t nextSource_ = 1;
    uint64_t created_ = 0, evicted_ = 0;
    size_t bytes_ = 0;
};

// A texture from pixels (ARGB8888, blended, linear filtering). nullptr on failure.
SDL_Texture* MakeTexture(SDL_Renderer* renderer, const Pixmap& pixels);

// Hands memory the allocator keeps free back to the system, where the C library can (glibc).
void TrimHeap();
// Large blocks (pixel buffers, painting canvases: big and short-lived) go straight to and from
// the system, so that painting a picture does not leave its size behind in the heap. glibc
// otherwise raises that threshold each time such a block is freed.
void ReturnLargeBlocksAtOnce();

}  // namespace frontend
