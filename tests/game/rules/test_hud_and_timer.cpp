/*
 * Checks what the HUD shows and does from frame to frame: its texts, the countdown with its bar
 * and warning sound, the offers for time, hints and swaps, and the combo ring. Tests of the
 * display write time, stock or Combo straight into the controller and step the engine before
 * reading the widgets, because those follow on a later frame. The time limit is 300 seconds here
 * unless a test sets Timer. An open offer stops the clock through isPlaying, which AddTimer or
 * UnPause switches on again.
 */
#include <gtest/gtest.h>

#include "engine/core/facades.h"
#include "rules_fixture.h"

namespace rules_test {
namespace {

using HudTest = RulesTest;

TEST_F(HudTest, TextsBeforePlay) {
    // Stored before LoadPlay, which reads them. Level 7 is above 1, so the stored 2 hints and 3
    // swaps are used in place of the mode object's stock.
    GlobalValue::Reach("Easy", 7);
    GlobalValue::HINT("Easy", 2);
    GlobalValue::SWAP("Easy", 3);
    GlobalValue::CurrentScore("Easy", 45);
    GlobalValue::HighScore("Easy", 120);
    LoadPlay();
    EXPECT_EQ(GUI_UI::instance, scene.hud);
    EXPECT_EQ(scene.level->text, "Level 7");
    EXPECT_EQ(scene.score->text, "45");
    EXPECT_EQ(scene.bestScore->text, "120");
    EXPECT_EQ(scene.hint->text, "2");
    EXPECT_EQ(scene.swap->text, "3");
    EXPECT_EQ(scene.timer->text, "---");
    EXPECT_FALSE(scene.comboObject->activeSelf());
    engine.Run(1.0, 0.1);
    EXPECT_EQ(scene.timer->text, "---");
}

TEST_F(HudTest, StockRaisedDuringPlayShowsOnTheNextFrame) {
    StartPlaying();
    gm().SwapLeft += 3;
    // A negative score is shown as it is, with no clamp at zero.
    gm().Score = -5;
    engine.Step(0);
    EXPECT_EQ(scene.swap->text, "18");
    EXPECT_EQ(scene.score->text, "-5");
}

TEST_F(HudTest, CountdownRoundsHalfToEvenAndLosesHalfASecondLate) {
    struct Case {
        float used;
        const char* shown;
        bool lost;
    };
    // The text is 300 minus the used time, rounded half to even: 297.5 leaves 2.5 and shows 2,
    // while 298.5 leaves 1.5 and shows 2 as well. The loss comes when the rounded number falls
    // below zero, so 300.5 leaves -0.5, shows 0 and plays on, but 300.6 shows -1 and ends the
    // game.
    const Case cases[] = {{0, "300", false},    {150, "150", false},  {297.5f, "2", false},
                          {298.5f, "2", false}, {299.4f, "1", false}, {300, "0", false},
                          {300.5f, "0", false}, {300.6f, "-1", true}};
    for (Case c : cases) {
        SCOPED_TRACE(c.used);
        LoadPlay();
        StartPlaying();
        gm().time = c.used;
        engine.Step(0);
        EXPECT_EQ(scene.timer->text, c.shown);
        EXPECT_EQ(gm().State, c.lost ? GameState::GameOver : GameState::Playing);
        EXPECT_EQ(gm().isPlaying, !c.lost);
        // The bar follows the unrounded time and stops at 0: 150 used gives 0.5, and 300.6 gives
        // 0, not a negative scale.
        const float bar = scene.timerBar->transform().localScale().x;
        EXPECT_NEAR(bar, std::max(0.0f, 1 - c.used / 300), 1e-5);
    }
}

// The countdown sounds the warning from the moment it shows 2, and stops it at 3 or more.
TEST_F(HudTest, CountdownSoundsTheWarningBelowThreeSeconds) {
    struct Case {
        float used;
        bool warning;
    };
    StartPlaying();
    AudioSource* warning = scene.sound->warningSource();
    // One game runs through all rows, so their order matters: the sound must also switch off
    // again. 297.4 leaves 2.6, shows 3 and is silent; 297.6 leaves 2.4, shows 2 and sounds; 290
    // leaves 10 and silences it.
    for (Case c : {Case{297.4f, false}, Case{297.6f, true}, Case{298.5f, true}, Case{300.4f, true},
                   Case{290, false}, Case{297.5f, true}, Case{296.5f, false}}) {
        gm().time = c.used;
        engine.Step(0);
        EXPECT_EQ(warning->isPlaying(), c.warning) << c.used << " shows " << scene.timer->text;
    }
}

TEST_F(HudTest, CountdownStandsStillOutsidePlay) {
    StartPlaying();
    gm().time = 100;
    engine.Step(0);
    EXPECT_EQ(scene.timer->text, "200");
    gm().Pause();
    // While paused, the text must ignore this change; after the resume it catches up with 300 -
    // 250 = 50.
    gm().time = 250;
    engine.Step(0);
    EXPECT_EQ(scene.timer->text, "200");
    gm().Pause();  // resumes
    engine.Step(0);
    EXPECT_EQ(scene.timer->text, "50");
}

TEST_F(HudTest, LossOnTimeKeepsTheReachedLevel) {
    GlobalValue::Reach("Easy", 4);
    LoadPlay();
    StartPlaying();
    // The limit can still be changed after play has begun. The loss waits until the remainder
    // rounds to -1, a little over half a second past 10, so the run lasts 11 seconds.
    gm().Timer = 10;
    engine.Run(11.0, 0.1);
    EXPECT_EQ(gm().State, GameState::GameOver);
    EXPECT_EQ(scene.timer->text, "-1");
    EXPECT_EQ(GlobalValue::Reach("Easy"), 4);
}

TEST_F(HudTest, AddTimerGivesTimeBackButNeverBelowZero) {
    struct Case {
        float used, after;
    };
    // The 30 seconds come off the used time: 100 becomes 70, while 20 would become -10 and is held
    // at 0. The call also starts the clock again.
    for (Case c : {Case{20, 0}, Case{100, 70}, Case{30, 0}}) {
        SCOPED_TRACE(c.used);
        gm().time = c.used;
        gm().isPlaying = false;
        scene.hud->AddTimer(30);
        EXPECT_EQ(gm().time, c.after);
        EXPECT_TRUE(gm().isPlaying);
    }
}

TEST_F(HudTest, ExtraTimeOfferStopsTheClockOnlyWhenItApplies) {
    StartPlaying();
    gm().time = 50;
    scene.hud->Timer();
    EXPECT_FALSE(gm().isPlaying);
    EXPECT_TRUE(scene.timerOffer->activeSelf());
    engine.Run(1.0, 0.1);
    EXPECT_EQ(gm().time, 50.0f);

    scene.hud->AddTimer(30);
    EXPECT_EQ(gm().time, 20.0f);
    EXPECT_TRUE(gm().isPlaying);
    EXPECT_FALSE(scene.timerOffer->activeSelf());

    // In a time challenge the button leaves the clock running.
    gm().isTimeChallenge = true;
    scene.hud->Timer();
    EXPECT_TRUE(gm().isPlaying);

    gm().isTimeChallenge = false;
    // The same holds once all 300 seconds are used.
    gm().time = 300;
    scene.hud->Timer();
    EXPECT_TRUE(gm().isPlaying);
}

TEST_F(HudTest, ButtonsWithoutStockOpenTheOfferAndStopTheClock) {
    StartPlaying();
    gm().HintLeft = 0;
    scene.hud->Hint();
    EXPECT_FALSE(gm().isPlaying);
    EXPECT_EQ(gm().HintLeft, 0);
    EXPECT_TRUE(scene.hintOffer->activeSelf());

    gm().isPlaying = true;
    // A stock below zero counts as empty, just as 0 does, and the refused press does not lower it
    // further.
    gm().SwapLeft = -1;
    scene.hud->Swap();
    EXPECT_FALSE(gm().isPlaying);
    EXPECT_EQ(gm().SwapLeft, -1);
    EXPECT_TRUE(scene.swapOffer->activeSelf());
}

// Play is never started here. The empty stock would otherwise open the offers, so only the check
// for play keeps them shut.
TEST_F(HudTest, ButtonsDoNothingWhileNotPlaying) {
    gm().HintLeft = 0;
    gm().SwapLeft = 0;
    scene.hud->Hint();
    scene.hud->Swap();
    scene.hud->Timer();
    EXPECT_FALSE(gm().isPlaying);
    EXPECT_EQ(gm().HintLeft, 0);
    EXPECT_EQ(gm().SwapLeft, 0);
    for (GameObject* offer : {scene.hintOffer, scene.swapOffer, scene.timerOffer})
        EXPECT_FALSE(offer->activeSelf()) << offer->name;
}

TEST_F(HudTest, ResumeSetsPlayingAgain) {
    StartPlaying();
    gm().isPlaying = false;  // an offer was open
    gm().UnPause();
    EXPECT_TRUE(gm().isPlaying);
    EXPECT_EQ(gm().State, GameState::Playing);
}

using ComboTest = RulesTest;

TEST_F(ComboTest, RingRunsFromTheSecondLinkAndEndsTheRun) {
    StartPlaying();
    gm().Combo = 1;
    // Three seconds are longer than the two-second window, yet a run of one link does not expire.
    engine.Run(3.0, 0.1);  // no window while the run has one link
    EXPECT_EQ(gm().Combo, 1);
    EXPECT_FALSE(scene.comboObject->activeSelf());

    gm().Combo = 2;
    engine.Step(0.1);  // the countdown shows the display
    EXPECT_TRUE(scene.comboObject->activeSelf());
    engine.Step(0.1);  // its first step sees the rise
    EXPECT_EQ(scene.comboText->text, "2");
    EXPECT_FLOAT_EQ(scene.ring->fillAmount, 1);
    // One second out of two leaves half the ring.
    engine.Run(1.0, 0.1);
    EXPECT_NEAR(scene.ring->fillAmount, 0.5f, 1e-4);

    gm().Combo = 3;  // a link within the window refills the ring
    engine.Step(0.1);
    EXPECT_FLOAT_EQ(scene.ring->fillAmount, 1);
    EXPECT_EQ(scene.comboText->text, "3");
    // 1.9 seconds after the refill are still inside the window; 2.1 are past it, so Combo falls to
    // 0. The display needs one more step to hide.
    engine.Run(1.9, 0.1);
    EXPECT_EQ(gm().Combo, 3);
    engine.Run(0.2, 0.1);
    EXPECT_EQ(gm().Combo, 0);
    engine.Step(0.1);
    EXPECT_FALSE(scene.comboObject->activeSelf());

    // The ended run also shows in the score: with Combo at 0 a text is worth 5 again.
    const int before = gm().Score;
    gm().ShowFloatingText(std::nullopt, {0, 0}, Color{});
    EXPECT_EQ(gm().Score - before, 5);
}

TEST_F(ComboTest, PauseFreezesTheRing) {
    StartPlaying();
    gm().Combo = 2;
    engine.Run(1.2, 0.1);
    const float fill = scene.ring->fillAmount;
    Time::SetTimeScale(0);
    // Five seconds exceed the window, so a ring running on unscaled time would have emptied and
    // ended the run.
    engine.Run(5.0, 0.1);
    EXPECT_FLOAT_EQ(scene.ring->fillAmount, fill);
    EXPECT_EQ(gm().Combo, 2);
    Time::SetTimeScale(1);
}

TEST_F(ComboTest, EachRiseSetsTheAnimationTrigger) {
    StartPlaying();
    gm().Combo = 2;
    // Two steps are needed: the first shows the display, the second notices the rise and sets the
    // trigger.
    engine.Step(0.1);
    engine.Step(0.1);
    // The trigger is consumed by the animator only when it has a controller; here it stays set.
    EXPECT_TRUE(scene.comboAnim->IsTriggerSet("combo"));
}

}  // namespace
}  // namespace rules_test
