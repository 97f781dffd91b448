/*
 * Tests canvas layout and tap routing. The grid tests build a canvas with one grid per preset,
 * step the engine so the layout places its children, and compare positions in canvas units and in
 * world units, where 100 canvas units make one world unit. The tap tests stack images and buttons,
 * tap at world points, and read which button answered from a list that the click listeners fill,
 * so a tap that adds nothing matters as much as one that does.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

// ---- grid layout --------------------------------------------------------------------------

struct Preset {
    int cols, rows;
    float cell;
};

class GridLayout : public testing::TestWithParam<Preset> {};

TEST_P(GridLayout, FillsRowByRowFromTheTopLeftWithEqualPitch) {
    const Preset p = GetParam();
    Engine eng;
    GameObject& canvas = CreateCanvas(eng, "Canvas");
    GameObject& grid = eng.CreateUiObject("Grid", &canvas.transform(), {1600, 900});
    auto& layout = grid.AddComponent<GridLayoutGroup>();
    layout.cellSize = {p.cell, p.cell};
    layout.constraintCount = p.cols;
    std::vector<Transform*> cells;
    for (int i = 0; i < p.cols * p.rows; ++i)
        cells.push_back(&eng.CreateUiObject("cell", &grid.transform(), {10, 10}).transform());
    GameObject& plain = eng.CreateObject("not a cell", &grid.transform());
    plain.transform().SetLocalPosition({5, 5, 0});
    // The layout gets this step to place the children, so positions are read after it. The 10 by
    // 10 size they were made with must give way to the cell size.
    eng.Step(0.02);

    // First child at the top-left of a block centred on the grid.
    Vec3 first = cells[0]->localPosition();
    // For 16 columns, 9 rows and cell 79 the block is 1264 by 711, so the first cell's centre lies
    // at x = -632 + 39.5 = -592.5 and y = 355.5 - 39.5 = 316.
    EXPECT_FLOAT_EQ(first.x, -p.cols * p.cell / 2 + p.cell / 2);
    EXPECT_FLOAT_EQ(first.y, p.rows * p.cell / 2 - p.cell / 2);
    for (int k = 0; k < p.cols * p.rows; ++k) {
        Vec3 at = cells[static_cast<size_t>(k)]->localPosition();
        // The index runs along a row first: with 16 columns, k = 17 is column 1 of row 1, counted
        // from 0. Rows go down, so y falls.
        EXPECT_NEAR(at.x, first.x + static_cast<float>(k % p.cols) * p.cell, 1e-3) << k;
        EXPECT_NEAR(at.y, first.y - static_cast<float>(k / p.cols) * p.cell, 1e-3) << k;
        EXPECT_EQ(cells[static_cast<size_t>(k)]->size(), (Vec2{p.cell, p.cell}));
    }
    // The pitch in world units, as the board measures it between neighbours.
    float across = cells[1]->position().x - cells[0]->position().x;
    float down = cells[0]->position().y - cells[static_cast<size_t>(p.cols)]->position().y;
    EXPECT_NEAR(across, p.cell / 100, 1e-5);
    EXPECT_NEAR(down, across, 1e-5);
    EXPECT_EQ(plain.transform().localPosition(), (Vec3{5, 5, 0}));  // only UI elements are cells

    // Switched off, the layout freezes every cell where it is, even when one leaves.
    std::vector<Vec3> frozen;
    for (Transform* c : cells)
        frozen.push_back(c->localPosition());
    layout.SetEnabled(false);
    cells[0]->gameObject().SetActive(false);
    eng.Run(0.1, 0.02);
    // Starts at 1 because cell 0 is the one switched off.
    for (size_t k = 1; k < cells.size(); ++k)
        EXPECT_EQ(cells[k]->localPosition(), frozen[k]) << k;

    // While on, a cell that leaves lets the others move up.
    layout.SetEnabled(true);
    eng.Step(0.02);
    EXPECT_EQ(cells[1]->localPosition(), frozen[0]);
}

INSTANTIATE_TEST_SUITE_P(Presets, GridLayout,
                         testing::Values(Preset{16, 9, 79}, Preset{14, 8, 89}, Preset{12, 7, 101}),
                         [](const testing::TestParamInfo<Preset>& info) {
                             // The suffix becomes part of the test name, such as 16x9; it has to
                             // be unique and made of letters, digits or underscores.
                             return std::to_string(info.param.cols) + "x" +
                                    std::to_string(info.param.rows);
                         });

// ---- taps ---------------------------------------------------------------------------------

class Taps : public testing::Test {
protected:
    GameObject& Box(const std::string& name, Transform& parent, Vec2 size, Vec3 at = {}) {
        GameObject& go = eng.CreateUiObject(name, &parent, size);
        go.transform().SetLocalPosition(at);
        go.AddComponent<Image>();
        return go;
    }
    Button& ButtonOn(GameObject& go) {
        Button& b = go.AddComponent<Button>();
        // The listener keeps a reference to the object, so the object must still exist when the
        // button is clicked; the name is read at that moment.
        b.AddListener([this, &go] { clicks.push_back(go.name); });
        return b;
    }
    Engine eng;
    std::vector<std::string> clicks;
};

TEST_F(Taps, TheTopmostTargetTakesTheTap) {
    GameObject& high = CreateCanvas(eng, "High", 10);
    GameObject& low = CreateCanvas(eng, "Low", 0);  // made later, drawn below
    ButtonOn(Box("lowButton", low.transform(), {400, 400}));
    GameObject& under = Box("under", high.transform(), {400, 400}, {300, 0, 0});
    ButtonOn(under);
    // Spans x 300 to 500 in canvas units, inside the 100 to 500 of "under", so on this canvas a
    // tap at 200 finds only "under" and one at 400 finds both.
    GameObject& over = Box("over", high.transform(), {200, 200}, {400, 0, 0});  // later sibling
    ButtonOn(over);
    GameObject& label = eng.CreateUiObject("label", &over.transform(), {50, 50});
    label.AddComponent<Image>();  // a child image forwards to its button

    ClickUi(eng, {0, 0});  // canvas units / 100
    ClickUi(eng, {2.0f, 0});
    ClickUi(eng, {4.0f, 0});
    ClickUi(eng, {4.1f, 0.1f});
    ClickUi(eng, {-5, -5});  // nothing there
    EXPECT_EQ(clicks, (std::vector<std::string>{"lowButton", "under", "over", "over"}));
    clicks.clear();

    // Higher canvas over lower, whatever the creation order.
    ButtonOn(Box("highOverLow", high.transform(), {100, 100}, {-100, 0, 0}));
    ClickUi(eng, {-1.0f, 0});
    EXPECT_EQ(clicks, std::vector<std::string>{"highOverLow"});
}

TEST_F(Taps, BlockersNonTargetsAndSwitchedOffThings) {
    GameObject& canvas = CreateCanvas(eng, "Canvas");
    GameObject& button = Box("button", canvas.transform(), {400, 400});
    ButtonOn(button);
    GameObject& cover = Box("cover", canvas.transform(), {1920, 1080});

    EXPECT_EQ(ClickUi(eng, {0, 0}), nullptr);  // a panel without a button swallows the tap
    cover.GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(ClickUi(eng, {0, 0}), button.GetComponent<Button>());
    cover.GetComponent<Image>()->raycastTarget = true;
    cover.SetActive(false);
    ClickUi(eng, {0, 0});
    cover.SetActive(true);
    cover.GetComponent<Image>()->SetEnabled(false);
    ClickUi(eng, {0, 0});
    // One entry each for raycastTarget off, object inactive and image disabled; the first tap was
    // swallowed.
    EXPECT_EQ(clicks, (std::vector<std::string>{"button", "button", "button"}));
    clicks.clear();

    // With the cover out of the way, a null result has to come from the button's own state.
    cover.SetActive(false);
    Button& b = *button.GetComponent<Button>();
    b.interactable = false;
    EXPECT_EQ(ClickUi(eng, {0, 0}), nullptr);
    b.interactable = true;
    b.SetEnabled(false);
    EXPECT_EQ(ClickUi(eng, {0, 0}), nullptr);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(Taps, CanvasGroupLetsTapsThroughOrMakesButtonsInert) {
    GameObject& canvas = CreateCanvas(eng, "Canvas");
    ButtonOn(Box("beneath", canvas.transform(), {1920, 1080}));
    GameObject& panel = Box("panel", canvas.transform(), {800, 600});
    ButtonOn(Box("ok", panel.transform(), {200, 100}));
    auto& group = panel.AddComponent<CanvasGroup>();

    ClickUi(eng, {0, 0});
    ClickUi(eng, {3.0f, 0});  // on the panel beside its button: swallowed
    group.blocksRaycasts = false;
    ClickUi(eng, {0, 0});  // a faded-out panel lets the tap reach what lies beneath
    ClickUi(eng, {3.0f, 0});
    group.blocksRaycasts = true;
    group.interactable = false;
    ClickUi(eng, {0, 0});
    // Five taps, three entries: the second was swallowed by the panel, and the last hit the inert
    // button without falling through to "beneath".
    EXPECT_EQ(clicks, (std::vector<std::string>{"ok", "beneath", "beneath"}));
}

}  // namespace
