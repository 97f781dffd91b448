#pragma once

#include <cstdint>

namespace engine {

// The one random source of the program. Every draw of the game goes through here, so a run is
// replayed exactly from its seed. The generator and the range reduction are our own, so the
// sequence is the same with every standard library.
class Random {
public:
    static void InitState(uint64_t seed);
    static uint64_t Seed();
    // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is
    // empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [0, 1).
    static float Value();
    static uint64_t NextU64();
};

}  // namespace engine
