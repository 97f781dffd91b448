// What back, hint, swap, pause and activate mean in each state of the game, headless.
#include <functional>
#include <string>

#include "engine/platform/dialog.h"
#include "game/control/game_commands.h"
#include "game/control/tap_targets.h"
#include "game/scenes/scene_fixture.h"
#include "game/screens/menu_manager.h"

namespace scenes_test {
namespace {

// Drives GameCommands against a real game scene and checks which commands are taken and what they
// change. StartPlaying walks from the home screen into a running level, Running sums up what
// counts as play, and the commands act on the engine the fixture inherits. Panels are looked at
// after an engine step, so the usual order is command, Step(kDt), then check. The parameterised
// suite covers panels that Back closes over the play; the single tests cover pause, the home
// screen, message boxes and a start with no screen opened.
class GameCommandsTest : public GameTest {
protected:
    // Into a level of Classic Easy, play started.
    void StartPlaying() {
        OpenHome();
        OpenMode(names::kClassicButton, names::kModeClassicEasy);
        Press(FindIn(names::kStartPanel, names::kPlayButton));
        // The condition never holds, so stepping goes on to the 0.5 limit.
        StepUntil([] { return false; }, 0.5);  // the start panel's closing
        // A fatal assertion leaves just this helper; the calling test carries on after it.
        ASSERT_EQ(GameManager::Instance->State, GameState::Playing);
    }
    // The null test comes first, so asking before a level exists gives false. The state alone is
    // not enough: isPlaying must be set and the pause panel hidden as well.
    bool Running() const {
        GameManager* gm = GameManager::Instance;
        return gm && gm->State == GameState::Playing && gm->isPlaying &&
               !MenuManager::Instance->GUI_Pause->activeInHierarchy();
    }

    GameCommands commands{engine};
};

// How a case opens a panel over the play.
struct PanelCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold
    // letters, digits or underscores.
    const char* name;
    const char* panel;
    // Receives the engine and the commands as arguments because the cases are made outside any
    // fixture and have nothing to capture.
    std::function<void(Engine&, GameCommands&)> open;
};

// googletest finds this by argument-dependent lookup, so it must stay in PanelCase's namespace; a
// failure then shows the case's name instead of raw bytes.
void PrintTo(const PanelCase& c, std::ostream* os) {
    *os << c.name;
}

class BackClosesPanel : public GameCommandsTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(BackClosesPanel, AndPlayGoesOn) {
    const PanelCase& c = GetParam();
    StartPlaying();
    c.open(engine, commands);
    engine.Step(kDt);
    // Fatal on purpose: with no panel open, Back would pause the level and still return true, and
    // the next check would pass for the wrong reason.
    ASSERT_TRUE(Shown(c.panel));
    EXPECT_TRUE(commands.Back());
    engine.Step(kDt);
    EXPECT_FALSE(Shown(c.panel));
    // Also catches a Back that closes the panel but pauses the level in the same call.
    EXPECT_TRUE(Running());
}

INSTANTIATE_TEST_SUITE_P(Panels, BackClosesPanel,
                         ::testing::Values(PanelCase{"OutOfHints", names::kHintOfferPanel,
                                                     [](Engine&, GameCommands& c) {
                                                         // With none left, Hint opens the offer instead of
                                                         // spending one, and still returns true.
                                                         GameManager::Instance->HintLeft = 0;
                                                         EXPECT_TRUE(c.Hint());
                                                     }},
                                           PanelCase{"OutOfSwaps", names::kSwapOfferPanel,
                                                     [](Engine&, GameCommands& c) {
                                                         GameManager::Instance->SwapLeft = 0;
                                                         EXPECT_TRUE(c.Swap());
                                                     }},
                                           PanelCase{"MoreTime", names::kTimerOfferPanel,
                                                     [](Engine& e, GameCommands& c) {
                                                         // This panel is opened by activating a HUD button,
                                                         // which must be reachable by a tap at that moment.
                                                         GameObject* time =
                                                             FindTappable(e, names::kTimeButton);
                                                         ASSERT_TRUE(time);
                                                         EXPECT_TRUE(c.Activate(*time));
                                                     }},
                                           PanelCase{"NoMoreLinks", names::kCantLinkPanel,
                                                     [](Engine&, GameCommands&) {
                                                         // The menu is asked directly here; no command is
                                                         // used to open this panel.
                                                         MenuManager::Instance->ShowCantLinkBoard();
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameCommandsTest, BackAndPauseTogglePauseAndAPausedLevelTakesNoHint) {
    StartPlaying();
    GameManager* gm = GameManager::Instance;
    // Starting counts are read, not assumed: from 3, say, one use gives 2, and the later checks
    // against hints - 1 show that a refused hint costs nothing.
    const int hints = gm->HintLeft, swaps = gm->SwapLeft;
    EXPECT_TRUE(commands.Hint());
    EXPECT_TRUE(commands.Swap());
    EXPECT_EQ(gm->HintLeft, hints - 1);
    EXPECT_EQ(gm->SwapLeft, swaps - 1);

    EXPECT_TRUE(commands.Back());
    engine.Step(kDt);
    EXPECT_EQ(gm->State, GameState::Pause);
    // Time stands still from here, yet the engine steps below must still carry out the resume.
    EXPECT_EQ(engine.timeScale(), 0.0f);
    EXPECT_TRUE(Shown(names::kPausePanel));
    // The pause panel covers the hint button: the press lands on the panel.
    EXPECT_FALSE(commands.Hint());
    EXPECT_EQ(gm->HintLeft, hints - 1);
    EXPECT_TRUE(commands.Back());
    engine.Step(kDt);
    EXPECT_TRUE(Running());

    // Pause works as a toggle like Back: the first call stops play and the second resumes it.
    EXPECT_TRUE(commands.Pause());
    engine.Step(kDt);
    EXPECT_EQ(gm->State, GameState::Pause);
    EXPECT_TRUE(commands.Pause());
    engine.Step(kDt);
    EXPECT_TRUE(Running());

    // The no-link panel lies over the HUD: the hint key takes nothing past it.
    MenuManager::Instance->ShowCantLinkBoard();
    engine.Step(kDt);
    ASSERT_TRUE(Shown(names::kCantLinkPanel));
    EXPECT_FALSE(commands.Hint());
    EXPECT_EQ(gm->HintLeft, hints - 1);
    // Clears the panel so that the offer below opens over running play.
    EXPECT_TRUE(commands.Back());
    engine.Step(kDt);

    // An offer has stopped play: pause does not reach past it.
    gm->HintLeft = 0;
    EXPECT_TRUE(commands.Hint());
    engine.Step(kDt);
    ASSERT_TRUE(Shown(names::kHintOfferPanel));
    EXPECT_FALSE(commands.Pause());
    // The state is checked besides the return value, in case Pause reports false but pauses all
    // the same.
    EXPECT_NE(gm->State, GameState::Pause);
}

TEST_F(GameCommandsTest, OnTheHomeScreenBackClosesThePanelThenAsksToQuit) {
    OpenHome();
    Press(Find(names::kClassicButton));
    engine.Step(kDt);
    ASSERT_TRUE(Shown(names::kClassicPanel));
    // Drops calls recorded on the way here, so the showExit counts below start from 0.
    host->calls.clear();
    EXPECT_TRUE(commands.Back());
    engine.Step(kDt);
    EXPECT_FALSE(Shown(names::kClassicPanel));
    EXPECT_EQ(host->Count("showExit"), 0);
    EXPECT_TRUE(commands.Back());
    // No step comes between: the request must reach the host within Back itself.
    EXPECT_EQ(host->Count("showExit"), 1);

    // While a mode loads, nothing is open to close and there is no question to ask.
    Press(Find(names::kClassicButton));
    engine.Step(kDt);
    Press(Find(names::kModeClassicEasy));
    ASSERT_TRUE(Shown(names::kHomeLoading));
    EXPECT_FALSE(commands.Back());
    // Still 1, the request from before the loading began.
    EXPECT_EQ(host->Count("showExit"), 1);
}

TEST_F(GameCommandsTest, BackClosesAMessageBoxBeforeThePanelUnderIt) {
    OpenHome();
    Press(Find(names::kClassicButton));
    engine.Step(kDt);
    bool pressed = false;
    engine::Dialog::Show("Sure?", {{"Yes", [&] { pressed = true; }}}, true);
    engine.Step(kDt);
    ASSERT_TRUE(engine::Dialog::IsOpen());
    EXPECT_TRUE(commands.Back());
    EXPECT_FALSE(engine::Dialog::IsOpen());
    // Dismissing the box with Back must not count as choosing its button.
    EXPECT_FALSE(pressed);
    engine.Step(kDt);
    // One Back takes away one layer: the box is gone and the panel stays for the next call.
    EXPECT_TRUE(Shown(names::kClassicPanel));
}

TEST_F(GameCommandsTest, WithoutAnythingToGoBackFromBackDoesNothing) {
    // No screen is opened first, so each command has to refuse without a level to act on.
    EXPECT_FALSE(commands.Back());
    EXPECT_FALSE(commands.Hint());
    EXPECT_FALSE(commands.Swap());
    EXPECT_FALSE(commands.Pause());
}

}  // namespace
}  // namespace scenes_test
