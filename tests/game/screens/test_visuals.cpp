/*
 * Exercises small visual components one at a time: each test builds an object, steps the engine
 * with a chosen frame time and compares text, scale, rotation or survival with worked-out values.
 * Objects that a component may destroy are watched through Ref, which turns false once its target
 * is gone. The pure helpers for formatting and scaling are also called directly, without a scene.
 */
#include <string>
#include <vector>

#include "game/visuals/audo_rotate.h"
#include "game/visuals/auto_destroy.h"
#include "game/visuals/auto_ui_size.h"
#include "game/visuals/bg.h"
#include "game/visuals/fps_display.h"
#include "game/visuals/sprite_scale_animation.h"
#include "screens_fixture.h"

namespace screens_test {
namespace {

using VisualsTest = ScreensTest;

TEST_F(VisualsTest, FpsDisplayStartsAtATenthAndConvergesToTheFrameTime) {
    Text* text = nullptr;
    engine.Build([&] {
        GameObject& obj = engine.CreateObject("FPS");
        text = &obj.AddComponent<Text>();
        obj.AddComponent<FPSDisplay>();
    });
    engine.Step(1.0 / 60.0);
    // A tenth of the 16.67 ms frame is 1.67 ms, shown as 1.7, and 1 / 0.00167 s gives the 600. The
    // smoothed value needs many frames before it reaches the true one.
    EXPECT_EQ(text->text, "1.7 ms (600 fps)");
    engine.Run(10.0, 1.0 / 60.0);
    EXPECT_EQ(text->text, "16.7 ms (60 fps)");
    // A paused game still shows its real frame rate.
    engine.SetTimeScale(0);
    // Only unscaled time still advances at time scale 0, so reaching 33.3 ms shows that the
    // display uses it.
    engine.Run(10.0, 1.0 / 30.0);
    EXPECT_EQ(text->text, "33.3 ms (30 fps)");
}

TEST_F(VisualsTest, FpsFormatRoundsTheRateToAWholeNumber) {
    // 1 / 0.015 is 66.67, which rounds up to 67.
    EXPECT_EQ(FPSDisplay::Format(0.015f), "15.0 ms (67 fps)");
    EXPECT_EQ(FPSDisplay::Format(0.1f), "100.0 ms (10 fps)");
    // A zero frame time yields a rate of 0 instead of a division by zero.
    EXPECT_EQ(FPSDisplay::Format(0), "0.0 ms (0 fps)");
}

TEST_F(VisualsTest, SpriteScaleAnimationTurnsAfterElevenFramesEachWay) {
    SpriteScaleAnimation* pulse = nullptr;
    engine.Build([&] {
        GameObject& obj = engine.CreateObject("Pulse");
        // The odd z of 5 reveals that the animation writes all three axes: z is 1 afterwards.
        obj.transform().SetLocalScale({1, 1, 5});
        pulse = &obj.AddComponent<SpriteScaleAnimation>();
    });
    Transform& t = pulse->transform();
    // Each frame takes 0.02 off, so ten frames lead from 1 to about 0.8. Float rounding leaves the
    // value just above the limit, and the turn comes one frame later, at 0.78.
    for (int k = 0; k < 10; ++k)
        engine.Step(kFrame);
    EXPECT_GT(t.localScale().x, 0.8f);  // the tenth step stays a hair above the limit
    EXPECT_TRUE(pulse->isScaleToSmall);
    engine.Step(kFrame);
    EXPECT_NEAR(t.localScale().x, 0.78f, 1e-5);
    EXPECT_EQ(t.localScale().z, 1.0f);
    EXPECT_FALSE(pulse->isScaleToSmall);
    // Eleven steps of 0.02 make up the 0.22 back to full size, where the direction turns again.
    for (int k = 0; k < 11; ++k)
        engine.Step(kFrame);
    EXPECT_NEAR(t.localScale().x, 1.0f, 1e-5);
    EXPECT_NEAR(t.localScale().y, 1.0f, 1e-5);
    EXPECT_TRUE(pulse->isScaleToSmall);
}

TEST_F(VisualsTest, BackgroundKeepsExactlyOneEntry) {
    // One entry covers the case with nothing to remove, three the case where two must go.
    for (int count : {1, 3}) {
        SCOPED_TRACE(count);
        std::vector<Ref<GameObject>> entries;
        engine.Build([&] {
            GameObject& obj = engine.CreateObject("BG");
            BG& bg = obj.AddComponent<BG>();
            for (int k = 0; k < count; ++k) {
                GameObject& e = engine.CreateObject("bg" + std::to_string(k), &obj.transform());
                // Entries start hidden, so the one found showing was switched on by the component.
                e.SetActive(false);
                bg.backGround.push_back(&e.AddComponent<Image>());
                entries.emplace_back(&e);
            }
        });
        engine.Step(kFrame);
        int alive = 0, shown = 0;
        for (auto& e : entries) {
            // The Ref is tested before it is used, since destroyed entries can no longer be asked
            // for their state.
            alive += e ? 1 : 0;
            shown += e && e->activeSelf() ? 1 : 0;
        }
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(shown, 1);
    }
}

TEST_F(VisualsTest, AutoDestroyRemovesItsObjectAfterThreeSeconds) {
    Ref<GameObject> obj;
    engine.Build([&] {
        GameObject& o = engine.CreateObject("Fx");
        engine.CreateObject("Child", &o.transform());
        o.AddComponent<AutoDestroy>();
        obj = &o;
    });
    // Stops at 2.9 s, just short of the limit; the next run goes on to 3.1 s, just past it.
    engine.Run(2.9, 0.1);
    EXPECT_TRUE(obj);
    engine.Run(0.2, 0.1);
    EXPECT_FALSE(obj);
    // Destroying the object takes its children along.
    EXPECT_EQ(engine.Find("Child"), nullptr);
}

TEST_F(VisualsTest, AudoRotateTurnsBySpeedTimesTimeWhateverTheFrameRate) {
    for (double dt : {1.0 / 30.0, 1.0 / 144.0}) {
        AudoRotate* spin = nullptr;
        engine.Build([&] { spin = &engine.CreateObject("Spin").AddComponent<AudoRotate>(); });
        engine.Run(1.0, dt);
        // At 144 frames a second one frame turns about 0.07, more than the tolerance, so even one
        // missed or extra frame would show.
        EXPECT_NEAR(spin->transform().localRotation(), 10.0f, 0.05f);
    }
}

TEST_F(VisualsTest, AutoUiSizeCoversTheScreenWithTheLargerRatio) {
    // The ratios are 1920 / 960 = 2 and 1080 / 1080 = 1; the larger one leaves no edge uncovered.
    // The next line has the larger ratio in the height.
    EXPECT_FLOAT_EQ(AutoUiSize::CoverScale(1920, 1080, 960, 1080), 2.0f);
    EXPECT_FLOAT_EQ(AutoUiSize::CoverScale(1920, 1080, 1920, 540), 2.0f);
    EXPECT_FLOAT_EQ(AutoUiSize::CoverScale(1000, 1000, 500, 500), 2.0f);
    // Idle by itself: the element keeps its scene size.
    AutoUiSize* fit = nullptr;
    engine.Build([&] {
        fit = &engine.CreateUiObject("Fit", nullptr, {100, 100}).AddComponent<AutoUiSize>();
    });
    engine.Run(0.5, 0.1);
    EXPECT_EQ(fit->transform().localScale(), Vec3::One());
}

}  // namespace
}  // namespace screens_test
