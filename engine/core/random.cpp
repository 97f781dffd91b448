/*
 * Expands one seed into four state words and derives integers and floats from the 64-bit draws.
 * The static calls forward to the current engine's source, so they share its sequence, and an
 * added or dropped draw shifts all later results.
 */
#include "engine/core/random.h"

#include "engine/core/engine.h"

namespace engine {
namespace {

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

void RandomSource::InitState(uint64_t seed) {
    seed_ = seed;
    uint64_t x = seed;
    // SplitMix advances x on each call, so the words differ and cannot all be zero, a state the
    // generator would never leave.
    for (auto& v : s_)
        v = SplitMix(x);
}

uint64_t RandomSource::NextU64() {
    uint64_t* s = s_;
    uint64_t result = Rotl(s[1] * 5, 7) * 9;
    uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

int RandomSource::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first, since the span from INT_MIN to INT_MAX overflows an int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection sampling keeps the draw exactly uniform.
    uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    uint64_t r;
    do {
        r = NextU64();
    } while (r >= limit);
    // Range(-2, 3) has span 5, so r = 13 leaves 3 and gives 1.
    return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

float RandomSource::Value() {
    // The top 24 bits fit a float exactly, so the largest result is 1 - 2^-24, never 1.
    return static_cast<float>(NextU64() >> 40) * (1.0f / 16777216.0f);
}

void Random::InitState(uint64_t seed) {
    Engine::Current().random().InitState(seed);
}
uint64_t Random::Seed() {
    return Engine::Current().random().Seed();
}
int Random::Range(int minInclusive, int maxExclusive) {
    return Engine::Current().random().Range(minInclusive, maxExclusive);
}
float Random::Value() {
    return Engine::Current().random().Value();
}
uint64_t Random::NextU64() {
    return Engine::Current().random().NextU64();
}

}  // namespace engine
