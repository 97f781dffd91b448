// Keyboard play of whole runs: what the focus frame may reach, where the arrows and Tab go, and
// what the back key closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "engine/core/engine.h"
#include "engine/platform/dialog.h"
#include "engine/prefs/player_prefs.h"
#include "game/board/handle_gameplay.h"
#include "game/board/onet_item.h"
#include "game/rules/game_manager.h"
#include "game/scenes/scene_names.h"
#include "game/scenes/scenes.h"

namespace frontend {
namespace {

using engine::Engine;
using engine::GameObject;
using engine::Vec2;
using testing::IsTile;
using Key = InputRouter::Key;

// One call per frame once play has started, with the count of earlier calls; false ends the run.
using Step = std::function<bool(int step, Engine&, InputRouter&, const Letterbox&)>;

// Runs one headless level and hands over to the step once the opening is through. The scratch
// directory and the opening are locals that the callback and the options rely on, so they have to
// outlive the RunNull call, which returns only when the run is over.
RunResult PlayLevel(game::GameMode mode, uint64_t seed, const Step& step) {
    testing::ScratchDir dir;
    testing::Opening opening;
    int n = 0;
    return frontend::RunNull(testing::Headless(mode, seed, dir),
                             [&](Engine& e, InputRouter& input, const Letterbox& box) {
                                 // Frames spent on the opening don't advance n, so step 0 is the
                                 // first frame of play.
                                 if (!opening.Advance(e, input, box)) return true;
                                 return step(n++, e, input, box);
                             });
}

// Climbs from the object itself through its parents, so the root counts as within itself. A null
// object gives false, and so does a null root, which makes a missing panel fail the caller's
// check.
bool Within(const GameObject* go, const GameObject* root) {
    for (const engine::Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == root) return true;
    return false;
}

// A key with the unit vector it stands for in world space, where y grows upwards.
struct Way {
    const char* name;
    Key key;
    Vec2 dir;
};
const Way kWays[] = {{"right", Key::Right, {1, 0}},
                     {"left", Key::Left, {-1, 0}},
                     {"up", Key::Up, {0, 1}},
                     {"down", Key::Down, {0, -1}}};

TEST(Keyboard, TabStepsThroughTheButtonsOnlyAndTheArrowsThroughTheTilesOnly) {
    std::vector<std::string> tabbed;
    std::vector<std::string> arrowedOff;  // what the arrows reached that is no tile
    auto play = [&](int step, Engine& e, InputRouter& in, const Letterbox& box) {
        // All the presses are made in the first frame of play, with no engine step between them.
        if (step > 0) return false;
        for (int k = 0; k < 12; ++k) {
            EXPECT_TRUE(in.Press(e, Key::Next));
            tabbed.push_back(in.focus() ? in.focus()->name : "<none>");
        }
        // Down and down again: the arrows stop at the board's lowest row, above the HUD.
        for (int k = 0; k < 20; ++k) {
            // Four times down, then once left, so the 20 presses try the lowest row from several
            // columns. The focus still stands where the Tab loop left it, so the first arrow also
            // has to bring it over to a tile.
            in.Press(e, k % 5 == 4 ? Key::Left : Key::Down);
            // A lost focus is recorded as an empty name and so fails the test as well.
            if (!IsTile(in.focus())) arrowedOff.push_back(in.focus() ? in.focus()->name : "");
        }
        return false;
    };
    RunResult r = PlayLevel(game::GameMode::ClassicHard, 11, play);
    ASSERT_EQ(r.exitCode, 0);
    for (const char* button : {game::names::kPauseButton, game::names::kHintButton,
                               game::names::kSwapButton, game::names::kTimeButton})
        EXPECT_NE(std::find(tabbed.begin(), tabbed.end(), button), tabbed.end()) << button;
    // rfind with position 0 can match only at the start, so this tests for the prefix "Tile".
    for (const std::string& name : tabbed)
        EXPECT_EQ(name.rfind("Tile", 0), std::string::npos) << "Tab reached the tile " << name;
    EXPECT_EQ(arrowedOff, std::vector<std::string>{});
}

// For each direction, works out from the tiles' world positions which ones lie in line with the
// focus, empties all of them but the farthest and expects one key press to jump the whole gap. The
// entire check runs inside a single callback, which steps the engine itself.
TEST(Keyboard, AnArrowGoesToTheNearestLiveTileInItsLineOverEmptyCells) {
    int checked = 0;
    RunResult r =
        PlayLevel(game::GameMode::ClassicHard, 11,
                  [&](int, Engine& e, InputRouter& in, const Letterbox& box) {
                      auto& tiles = game::HandleGameplay::Instance->onetItems;
                      for (const Way& way : kWays) {
                          // The previous direction left its line switched off; each one starts
                          // from a full board.
                          for (game::OnetItem* t : tiles)
                              t->gameObject().SetActive(true);
                          e.Step(1.0 / 30);
                          // Without a focus the next arrow shows one near the middle instead of
                          // moving on from the last direction's end.
                          in.HideFocus();
                          EXPECT_TRUE(in.Press(e, way.key));  // shows the focus on a middle tile
                          GameObject* from = in.focus();
                          if (!IsTile(from)) {
                              ADD_FAILURE() << way.name << ": the first arrow shows no tile";
                              return false;
                          }
                          // The tiles in the focus's line that way, nearest first.
                          Vec2 at = InputRouter::WorldCentre(*from);
                          // Half a tile is the margin for both tests below: it keeps out the
                          // focused tile itself, whose distance is 0, and the tiles of
                          // neighbouring lines.
                          float half = InputRouter::WorldSize(*from).x / 2;
                          std::vector<std::pair<float, GameObject*>> line;
                          for (game::OnetItem* t : tiles) {
                              Vec2 v = InputRouter::WorldCentre(t->gameObject()) - at;
                              // The dot product gives the distance in the key's direction, the
                              // cross product the distance to the side. For Up, (0, 1), a tile at
                              // offset (0.1, 2) has along = 2 and across = 0.1; one lying below
                              // has a negative along and drops out.
                              float along = v.x * way.dir.x + v.y * way.dir.y;
                              float across = std::abs(v.x * way.dir.y - v.y * way.dir.x);
                              if (along > half && across < half)
                                  line.emplace_back(along, &t->gameObject());
                          }
                          // Pairs compare by their first member, so the farthest tile ends up at
                          // the back.
                          std::sort(line.begin(), line.end());
                          // With three tiles, two are emptied and the third is the target, so the
                          // gap is at least two cells wide.
                          if (line.size() < 3) {
                              ADD_FAILURE() << way.name << ": too short a line, " << line.size();
                              return false;
                          }
                          // Empty every cell of the line but the farthest: linked pairs leave such
                          // gaps.
                          for (size_t k = 0; k + 1 < line.size(); ++k)
                              line[k].second->SetActive(false);
                          e.Step(1.0 / 30);
                          EXPECT_TRUE(in.Press(e, way.key)) << way.name;
                          // Tiles in other lines are still live and may be nearer; the arrow must
                          // not turn aside to them.
                          EXPECT_EQ(in.focus(), line.back().second)
                              << way.name << ": went to " << in.focus()->name << " instead of "
                              << line.back().second->name;
                          ++checked;
                      }
                      for (game::OnetItem* t : tiles)
                          t->gameObject().SetActive(true);
                      return false;
                  });
    ASSERT_EQ(r.exitCode, 0);
    // One for each direction; an early return above leaves the count short.
    EXPECT_EQ(checked, 4);
}

TEST(Keyboard, TheFocusFrameNeverShowsOnWhatAPanelCovers) {
    bool checked = false;
    RunResult r = PlayLevel(
        game::GameMode::ClassicEasy, 4,
        [&](int step, Engine& e, InputRouter& in, const Letterbox& box) {
            // The offer is opened in one step and examined in the next, so returning true here
            // gives the run a frame to bring it up.
            if (step == 0) {
                // Onto the hint button, and press it with no hint left: its offer opens.
                for (int k = 0;
                     k < 10 && !(in.focus() && in.focus()->name == game::names::kHintButton); ++k)
                    in.Press(e, Key::Next);
                EXPECT_EQ(in.focus()->name, game::names::kHintButton);
                // Set just before the press, so that the button finds no hint to spend.
                game::GameManager::Instance->HintLeft = 0;
                EXPECT_TRUE(in.Press(e, Key::Activate));
                return true;
            }
            GameObject* offer = e.Find(game::names::kHintOfferPanel);
            EXPECT_TRUE(offer);
            // No frame at all is accepted here; one that does show must be on the offer.
            if (auto frame = in.FocusFrame(e)) {
                EXPECT_TRUE(Within(in.focus(), offer)) << "the frame is on " << in.focus()->name;
            }
            // Tab reaches only the offer's controls now.
            for (int k = 0; k < 6; ++k) {
                in.Press(e, Key::Next);
                EXPECT_TRUE(Within(in.focus(), offer)) << in.focus()->name;
            }
            // The expectations above count for nothing if the run ends before this step, so the
            // flag is checked afterwards.
            checked = true;
            return false;
        });
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(checked);
}

// From the start-up scene to the home screen, the consent answered.
bool AtHome(Engine& e, InputRouter& input, const Letterbox& box) {
    // Answering the consent uses up this call; the caller asks again on a later frame.
    if (auto* p = game::desktop::InstalledDesktopPlatform(); p && p->privacyShowing()) {
        input.TapWorld(e, box, InputRouter::WorldCentre(p->privacyAgreeButton()->gameObject()));
        return false;
    }
    // The scene's name alone isn't enough: the button must be open to a tap, and the consent must
    // be stored as 1, with 0 standing for no answer yet.
    return e.activeScene().name == game::kHomeSceneName &&
           InputRouter::FindTappable(e, game::names::kClassicButton) &&
           engine::PlayerPrefs::GetInt("agreePrivacyPolicy", 0) == 1;
}

TEST(Keyboard, EscapeOnTheHomeScreenAsksToQuitAndQuitEndsTheRunSaved) {
    testing::ScratchDir dir;
    Options o = testing::Headless(game::GameMode::ClassicEasy, 2, dir);
    // Without a mode the run begins at the start-up scene instead of in a level.
    o.mode.reset();
    int step = 0;
    bool asked = false, panelClosedFirst = false;
    RunResult r = frontend::RunNull(o, [&](Engine& e, InputRouter& in, const Letterbox& box) {
        // Asked only until the first step is taken, since the panel opened there changes what can
        // be tapped.
        if (step == 0 && !AtHome(e, in, box)) return true;
        // Moves on by one per callback, so each case sees the outcome of the one before after the
        // run has gone on.
        switch (step++) {
            case 0:  // an open panel closes first
                in.TapWorld(e, box,
                            InputRouter::WorldCentre(
                                *InputRouter::FindTappable(e, game::names::kClassicButton)));
                break;
            case 1:
                EXPECT_TRUE(in.Press(e, Key::Escape));
                break;
            case 2:
                // The first Escape must have closed the panel and done no more, so no dialog may
                // be open yet.
                panelClosedFirst = !e.Find(game::names::kClassicPanel) && !engine::Dialog::IsOpen();
                // Written just before quitting and never saved by the test, so it shows whether
                // the quit saves.
                engine::PlayerPrefs::SetInt("unsaved", 7);
                EXPECT_TRUE(in.Press(e, Key::Escape));
                break;
            case 3:
                // Exactly one call, so the Escape that closed the panel didn't ask as well.
                asked = engine::Dialog::IsOpen() &&
                        game::desktop::InstalledDesktopPlatform()->CallCount("showExit") == 1;
                // The focus frame is on the question, not on the screen under it.
                EXPECT_TRUE(in.Press(e, Key::Next));
                EXPECT_EQ(in.focus()->name, "Button");
                EXPECT_TRUE(engine::Dialog::Press("Quit"));
                break;
            default:
                ADD_FAILURE() << "the run went on after Quit";
                return false;
        }
        return true;
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(panelClosedFirst);
    EXPECT_TRUE(asked);
    // Cases 0 to 3 ran once each, and nothing was called after Quit.
    EXPECT_EQ(step, 4);
    engine::Engine reader;
    // Reads the settings file once the run is over; the default of 0 would show that the 7 never
    // reached it. The scratch directory is held by the test itself, so the file is still there.
    engine::PlayerPrefs::Open(dir.path() / "settings.sqlite3");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("unsaved", 0), 7);
}

}  // namespace
}  // namespace frontend
