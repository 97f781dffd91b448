// What the game tells a watcher of the level in play: how it ended, the stars it pays, the tiles
// it leaves stranded.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/control/play_status.h"
#include "game/rules/ui_stars_manager.h"
#include "game/scenes/scene_fixture.h"
#include "game/screens/menu_manager.h"

namespace scenes_test {
namespace {

using PlayStatusTest = GameTest;

// Checks what can be read off a level: its outcome, the stars on show and the tiles left stranded.
// The tests open a real Classic Easy level and then set states, panels or tiles by hand, which
// ties a reading to one known cause instead of to a played-out game. Two of them also ask before
// OpenHome, when the answer has to be None or zero.
TEST_F(PlayStatusTest, TheOutcomeFollowsTheStateAndThePanelShown) {
    EXPECT_EQ(CurrentOutcome(), LevelOutcome::None);  // no level
    OpenHome();
    OpenMode(names::kClassicButton, names::kModeClassicEasy);
    Press(FindIn(names::kStartPanel, names::kPlayButton));
    engine.Step(kDt);
    GameManager* gm = GameManager::Instance;
    MenuManager* menu = MenuManager::Instance;
    EXPECT_EQ(CurrentOutcome(), LevelOutcome::None);

    struct Case {
        GameState state;
        GameObject* panel;  // shown for the case, if any
        LevelOutcome outcome;
    };
    // The panel tells the losses apart: GameOver with the out-of-time panel is LostTime, while
    // GameOver with no panel is LostSwaps. The out-of-swap panel means a loss even while the state
    // is Playing.
    const Case cases[] = {
        {GameState::Playing, nullptr, LevelOutcome::None},
        {GameState::Pause, nullptr, LevelOutcome::None},
        {GameState::GameSuccess, nullptr, LevelOutcome::Won},
        {GameState::GameOver, menu->GUI_ShowRunOutOfTime, LevelOutcome::LostTime},
        {GameState::GameOver, nullptr, LevelOutcome::LostSwaps},
        {GameState::GameOver, menu->GUI_OutOfSwap, LevelOutcome::LostSwaps},
        // A wrong pair where no mistake is allowed.
        {GameState::Playing, menu->GUI_OutOfSwap, LevelOutcome::LostSwaps},
    };
    for (const Case& c : cases) {
        gm->State = c.state;
        if (c.panel) c.panel->SetActive(true);
        EXPECT_EQ(CurrentOutcome(), c.outcome) << static_cast<int>(c.state);
        // Without this the out-of-time panel would stay up for the next row, which expects
        // LostSwaps with no panel.
        if (c.panel) c.panel->SetActive(false);
    }
}

TEST_F(PlayStatusTest, StarsAreReadWhileTheLevelCompletePanelShows) {
    OpenHome();
    OpenMode(names::kClassicButton, names::kModeClassicEasy);
    EXPECT_EQ(StarsOnShow(engine), std::nullopt);
    MenuManager* menu = MenuManager::Instance;
    auto* bar = engine.FindObjectOfType<UI_StarsManager>();
    ASSERT_NE(bar, nullptr);
    for (GameObject* panel : {menu->GUI_Success, menu->GUI_WIN}) {
        panel->SetActive(true);
        // Set after the panel opens, so switching it on cannot overwrite the 2 read next.
        bar->numberStar = 2;
        EXPECT_EQ(StarsOnShow(engine), 2);
        panel->SetActive(false);
        // The test leaves numberStar alone, so it is the closed panel that must turn the answer
        // into nullopt.
        EXPECT_EQ(StarsOnShow(engine), std::nullopt);
    }
}

TEST_F(PlayStatusTest, AStrandedTileIsOneWhosePictureNoOtherTileShows) {
    EXPECT_EQ(StrandedTiles(), 0);  // no board
    OpenHome();
    OpenMode(names::kClassicButton, names::kModeClassicEasy);
    HandleGameplay* board = HandleGameplay::Instance;
    EXPECT_EQ(StrandedTiles(), 0);
    // Switch off one tile of two pictures each: their twins are left alone.
    std::vector<int> seen;
    for (OnetItem* tile : board->onetItems) {
        if (seen.size() == 2) break;
        // The count below ignores whether a tile is enabled, so a twin would also count 2; without
        // this skip both tiles of a pair would go.
        if (std::find(seen.begin(), seen.end(), tile->ID) != seen.end()) continue;
        int count = 0;
        for (const OnetItem* other : board->onetItems)
            count += other->ID == tile->ID ? 1 : 0;
        // The tile counts itself, so 2 means a pair, and switching one off strands the other. With
        // four of a picture, three would still match each other.
        if (count != 2) continue;
        seen.push_back(tile->ID);
        tile->SetEnabled(false);
    }
    // Stops here if the board held fewer than two such pairs, as the count below would then mean
    // nothing.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(StrandedTiles(), 2);
}

}  // namespace
}  // namespace scenes_test
