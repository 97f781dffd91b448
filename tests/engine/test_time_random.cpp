/*
 * Pins down how a raw frame time becomes game time and how a seeded random source draws. The time
 * test steps one engine and carries its state from block to block, reading it both directly and
 * through the static Time calls, so its steps can't be reordered. The random tests use fixed
 * seeds, which keeps the statistical check repeatable.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/facades.h"
#include "engine/core/random.h"

using namespace engine;

namespace {

TEST(Time, FrameTimeIsCappedThenScaled) {
    Engine eng;
    eng.Step(0.1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    eng.Step(5.0);  // a stalled window
    EXPECT_FLOAT_EQ(eng.deltaTime(), eng.maximumDeltaTime);
    EXPECT_FLOAT_EQ(eng.unscaledDeltaTime(), 5.0f);
    EXPECT_NEAR(eng.time(), 0.1 + eng.maximumDeltaTime, 1e-6);

    Time::SetTimeScale(0.5f);
    eng.Step(0.1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    eng.Step(5.0);
    // Scaling first would turn 5 into 2.5 and then cap that, giving twice this value for a cap
    // below 2.5.
    EXPECT_FLOAT_EQ(eng.deltaTime(), eng.maximumDeltaTime * 0.5f);

    double before = eng.time();
    Time::SetTimeScale(0);
    eng.Run(1, 0.1);
    EXPECT_EQ(eng.time(), before);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0);
    EXPECT_GT(eng.unscaledTime(), 6.0);
    Time::SetTimeScale(-2);
    EXPECT_EQ(Time::timeScale(), 0);

    Application::SetTargetFrameRate(60);
    EXPECT_EQ(Application::targetFrameRate(), 60);
    EXPECT_EQ(Screen::width(), 1920);
}

TEST(Random, SameSeedSameSequence) {
    RandomSource rng;
    // Reseeding must wipe what earlier draws left behind, since one generator serves all three
    // calls.
    auto draw = [&](uint64_t seed) {
        rng.InitState(seed);
        std::vector<int> v;
        for (int i = 0; i < 200; ++i)
            v.push_back(rng.Range(0, 1000));
        return v;
    };
    auto a = draw(12345);
    EXPECT_EQ(draw(12345), a);
    EXPECT_NE(draw(12346), a);
    EXPECT_EQ(rng.Seed(), 12346u);
}

TEST(Random, RangeIsHalfOpenAndRoughlyUniform) {
    RandomSource rng(99);
    constexpr int kBins = 7, kDraws = 70000;
    std::vector<int> counts(kBins);
    for (int i = 0; i < kDraws; ++i) {
        int v = rng.Range(-3, -3 + kBins);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, -3 + kBins);
        ++counts[static_cast<size_t>(v + 3)];
    }
    // Chi-square with 6 degrees of freedom: 22.5 is beyond the 99.9th percentile.
    double expected = static_cast<double>(kDraws) / kBins, chi2 = 0;
    for (int c : counts)
        chi2 += (c - expected) * (c - expected) / expected;
    EXPECT_LT(chi2, 22.5);

    EXPECT_EQ(rng.Range(5, 5), 5);  // empty range
    EXPECT_EQ(rng.Range(5, 6), 5);
    for (int i = 0; i < 1000; ++i) {
        // The span here is 2^32 - 1, too large for an int, so the width can't be computed in int
        // arithmetic.
        int v = rng.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        float f = rng.Value();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
}

}  // namespace
