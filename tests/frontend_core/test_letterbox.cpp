/*
 * Checks how a 19.2 x 10.8 world-unit canvas is fitted into windows of various shapes. The
 * parameterized test compares the view rectangle with worked-out values, then sends points from
 * world to screen and back; the plain tests cover the bars and a spread of window sizes. Screen y
 * runs downwards and world y upwards, so the conversions have to flip it.
 */
#include <gtest/gtest.h>

#include "app/letterbox.h"

namespace frontend {
namespace {

using engine::Vec2;

// A window size and the view expected in it, all in pixels, with viewX and viewY measured from the
// window's top left corner.
struct BoxCase {
    int w, h;
    float viewX, viewY, viewW, viewH;
};

class LetterboxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(LetterboxTest, CanvasFitsCentredWithBarsOnTheSpareSides) {
    const BoxCase& c = GetParam();
    Letterbox box(c.w, c.h);
    EXPECT_NEAR(box.viewX(), c.viewX, 1e-3);
    EXPECT_NEAR(box.viewY(), c.viewY, 1e-3);
    EXPECT_NEAR(box.viewWidth(), c.viewW, 1e-3);
    EXPECT_NEAR(box.viewHeight(), c.viewH, 1e-3);
    // A view 1920 pixels wide gives 1920 / 19.2 = 100 pixels per world unit.
    EXPECT_NEAR(box.pixelsPerUnit(), c.viewW / 19.2f, 1e-3);

    // The canvas corners (world +-9.6, +-5.4) land on the corners of the view, y flipped.
    Vec2 topLeft = box.ToScreen({-9.6f, 5.4f});
    Vec2 bottomRight = box.ToScreen({9.6f, -5.4f});
    EXPECT_NEAR(topLeft.x, c.viewX, 1e-2);
    EXPECT_NEAR(topLeft.y, c.viewY, 1e-2);
    EXPECT_NEAR(bottomRight.x, c.viewX + c.viewW, 1e-2);
    EXPECT_NEAR(bottomRight.y, c.viewY + c.viewH, 1e-2);
    Vec2 centre = box.ToScreen({0, 0});
    EXPECT_NEAR(centre.x, c.w / 2.0f, 1e-2);
    EXPECT_NEAR(centre.y, c.h / 2.0f, 1e-2);

    // Both ways round.
    for (Vec2 w : {Vec2{0, 0}, Vec2{-9.6f, 5.4f}, Vec2{3.25f, -1.5f}, Vec2{9.0f, 5.0f}}) {
        Vec2 back = box.ToWorld(box.ToScreen(w));
        EXPECT_NEAR(back.x, w.x, 1e-4);
        EXPECT_NEAR(back.y, w.y, 1e-4);
    }
    EXPECT_TRUE(box.OnCanvas({c.w / 2.0f, c.h / 2.0f}));
}

// The narrower fit sets the scale. In 1000 x 1000 the width does: the height is 1000 * 1080 / 1920
// = 562.5, and each bar takes (1000 - 562.5) / 2 = 218.75.
INSTANTIATE_TEST_SUITE_P(
    Sizes, LetterboxTest,
    ::testing::Values(BoxCase{1920, 1080, 0, 0, 1920, 1080}, BoxCase{1280, 720, 0, 0, 1280, 720},
                      BoxCase{1000, 1000, 0, 218.75f, 1000, 562.5f},  // bars above and below
                      BoxCase{2560, 1080, 320, 0, 1920, 1080},        // bars left and right
                      BoxCase{800, 600, 0, 75, 800, 450}),
    [](const auto& info) {
        // Test names may not hold punctuation, so the two numbers are joined by a letter, as in
        // "800x600".
        return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
    });

TEST(Letterbox, PointsOnTheBarsAreOffTheCanvas) {
    Letterbox wide(2560, 1080);
    EXPECT_FALSE(wide.OnCanvas({100, 500}));
    EXPECT_FALSE(wide.OnCanvas({2500, 500}));
    // The left bar is 320 pixels wide, so 321 is just inside the view.
    EXPECT_TRUE(wide.OnCanvas({321, 500}));
    Letterbox tall(1000, 1000);
    // The view runs from y = 218.75 to 781.25, which leaves 100 and 900 on the bars.
    EXPECT_FALSE(tall.OnCanvas({500, 100}));
    EXPECT_FALSE(tall.OnCanvas({500, 900}));
}

TEST(Letterbox, ScreenPixelUnderAWorldPointAtAnotherWindowSize) {
    // A tap at a window pixel finds the same canvas point whatever the window's size.
    Vec2 world{-4.2f, 2.1f};
    for (auto [w, h] : {std::pair{1280, 720}, {1366, 768}, {900, 900}, {3440, 1440}}) {
        Letterbox box(w, h);
        Vec2 s = box.ToScreen(world);
        Vec2 back = box.ToWorld(s);
        EXPECT_NEAR(back.x, world.x, 1e-4) << w << "x" << h;
        EXPECT_NEAR(back.y, world.y, 1e-4) << w << "x" << h;
        EXPECT_TRUE(box.OnCanvas(s));
    }
}

}  // namespace
}  // namespace frontend
