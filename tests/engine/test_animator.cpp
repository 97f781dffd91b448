/*
 * Runs a small three-state animator on a UI tile and checks states, animated values and end events
 * frame by frame. The fixture builds the tile with its controller and a listener that notes each
 * end event with its frame number. Tests set a trigger or flag, which takes effect in the next
 * step, and then read the animator and the draw list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/facades.h"
#include "engine/render/draw_list.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

using namespace engine;

namespace {

constexpr double kDt = 0.125;  // exact in binary, so clip ends fall on known frames

// Idle (looping) --"pick"--> Picked (0.5 s, grows to 1.5, says "PickedEnd") --end--> Idle;
// the flag "hidden" fades any state out and back.
std::shared_ptr<AnimatorController> TileController() {
    auto c = std::make_shared<AnimatorController>();
    c->entry = "Idle";
    c->states = {
        {"Idle", 1.0f, true, {{AnimProperty::Scale, {{0, 1}}}}, ""},
        {"Picked", 0.5f, false, {{AnimProperty::Scale, {{0, 1}, {0.5f, 1.5f}}}}, "PickedEnd"},
        {"Hidden", 0.25f, false, {{AnimProperty::Alpha, {{0, 1}, {0.25f, 0}}}}, "HiddenEnd"},
    };
    // Each row gives the source states (an empty list matches any state), the target, the trigger,
    // the flag, the flag value wanted, and whether to wait for the clip's end.
    c->transitions = {
        {{"Idle"}, "Picked", "pick", "", true, false},
        {{"Picked"}, "Idle", "", "", true, true},
        {{}, "Hidden", "", "hidden", true, false},
        {{"Hidden"}, "Idle", "", "hidden", false, false},
    };
    return c;
}

class EndListener : public Behaviour {
public:
    std::vector<std::string> events;

protected:
    void Awake() override {
        // The handler copies the name pointer, which refers to a string literal and so outlives
        // the loop. The frame number after the @ lets tests check when an event came as well as
        // how often.
        for (const char* name : {"PickedEnd", "HiddenEnd"})
            DeclareMessage(name, [this, name](const std::string&) {
                events.push_back(std::string(name) + "@" + std::to_string(Time::frameCount()));
            });
    }
};

class AnimatorTest : public testing::Test {
protected:
    void SetUp() override {
        eng.Build([&] {
            GameObject& canvas = CreateCanvas(eng, "Canvas");
            GameObject& tile = eng.CreateUiObject("Tile", &canvas.transform(), {100, 100});
            tile.AddComponent<Image>();
            anim = &tile.AddComponent<Animator>();
            anim->controller = TileController();
            listener = &tile.AddComponent<EndListener>();
        });
    }
    // The reference points into the items member and holds only until the next call, which
    // replaces the list.
    const DrawItem& TileDrawn() {
        items = BuildDrawList(eng);
        for (const DrawItem& d : items)
            if (d.object == &anim->gameObject()) return d;
        throw std::runtime_error("tile not drawn");
    }
    Engine eng;
    Animator* anim = nullptr;
    EndListener* listener = nullptr;
    std::vector<DrawItem> items;
};

TEST_F(AnimatorTest, TriggerPlaysAClipThatEndsWithItsEvent) {
    // Three frames of 0.125 s. The trigger then enters Picked in frame 4 with its clip at time 0.
    eng.Run(0.375, kDt);
    EXPECT_EQ(anim->currentState(), "Idle");
    anim->SetTrigger("pick");
    eng.Step(kDt);
    EXPECT_EQ(anim->currentState(), "Picked");
    EXPECT_FALSE(anim->IsTriggerSet("pick"));  // consumed
    eng.Run(0.25, kDt);
    // A quarter second into a clip growing from 1 to 1.5 over half a second: 1 + 0.5 * 0.25 / 0.5
    // = 1.25.
    EXPECT_FLOAT_EQ(anim->scale(), 1.25f);
    // Animated values change the drawing only, never the transform.
    EXPECT_FLOAT_EQ(TileDrawn().size.x, 1.25f);
    EXPECT_EQ(anim->transform().localScale(), Vec3::One());

    eng.Run(0.25, kDt);
    EXPECT_EQ(anim->currentState(), "Idle");
    // Picked began in frame 4 and lasts 0.5 s, four frames, so it ends in frame 8. The event and
    // the return to Idle fall in that same frame.
    EXPECT_EQ(listener->events, std::vector<std::string>{"PickedEnd@8"});
    eng.Run(1, kDt);
    EXPECT_EQ(listener->events.size(), 1u);
    EXPECT_FLOAT_EQ(anim->scale(), 1.0f);
}

TEST_F(AnimatorTest, FlagsSwitchStatesAndANonLoopingClipHoldsItsLastValue) {
    eng.Step(kDt);
    anim->SetBool("hidden", true);
    eng.Step(kDt);
    EXPECT_EQ(anim->currentState(), "Hidden");
    eng.Run(0.5, kDt);
    EXPECT_EQ(anim->currentState(), "Hidden");  // the flag holds it, no re-entry
    EXPECT_FLOAT_EQ(anim->alpha(), 0.0f);
    EXPECT_FLOAT_EQ(TileDrawn().color.a, 0.0f);
    // Entered in frame 2, the 0.25 s clip ends in frame 4. The run goes on to frame 6, and a
    // single event shows that the rule matching any state doesn't restart Hidden while the flag
    // stays set.
    EXPECT_EQ(listener->events, std::vector<std::string>{"HiddenEnd@4"});

    anim->SetBool("hidden", false);
    eng.Step(kDt);
    EXPECT_EQ(anim->currentState(), "Idle");
    // Idle animates scale only, so leaving Hidden must put alpha back to 1 rather than keep its
    // last value.
    EXPECT_FLOAT_EQ(TileDrawn().color.a, 1.0f);
}

TEST_F(AnimatorTest, FrozenTimeFreezesTheClip) {
    eng.Step(kDt);
    anim->SetTrigger("pick");
    eng.Step(kDt);
    eng.SetTimeScale(0);
    // Sixteen frames pass, four times what the clip needs, yet its time stays at 0 and no event is
    // sent.
    eng.Run(2, kDt);
    EXPECT_EQ(anim->currentState(), "Picked");
    EXPECT_FLOAT_EQ(anim->stateTime(), 0.0f);
    EXPECT_TRUE(listener->events.empty());
}

}  // namespace
