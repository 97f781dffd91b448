// What a player can reach: the targets of the topmost layer, tiles apart from the other buttons.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "game/control/tap_targets.h"
#include "game/scenes/scene_fixture.h"
#include "game/screens/menu_manager.h"

namespace game {
namespace {

// Tests which objects a tap can reach, in two settings. TapTargetsTest lays out a small canvas of
// its own, with a covered button and one partly off the edge, and logs clicks as they arrive.
// PlayTargetsTest opens a real level to check that tiles and HUD buttons are kept apart and that a
// panel puts both out of reach. Query results are turned into names with their order kept, so
// order can be compared too.
std::vector<std::string> Names(const std::vector<GameObject*>& objects) {
    std::vector<std::string> out;
    for (GameObject* go : objects)
        out.push_back(go->name);
    return out;
}

// A 3 x 2 grid of buttons (canvas units 200 apart), added in an odd order, and an image
// covering the bottom-right one.
class TapTargetsTest : public ::testing::Test {
protected:
    TapTargetsTest() {
        engine_.Build([&] {
            auto& canvas = CreateCanvas(engine_, "Canvas");
            for (const char* name : {"B11", "B02", "B00", "B12", "B10", "B01"}) {
                // The digits are the grid place: "B12" is row 1, column 2, which lands at x = -200
                // + 400 = 200 and y = 100 - 200 = -100.
                const int row = name[1] - '0', col = name[2] - '0';
                auto& go = engine_.CreateUiObject(name, &canvas.transform(), {150, 150});
                go.transform().SetLocalPosition({-200.0f + 200.0f * col, 100.0f - 200.0f * row, 0});
                go.AddComponent<Image>();
                // The name is captured as a pointer to a string literal, so it stays valid after
                // the loop ends.
                go.AddComponent<Button>().AddListener([this, name] { clicks_.push_back(name); });
            }
            auto& cover = engine_.CreateUiObject("Cover", &canvas.transform(), {180, 180});
            // The same centre as B12 and 15 units wider on each side. Its left edge, at 110, stays
            // clear of B11, which ends at 75.
            cover.transform().SetLocalPosition({200, -100, 0});
            cover.AddComponent<Image>();
            // Its centre lies beyond the canvas's right edge (9.6 world units).
            auto& off = engine_.CreateUiObject("Beyond", &canvas.transform(), {150, 150});
            // 1000 units are 10.0 in the world, past the edge at 9.6, but the button's left side
            // starts at 925 and is still on the canvas. Its y of 0 places it between the two rows
            // in reading order.
            off.transform().SetLocalPosition({1000, 0, 0});
            off.AddComponent<Image>();
            off.AddComponent<Button>().AddListener([this] { clicks_.push_back("Beyond"); });
        });
        engine_.Step(1.0 / 30);
    }
    // The result of Find is dereferenced, so the name must exist.
    GameObject& Obj(const std::string& name) { return *engine_.Find(name); }

    Engine engine_;
    std::vector<std::string> clicks_;
};

TEST_F(TapTargetsTest, OnlyUncoveredActiveInteractableButtonsCanBeTapped) {
    std::vector<std::string> names = Names(TappableButtons(engine_));
    // In reading order: rows from the top, left to right.
    EXPECT_EQ(names, (std::vector<std::string>{"B00", "B01", "B02", "Beyond", "B10", "B11"}));
    EXPECT_EQ(FindTappable(engine_, "B12"), nullptr);
    EXPECT_EQ(FindTappable(engine_, "B01"), &Obj("B01"));
    Obj("B00").GetComponent<Button>()->interactable = false;
    Obj("B01").SetActive(false);
    // Six targets less the non-interactable B00 and the inactive B01. No step runs in between, so
    // the query must read the current state.
    EXPECT_EQ(TappableTargets(engine_).size(), 4u);
    EXPECT_EQ(FindTappable(engine_, "B01"), nullptr);
    EXPECT_TRUE(TappableTiles(engine_).empty());
}

TEST_F(TapTargetsTest, ATapReachesOnlyWhatLiesOnTheCanvas) {
    EXPECT_EQ(TapAt(engine_, WorldCentre(Obj("B02"))), Obj("B02").GetComponent<Button>());
    // Listed as a target, yet a tap at its centre misses, because that point is off the canvas.
    EXPECT_EQ(TapAt(engine_, WorldCentre(Obj("Beyond"))), nullptr);
    EXPECT_EQ(TapAt(engine_, WorldCentre(Obj("B12"))), nullptr);  // the cover takes it
    // The two taps that returned null must not have run a listener either.
    EXPECT_EQ(clicks_, (std::vector<std::string>{"B02"}));
    // 150 canvas units make 1.5 world units, a scale of 100 to 1.
    EXPECT_NEAR(WorldSize(Obj("B02")).x, 1.5f, 1e-4);
}

using PlayTargetsTest = scenes_test::GameTest;

TEST_F(PlayTargetsTest, InPlayTheTilesAreTargetsApartAndAPanelTakesThemOutOfReach) {
    OpenHome();
    OpenMode(names::kClassicButton, names::kModeClassicEasy);
    Press(FindIn(names::kStartPanel, names::kPlayButton));
    StepUntil([] { return false; }, 0.5);
    const std::vector<GameObject*> tiles = TappableTiles(engine);
    // On a fresh board no tile is covered, so the count must match the board's whole list.
    EXPECT_EQ(tiles.size(), HandleGameplay::Instance->onetItems.size());
    for (GameObject* go : tiles)
        EXPECT_TRUE(IsTile(*go)) << go->name;
    std::vector<std::string> buttons = Names(TappableButtons(engine));
    for (const char* name : {names::kPauseButton, names::kHintButton, names::kSwapButton})
        EXPECT_NE(std::find(buttons.begin(), buttons.end(), name), buttons.end()) << name;
    for (GameObject* go : TappableButtons(engine))
        EXPECT_FALSE(IsTile(*go)) << go->name;

    Press(Find(names::kPauseButton));
    engine.Step(kDt);
    ASSERT_TRUE(Shown(names::kPausePanel));
    // The tiles are still on the board; the pause panel over them is what empties the list.
    EXPECT_TRUE(TappableTiles(engine).empty());
    EXPECT_EQ(FindTappable(engine, names::kHintButton), nullptr);
}

}  // namespace
}  // namespace game
