/*
 * Drives the star bar: how points gained since the level began become a fill, how fast the bar
 * follows, and which fills light the stars. The tests set the controller's score, step the engine,
 * then read the bar's horizontal scale, the star colours and the counters. A full bar is the
 * number of tiles times the points per tile, so 20 parked tiles with `hard` at 10 need 200 points.
 */
#include <gtest/gtest.h>

#include "engine/core/facades.h"
#include "rules_fixture.h"

namespace rules_test {
namespace {

using StarsTest = RulesTest;

// Counts by the colour shown, which lets the tests compare it with the separate numberStar
// counter.
int LitStars(const PlayScene& s) {
    int lit = 0;
    for (Image* star : {s.star1, s.star2, s.star3})
        if (star->color == s.stars->colorEnable) ++lit;
    return lit;
}

TEST_F(StarsTest, BarStartsEmptyAndStaysNearZeroBeforePlay) {
    EXPECT_EQ(scene.starBar->transform().localScale().x, 0.0f);
    EXPECT_EQ(scene.star1->color, scene.stars->colorDisable);
    // A huge score must not move the bar while the level has not started.
    gm().Score = 100000;
    engine.Run(1.0, 0.1);
    EXPECT_LT(scene.stars->percent, 1e-4f);
    EXPECT_EQ(scene.stars->numberStar, 0);
    EXPECT_EQ(LitStars(scene), 0);
}

TEST_F(StarsTest, FillFractionsLightOneTwoAndThreeStars) {
    struct Case {
        int gained;  // over a full bar of 200 points
        int stars;
    };
    // The cases sit on both sides of each threshold: 60 of 200 is 0.30, 130 is 0.65 and 196 is
    // 0.98. At 400 the bar is overfull and still gives three stars.
    const Case cases[] = {{0, 0},   {59, 0},  {60, 1},  {129, 1},
                          {130, 2}, {195, 2}, {196, 3}, {400, 3}};
    for (Case c : cases) {
        SCOPED_TRACE(c.gained);
        // A fresh scene for each case, because a third star stops the bar for good.
        LoadPlay();
        ParkBoard(engine, 20, GameMode::ClassicEasy);
        scene.stars->hard = 10;
        // Only the gain counts: with 60 more the score is 95, but the fill is 60 / 200.
        gm().Score = 35;  // the running score the level started with
        StartPlaying();
        gm().Score += c.gained;
        engine.Step(0.1);  // speed 10 x 0.1 s: the bar reaches its target in one step
        EXPECT_EQ(scene.stars->numberStar, c.stars);
        EXPECT_EQ(LitStars(scene), c.stars);
        if (c.stars > 0) {
            EXPECT_EQ(scene.star1->transform().localScale(), (Vec3{2, 2, 2}));
        }
        EXPECT_EQ(scene.stars->is3Stars, c.stars == 3);
    }
}

// Each frame the bar closes the fraction speed x elapsed (scaled) time of its gap to the target.
TEST_F(StarsTest, BarMovesBySpeedTimesTheFramesElapsedTime) {
    struct Case {
        float speed;
        double dt;
        float timeScale;
        float afterOne, afterTwo;  // the target is a fill of 0.5
    };
    // First case: 10 x 0.04 closes 0.4 of the gap, giving 0.2 and then 0.2 + 0.4 x 0.3 = 0.32.
    // Half time scale halves the fraction: 0.1, then 0.18. In the last case the fraction would be
    // 2, and the bar stops at the target without overshooting.
    for (Case c : {Case{10, 0.04, 1, 0.2f, 0.32f}, Case{4, 0.1, 1, 0.2f, 0.32f},
                   Case{10, 0.04, 0.5f, 0.1f, 0.18f}, Case{10, 0.2, 1, 0.5f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.dt << " " << c.timeScale);
        LoadPlay();
        ParkBoard(engine, 20, GameMode::ClassicEasy);
        scene.stars->hard = 10;
        scene.stars->speed = c.speed;
        StartPlaying();
        gm().Score += 100;
        Time::SetTimeScale(c.timeScale);
        engine.Step(c.dt);
        EXPECT_NEAR(scene.stars->percent, c.afterOne, 1e-5);
        EXPECT_NEAR(scene.starBar->transform().localScale().x, c.afterOne, 1e-5);
        engine.Step(c.dt);
        EXPECT_NEAR(scene.stars->percent, c.afterTwo, 1e-5);
        // The time scale is global and would slow the next case.
        Time::SetTimeScale(1);
    }
}

TEST_F(StarsTest, FirstLinksOnlyFillAThird) {
    ParkBoard(engine, 84, GameMode::ClassicEasy);
    StartPlaying();
    // Two texts stand for the two tiles of a link. A full bar here is 1260 points, so a third is
    // 420, or 10 points a link.
    for (int link = 0; link < 42; ++link) {
        gm().ShowFloatingText(std::nullopt, {0, 0}, Color{});
        gm().ShowFloatingText(std::nullopt, {0, 0}, Color{});
        gm().Combo = 0;  // every link the first of its run
    }
    engine.Run(3.0, 0.1);
    EXPECT_NEAR(scene.stars->percent, 1.0f / 3, 1e-3);
    EXPECT_EQ(scene.stars->numberStar, 1);
}

TEST_F(StarsTest, ThirdStarPaysItsSwapsOnceAndStopsTheBar) {
    ParkBoard(engine, 10, GameMode::ClassicEasy);
    StartPlaying();
    gm().SwapLeft = 4;
    // Ten tiles at 15 points each make 150 exactly a full bar.
    gm().Score = 150;
    engine.Run(2.0, 0.1);
    EXPECT_TRUE(scene.stars->is3Stars);
    EXPECT_EQ(gm().SwapLeft, 5);
    const float bar = scene.starBar->transform().localScale().x;
    gm().Score = 1000;
    engine.Run(2.0, 0.1);
    EXPECT_EQ(gm().SwapLeft, 5);
    EXPECT_EQ(scene.starBar->transform().localScale().x, bar);
    EXPECT_EQ(scene.stars->numberStar, 3);
}

TEST_F(StarsTest, FullBarScoreIsTilesTimesPointsPerTile) {
    // Must exist before the level starts, since the total is read from the log: 84 x 15 = 1260.
    LogCapture log;
    ParkBoard(engine, 84, GameMode::ClassicEasy);
    StartPlaying();
    EXPECT_TRUE(log.Contains("1260"));
}

}  // namespace
}  // namespace rules_test
