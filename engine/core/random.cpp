#include "engine/core/random.h"

namespace engine {
namespace {

// xoshiro256** seeded through splitmix64.
struct State {
    uint64_t seed = 0x5eed;
    uint64_t s[4] = {};
};

State& St() {
    static State st = [] {
        State x;
        return x;
    }();
    return st;
}

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

bool& Seeded() {
    static bool seeded = false;
    return seeded;
}

void EnsureSeeded() {
    if (!Seeded()) Random::InitState(St().seed);
}

}  // namespace

void Random::InitState(uint64_t seed) {
    auto& st = St();
    st.seed = seed;
    uint64_t x = seed;
    for (auto& v : st.s)
        v = SplitMix(x);
    Seeded() = true;
}

uint64_t Random::Seed() {
    return St().seed;
}

uint64_t Random::NextU64() {
    EnsureSeeded();
    auto& s = St().s;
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

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection sampling keeps the draw exactly uniform.
    uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    uint64_t r;
    do {
        r = NextU64();
    } while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

float Random::Value() {
    return static_cast<float>(NextU64() >> 40) * (1.0f / 16777216.0f);
}

}  // namespace engine
