/*
 * Builds a canvas with six buttons, one hidden under a plain image, and checks that taps and keys
 * reach just what a player could hit. A tap starts as a window pixel, goes through a Letterbox to
 * a world point and ends in a button's listener, which appends the button's name to clicks_. Keys
 * move a focus kept by input_, and Activate taps whatever holds it. Tests that add objects build
 * them through the engine and step a frame before they look for the result.
 */
#include <gtest/gtest.h>

#include "app/input_router.h"
#include "app/sprite_painter.h"
#include "engine/ui/ui.h"
#include "game/desktop/desktop_platform.h"

namespace frontend {
namespace {

using engine::GameObject;
using engine::Vec2;
using Key = InputRouter::Key;

// A 3 x 2 grid of buttons (canvas units 200 apart) and a panel covering the bottom-right one.
class InputTest : public ::testing::Test {
protected:
    InputTest() : box_(1280, 720) {
        engine_.Build([&] {
            auto& canvas = engine::CreateCanvas(engine_, "Canvas");
            // Row 0 is the upper one: its y is 100 - 200 * 0 = 100, and row 1's is -100. B12
            // therefore sits at (200, -100), the spot the cover takes.
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 3; ++col) {
                    const std::string name{'B', char('0' + row), char('0' + col)};
                    auto& go = engine_.CreateUiObject(name, &canvas.transform(), {150, 150});
                    go.transform().SetLocalPosition(
                        {-200.0f + 200.0f * col, 100.0f - 200.0f * row, 0});
                    go.AddComponent<engine::Image>();
                    go.AddComponent<engine::Button>().AddListener(
                        [this, name] { clicks_.push_back(name); });
                }
            // Added after the buttons under the same parent, so it lies over them. At 180 units
            // against 150 it overlaps B12 by 15 on each side, and with an Image but no Button it
            // stops a tap without recording a click.
            auto& cover = engine_.CreateUiObject("Cover", &canvas.transform(), {180, 180});
            cover.transform().SetLocalPosition({200, -100, 0});
            cover.AddComponent<engine::Image>();
        });
        engine_.Step(1.0 / 30);
    }
    GameObject& Obj(const std::string& name) { return *engine_.Find(name); }
    // Holds for the 1280 x 720 window only; a test with another Letterbox has to convert through
    // that one.
    Vec2 ScreenOf(const std::string& name) {
        return box_.ToScreen(InputRouter::WorldCentre(Obj(name)));
    }

    engine::Engine engine_;
    Letterbox box_;
    InputRouter input_;
    std::vector<std::string> clicks_;
};

TEST_F(InputTest, ATapAtAButtonsScreenPositionClicksIt) {
    EXPECT_TRUE(input_.Tap(engine_, box_, ScreenOf("B01")));
    // 30 pixels are 45 canvas units at this window size, still inside the button's half width of
    // 75.
    EXPECT_TRUE(input_.Tap(engine_, box_, ScreenOf("B10") + Vec2{30, 30}));
    EXPECT_EQ(clicks_, (std::vector<std::string>{"B01", "B10"}));
    // The panel over B12 swallows the tap.
    EXPECT_FALSE(input_.Tap(engine_, box_, ScreenOf("B12")));
    EXPECT_EQ(clicks_.size(), 2u);
}

TEST_F(InputTest, TapsOnTheBarsReachNothing) {
    Letterbox wide(2000, 720);  // bars of 360 px on each side
    // A point left of the canvas would map to a world point far off to the left.
    EXPECT_FALSE(input_.Tap(engine_, wide, {100, 360}));
    EXPECT_TRUE(input_.Tap(engine_, wide, wide.ToScreen(InputRouter::WorldCentre(Obj("B00")))));
}

TEST_F(InputTest, ArrowsMoveTheFocusAndEnterTapsIt) {
    EXPECT_FALSE(input_.FocusFrame(engine_));
    // First key shows the focus on what is nearest the middle of the screen.
    EXPECT_TRUE(input_.Press(engine_, Key::Right));
    ASSERT_TRUE(input_.focus());
    // B01 and B11 are both 100 units from the middle; the upper one is expected to win.
    EXPECT_EQ(input_.focus()->name, "B01");
    EXPECT_TRUE(input_.Press(engine_, Key::Right));
    EXPECT_EQ(input_.focus()->name, "B02");
    EXPECT_FALSE(input_.Press(engine_, Key::Right));  // edge: stays
    EXPECT_EQ(input_.focus()->name, "B02");
    EXPECT_TRUE(input_.Press(engine_, Key::Down));  // B12 is covered: the nearest below
    EXPECT_EQ(input_.focus()->name, "B11");
    EXPECT_TRUE(input_.Press(engine_, Key::Left));
    EXPECT_EQ(input_.focus()->name, "B10");
    EXPECT_TRUE(input_.Press(engine_, Key::Up));
    EXPECT_EQ(input_.focus()->name, "B00");
    EXPECT_TRUE(input_.Press(engine_, Key::Activate));
    // One name only, because moving the focus must not click anything.
    EXPECT_EQ(clicks_, (std::vector<std::string>{"B00"}));

    auto frame = input_.FocusFrame(engine_);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->sprite, kFocusSprite);
    // B00 stands at -200 canvas units, which is -2 in world units; the frame must be wider than
    // the button's own 1.5.
    EXPECT_NEAR(frame->center.x, -2.0f, 1e-4);
    EXPECT_GT(frame->size.x, 1.5f);
    input_.HideFocus();  // a mouse tap hides it
    EXPECT_FALSE(input_.FocusFrame(engine_));
}

TEST_F(InputTest, TabCyclesThroughWhatCanBeTapped) {
    EXPECT_TRUE(input_.Press(engine_, Key::Next));
    EXPECT_EQ(input_.focus()->name, "B00");
    EXPECT_TRUE(input_.Press(engine_, Key::Previous));
    EXPECT_EQ(input_.focus()->name, "B11");  // wraps round, skipping the covered one
}

TEST_F(InputTest, AFocusThatGetsCoveredMovesToWhatIsOnTop) {
    input_.Press(engine_, Key::Next);  // B00
    engine_.Build([&] {
        auto& panel = engine_.CreateUiObject("Panel", &Obj("Canvas").transform(), {1920, 1080});
        panel.AddComponent<engine::Image>();
        auto& ok = engine_.CreateUiObject("Ok", &panel.transform(), {200, 100});
        // Below the grid, whose lowest edge is at -175, so Ok shares no spot with a grid button.
        ok.transform().SetLocalPosition({0, -300, 0});
        ok.AddComponent<engine::Image>();
        ok.AddComponent<engine::Button>().AddListener([this] { clicks_.push_back("Ok"); });
    });
    engine_.Step(1.0 / 30);
    EXPECT_TRUE(input_.Press(engine_, Key::Activate));
    EXPECT_EQ(clicks_, (std::vector<std::string>{"Ok"}));
}

TEST_F(InputTest, TheBannerTakesWhatLiesUnderItOutOfReach) {
    engine_.Build([&] {
        auto& go = engine_.CreateUiObject("UnderBanner", &Obj("Canvas").transform(), {150, 80});
        go.transform().SetLocalPosition({0, -485, 0});
        go.AddComponent<engine::Image>();
        go.AddComponent<engine::Button>();
    });
    auto& platform = game::desktop::InstallDesktopPlatform(engine_);
    engine_.Step(1.0 / 30);
    // Reachable before the banner shows, so the later miss is down to the banner.
    EXPECT_TRUE(InputRouter::FindTappable(engine_, "UnderBanner"));
    platform.CallStatic("showBannerAd", {});
    engine_.Step(1.0 / 30);
    ASSERT_TRUE(platform.bannerShowing());
    EXPECT_FALSE(InputRouter::FindTappable(engine_, "UnderBanner"));
    // Eight presses are more than the five grid buttons in reach, so the focus also goes past the
    // end of the cycle.
    for (int k = 0; k < 8; ++k) {
        input_.Press(engine_, Key::Next);
        EXPECT_NE(input_.focus()->name, "UnderBanner");
    }
    game::desktop::UninstallDesktopPlatform();
}

}  // namespace
}  // namespace frontend
