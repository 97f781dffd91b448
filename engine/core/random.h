#pragma once

#include <cstdint>

namespace engine {

// The one random source of an engine. Every draw of the game goes through it, so a run is
// replayed exactly from its seed. The generator and the range reduction are our own, so the
// sequence is the same with every standard library.
class RandomSource {
public:
    static constexpr uint64_t kDefaultSeed = 0x5eed;
    explicit RandomSource(uint64_t seed = kDefaultSeed) { InitState(seed); }

    void InitState(uint64_t seed);
    uint64_t Seed() const { return seed_; }
    // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is
    // empty.
    int Range(int minInclusive, int maxExclusive);
    // Uniform float in [0, 1).
    float Value();
    uint64_t NextU64();

private:
    uint64_t seed_ = kDefaultSeed;
    uint64_t s_[4] = {};  // xoshiro256** state
};

// Static view of the current engine's random source, as the scene framework spells it.
struct Random {
    static void InitState(uint64_t seed);
    static uint64_t Seed();
    static int Range(int minInclusive, int maxExclusive);
    static float Value();
    static uint64_t NextU64();
};

}  // namespace engine
