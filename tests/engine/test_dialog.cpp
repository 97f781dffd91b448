/*
 * Drives the modal dialog over a scene whose single button fills the screen and counts its clicks,
 * so a tap that slips past the box is noticed. Boxes are opened with Dialog::Show and answered by
 * a simulated tap, by Press with a label, or by Back. The tests check draw order, that the box
 * closes before its handler runs, and that a scene load removes it. Closing takes effect at once
 * for input, while the objects themselves go in the next step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/dialog.h"
#include "engine/render/draw_list.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

const std::string kMessage = "您的金币不足，是否观看广告\n免费获取 10 金币?";

class DialogTest : public testing::Test {
protected:
    void SetUp() override {
        // A scene with a full-screen button of its own, drawn on a high canvas.
        eng.RegisterScene("scene", [this](Engine& e) {
            GameObject& canvas = CreateCanvas(e, "SceneCanvas", 100);
            GameObject& b = e.CreateUiObject("SceneButton", &canvas.transform(), {1920, 1080});
            b.AddComponent<Image>();
            b.AddComponent<Button>().AddListener([this] { ++sceneClicks; });
        });
        eng.LoadScene("scene");
        eng.Step(0.02);
    }

    // Every dialog button, by label, in creation order.
    std::vector<Button*> Buttons() {
        // Empty when no dialog exists. The pointers stay valid only as long as the box's objects,
        // so fetch them again once a closed box has been stepped away.
        std::vector<Button*> out;
        if (GameObject* root = eng.Find("Dialog"))
            for (Button* b : root->GetComponentsInChildren<Button>())
                out.push_back(b);
        return out;
    }
    static std::string Label(Button* b) {
        // Expects a Text on the button or below it; without one this would dereference null.
        return b->gameObject().GetComponentInChildren<Text>()->text;
    }
    static Vec2 Where(Button* b) { return b->transform().position().xy(); }

    Engine eng;
    int sceneClicks = 0;
};

TEST_F(DialogTest, ShowsAModalOverlayAboveTheScene) {
    Dialog::Show(kMessage, {{"观看广告", nullptr}}, true);
    ASSERT_TRUE(Dialog::IsOpen());
    EXPECT_EQ(Dialog::Message(), kMessage);
    eng.Step(0.02);

    GameObject* root = eng.Find("Dialog");
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->GetComponent<Canvas>());
    EXPECT_GE(root->GetComponent<Canvas>()->sortingOrder, 30000);
    // Being tied to the scene is what lets a scene load take the box away.
    EXPECT_FALSE(root->dontDestroyOnLoad());

    auto items = BuildDrawList(eng);
    // Gives the index of the first match, or the size of the list when nothing matches. A higher
    // index is drawn later and so lies on top.
    auto first = [&](auto pred) {
        return std::find_if(items.begin(), items.end(), pred) - items.begin();
    };
    auto sceneAt = first([](const DrawItem& d) { return d.object->name == "SceneButton"; });
    auto dimAt = first([](const DrawItem& d) { return d.object->name == "Dim"; });
    auto panelAt = first([](const DrawItem& d) { return d.sprite == "ui/panel"; });
    auto messageAt = first([](const DrawItem& d) { return d.text == kMessage; });
    auto buttonAt = first([](const DrawItem& d) { return d.sprite == "ui/button"; });
    auto labelAt = first([](const DrawItem& d) { return d.text == "观看广告"; });
    auto n = static_cast<long>(items.size());
    ASSERT_LT(messageAt, n);  // the two lines stay one text with its line break
    ASSERT_LT(labelAt, n);
    // These comparisons also prove that the items exist. The message and label were found below n,
    // and everything else must come before one of them, whereas a missing item would have index n.
    EXPECT_LT(sceneAt, dimAt);
    EXPECT_LT(dimAt, panelAt);
    EXPECT_LT(panelAt, messageAt);
    EXPECT_LT(panelAt, buttonAt);
    EXPECT_LT(buttonAt, labelAt);

    const DrawItem& dim = items[static_cast<size_t>(dimAt)];
    // The full 1920 by 1080 canvas at 100 pixels per world unit.
    EXPECT_FLOAT_EQ(dim.size.x, 19.2f);
    EXPECT_FLOAT_EQ(dim.size.y, 10.8f);
    EXPECT_LT(dim.color.a, 1.0f);
    EXPECT_GT(dim.color.a, 0.0f);
    // The text box is tall enough for both lines.
    const DrawItem& text = items[static_cast<size_t>(messageAt)];
    EXPECT_GE(text.size.y, 2 * text.fontSize);
}

TEST_F(DialogTest, TapOnAButtonClosesThenCallsItsHandler) {
    std::vector<std::string> calls;
    Dialog::Show("Quit?",
                 {{"Yes", [&] { calls.push_back(Dialog::IsOpen() ? "yes while open" : "yes"); }},
                  {"No", [&] { calls.push_back("no"); }}},
                 false);
    eng.Step(0.02);
    auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(Label(buttons[0]), "Yes");
    EXPECT_EQ(Label(buttons[1]), "No");
    EXPECT_NE(Where(buttons[0]).x, Where(buttons[1]).x);

    // Beside the panel the dimming swallows the tap: neither the box nor the scene reacts.
    EXPECT_EQ(ClickUi(eng, {-9.0f, 5.0f}), nullptr);
    EXPECT_TRUE(Dialog::IsOpen());
    // The tap at (-9, 5) is on the screen, which reaches 9.6 by 5.4 from its centre, so the
    // scene's button lies under it and would have counted a tap let through.
    EXPECT_EQ(sceneClicks, 0);

    // Held as a Ref because a plain pointer couldn't tell, after the last step, that the object is
    // gone.
    Ref<GameObject> root = eng.Find("Dialog");
    Button* yes = ClickUi(eng, Where(buttons[0]));
    EXPECT_EQ(yes, buttons[0]);
    // The handler records whether the box was still open, so this entry shows that closing comes
    // first.
    EXPECT_EQ(calls, std::vector<std::string>{"yes"});
    EXPECT_FALSE(Dialog::IsOpen());
    EXPECT_EQ(Dialog::Message(), "");
    // Closed at once: the next tap at the same point reaches the scene.
    ClickUi(eng, Where(buttons[0]));
    // The old button's position could still be read for this tap, because no step has run since
    // the box closed.
    EXPECT_EQ(sceneClicks, 1);
    EXPECT_EQ(calls.size(), 1u);
    eng.Step(0.02);
    EXPECT_FALSE(root);
}

// The last argument of Show decides whether Back may close the box. Back and Press return true
// only when they closed one: a refused Back, an unknown label and a call with no box open all give
// false and change nothing.
TEST_F(DialogTest, PressAndBack) {
    int pressed = 0;
    Dialog::Show("keep", {{"OK", [&] { ++pressed; }}}, false);
    EXPECT_FALSE(Dialog::Back());  // this box asks for its button
    EXPECT_FALSE(Dialog::Press("Cancel"));
    EXPECT_TRUE(Dialog::IsOpen());
    EXPECT_TRUE(Dialog::Press("OK"));
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(Dialog::Press("OK"));
    EXPECT_EQ(pressed, 1);

    Dialog::Show("back closes", {{"OK", [&] { ++pressed; }}}, true);
    EXPECT_TRUE(Dialog::Back());
    EXPECT_FALSE(Dialog::IsOpen());
    EXPECT_EQ(pressed, 1);  // closing by back calls no handler
    EXPECT_FALSE(Dialog::Back());
}

// Works because the first box is closed before its handler runs. Closing afterwards would take the
// second box down with it.
TEST_F(DialogTest, AHandlerMayOpenTheNextBox) {
    Dialog::Show("first",
                 {{"Next",
                   [] {
                       Dialog::Show("second", {{"Done", nullptr}}, false);
                   }}},
                 false);
    eng.Step(0.02);
    Button* next = Buttons().at(0);
    ClickUi(eng, Where(next));
    EXPECT_TRUE(Dialog::IsOpen());
    EXPECT_EQ(Dialog::Message(), "second");
    eng.Step(0.02);
    auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(Label(buttons[0]), "Done");
    // A button with a null handler still closes its box and counts as pressed.
    EXPECT_TRUE(Dialog::Press("Done"));
    EXPECT_FALSE(Dialog::IsOpen());
}

// A load drops the box without an answer: its handler is not called, and a later Press finds
// nothing to press.
TEST_F(DialogTest, GoesWithASceneLoad) {
    bool called = false;
    Dialog::Show("x", {{"OK", [&] { called = true; }}}, true);
    eng.LoadScene("scene");
    eng.Step(0.02);
    EXPECT_FALSE(Dialog::IsOpen());
    EXPECT_EQ(eng.Find("Dialog"), nullptr);
    EXPECT_FALSE(Dialog::Press("OK"));
    EXPECT_FALSE(called);
}

}  // namespace
