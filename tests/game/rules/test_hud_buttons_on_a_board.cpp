/*
 * Presses the HUD's hint and swap buttons with a dealt board present, so that both the stock and
 * the board's own reaction can be checked. The fixture adds a 2 by 2 board to the loaded play
 * scene, lets it settle and starts play. Tests then set the stock, and where needed a picked tile,
 * before they press.
 */
#include <gtest/gtest.h>

#include "game/board/onet_item.h"
#include "game/common/sprites.h"
#include "rules_fixture.h"

namespace rules_test {
namespace {

// A plain tile: picture, collider and the tile behaviour, nothing more.
Template PlainTile() {
    // The function fills in the root object of a tile. The image is made first because the tile
    // behaviour is given its address.
    return {"Tile", [](GameObject& root) {
                root.transform().SetIsRect(true);
                root.transform().SetSize({100, 100});
                auto& image = root.AddComponent<Image>();
                root.AddComponent<BoxCollider2D>().size = {100, 100};
                root.AddComponent<Animator>();
                root.AddComponent<OnetItem>().itemImage = &image;
            }};
}

class HudButtonsTest : public RulesTest {
protected:
    HudButtonsTest() {
        engine.Build([&] {
            GameObject& canvas = CreateCanvas(engine, "BoardCanvas");
            GameObject& go = engine.CreateUiObject("Board", &canvas.transform(), {200, 200});
            go.AddComponent<GridLayoutGroup>();
            board = &go.AddComponent<HandleGameplay>();
            board->rowItems = 2;
            board->columnItem = 2;
            board->sizeOfItem = 100;
            board->itemSprites = {sprites::Picture(0)};  // every tile matches every other
            board->onetObj = PlainTile();
        });
        engine.Run(1.5, 0.1);  // dealt, shown and settled
        // Play starts only after the deal, so tests begin with the tiles in place and no time
        // used.
        StartPlaying();
    }
    HandleGameplay* board = nullptr;
};

TEST_F(HudButtonsTest, HintSpendsOneAndDropsThePickedTile) {
    ASSERT_EQ(board->onetItems.size(), 4u);
    // A tile is picked beforehand so that its release can be seen. The last hint still works: 1
    // becomes 0 and the offer stays shut.
    board->startItem = board->onetItems[0];
    gm().HintLeft = 1;
    scene.hud->Hint();
    EXPECT_EQ(gm().HintLeft, 0);
    EXPECT_FALSE(board->startItem);
    EXPECT_TRUE(board->hint1 && board->hint2);
    EXPECT_TRUE(gm().isPlaying);
    EXPECT_FALSE(scene.hintOffer->activeSelf());
}

// With no pair to show, the hint reshuffles for free, but the hint itself is spent.
TEST_F(HudButtonsTest, AHintOnABoardWithoutAPairStillCostsOneHint) {
    // Gives the four tiles the numbers 0 to 3 and a picture each, so no two match. Reshuffling
    // cannot create a pair either, which is why no hint is marked afterwards.
    for (size_t k = 0; k < board->onetItems.size(); ++k)
        board->onetItems[k]->Init(sprites::Picture(static_cast<int>(k)), static_cast<int>(k), false,
                                  false);
    ASSERT_FALSE(board->FindLinkablePair());
    LogCapture log;
    gm().HintLeft = 2;
    gm().SwapLeft = 3;
    scene.hud->Hint();
    EXPECT_EQ(gm().HintLeft, 1);
    EXPECT_EQ(gm().SwapLeft, 3);
    EXPECT_TRUE(log.Contains("No Item Available, Swap for free"));
    EXPECT_EQ(OneShots("swap"), 1);
    EXPECT_FALSE(board->hint1 || board->hint2);
    EXPECT_TRUE(gm().isPlaying);
}

TEST_F(HudButtonsTest, SwapSpendsOneAndDropsThePickedTile) {
    board->startItem = board->onetItems[1];
    gm().SwapLeft = 1;
    scene.hud->Swap();
    EXPECT_EQ(gm().SwapLeft, 0);
    EXPECT_FALSE(board->startItem);
    EXPECT_TRUE(gm().isPlaying);
    EXPECT_FALSE(scene.swapOffer->activeSelf());
}

TEST_F(HudButtonsTest, BoardHandsItsLimitToTheCountdown) {
    // The fixture has already started a game, so after changing the limit StartGame must run again
    // to pass it on. No time has been used, so the full 60 shows.
    board->timer = 60;
    gm().StartGame();
    engine.Step(0);
    EXPECT_EQ(scene.timer->text, "60");
}

}  // namespace
}  // namespace rules_test
