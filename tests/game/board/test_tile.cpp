#include <gtest/gtest.h>

#include "board_fixture.h"
#include "engine/render/draw_list.h"

namespace board_test {
namespace {

bool LooksPicked(const OnetItem& t) {
    return t.imageBox->sprite == t.pickedSprite && t.pickedEffect->activeSelf() &&
           t.anim()->GetBool("ispicked");
}
bool LooksNormal(const OnetItem& t) {
    return t.imageBox->sprite == t.normalSprite && !t.pickedEffect->activeSelf() &&
           !t.anim()->GetBool("ispicked");
}

// A panel where the game controller's wrong-pair report shows in NoMistake.
GameObject& OutOfSwapPanel(LayoutBoard& fx) {
    GameObject& panel = fx.engine.CreateObject("GUI_OutOfSwap");
    panel.SetActive(false);
    fx.menu->GUI_OutOfSwap = &panel;
    return panel;
}

TEST(BoardPick, FirstTapMakesTheStartTile) {
    LayoutBoard fx({"AB", "BA"});
    BoardSounds sounds(fx);
    fx.Tap(0, 0);
    OnetItem* t = fx.At(0, 0);
    EXPECT_EQ(fx.board->startItem.Get(), t);
    EXPECT_TRUE(LooksPicked(*t));
    EXPECT_EQ(t->pickedSprite, sprites::kTilePicked);
    EXPECT_EQ(sounds.All(), std::vector<std::string>{"pick"});
}

// Every rejected second tap: no start tile left, both tiles back to normal, combo broken, the
// wrong pair reported (in NoMistake it opens the out-of-swaps panel) and `wrong` played.
struct WrongCase {
    std::string name;
    std::vector<std::string> layout;
    int r1, c1, r2, c2;
};

class BoardWrongPair : public testing::TestWithParam<WrongCase> {};

TEST_P(BoardWrongPair, BreaksTheComboAndPutsBothDown) {
    const WrongCase& wc = GetParam();
    LayoutBoard fx(wc.layout, BoardSetup{.mode = GameMode::NoMistake});
    GameObject& panel = OutOfSwapPanel(fx);
    BoardSounds sounds(fx);
    fx.gm->Combo = 3;
    fx.TapPair(wc.r1, wc.c1, wc.r2, wc.c2);
    EXPECT_FALSE(fx.board->startItem);
    EXPECT_EQ(fx.gm->Combo, 0);
    EXPECT_TRUE(LooksNormal(*fx.At(wc.r1, wc.c1)));
    EXPECT_TRUE(LooksNormal(*fx.At(wc.r2, wc.c2)));
    EXPECT_EQ(fx.board->onetItems.size(), 4u);
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(sounds.All(), (std::vector<std::string>{"pick", "wrong"}));
}

INSTANTIATE_TEST_SUITE_P(Taps, BoardWrongPair,
                         testing::Values(WrongCase{"SameTileTwice", {"AB", "BA"}, 0, 0, 0, 0},
                                         WrongCase{"OtherPicture", {"AB", "BA"}, 0, 0, 0, 1},
                                         WrongCase{"SamePictureNoPath", {"AB", "BA"}, 0, 0, 1, 1}),
                         [](const testing::TestParamInfo<WrongCase>& info) {
                             return info.param.name;
                         });

TEST(BoardPick, ALinkLeavesNoStartTileAndIsNoWrongPair) {
    LayoutBoard fx({"AAB", "CCB"}, BoardSetup{.mode = GameMode::NoMistake});
    GameObject& panel = OutOfSwapPanel(fx);
    BoardSounds sounds(fx);
    fx.TapPair(0, 0, 0, 1);
    EXPECT_FALSE(fx.board->startItem);
    EXPECT_EQ(fx.board->onetItems.size(), 4u);
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(sounds.All(), (std::vector<std::string>{"pick", "correct"}));
}

TEST(BoardPick, ATileOnItsWayOutCannotBeLinkedAgain) {
    LayoutBoard fx({"AA.A"});
    fx.TapPair(0, 0, 0, 1);
    ASSERT_EQ(fx.board->onetItems.size(), 1u);
    // The tile at (0,1) is still playing its removal; tapping it and the last A does nothing.
    fx.Tap(0, 1);
    EXPECT_FALSE(fx.board->startItem);
    fx.Tap(0, 3);
    fx.Tap(0, 1);
    EXPECT_EQ(fx.board->onetItems.size(), 1u);
    EXPECT_EQ(fx.board->reports().success, 0);
}

// Nor is a tap on it a move at all: neither a pick nor, after another picture's pick, a wrong
// pair that would end a NoMistake game.
TEST(BoardPick, ATapOnATileOnItsWayOutIsIgnored) {
    LayoutBoard fx({"AAB", "CCB"}, BoardSetup{.mode = GameMode::NoMistake});
    GameObject& panel = OutOfSwapPanel(fx);
    fx.TapPair(0, 0, 0, 1);
    fx.gm->Combo = 2;
    BoardSounds sounds(fx);
    fx.Tap(0, 1);
    EXPECT_FALSE(fx.board->startItem);
    fx.Tap(1, 0);
    fx.Tap(0, 1);
    EXPECT_EQ(fx.board->startItem.Get(), fx.At(1, 0));
    EXPECT_EQ(fx.gm->Combo, 2);
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(sounds.All(), std::vector<std::string>{"pick"});
}

TEST(BoardTile, InitShowsExactlyTheMarkersAsked) {
    LayoutBoard fx({"AB"});
    OnetItem* t = fx.At(0, 0);
    t->Init(sprites::Picture(3), 3, true, true);
    EXPECT_TRUE(t->isLocked());
    EXPECT_TRUE(t->isExplosion());
    EXPECT_EQ(t->itemImage->sprite, sprites::Picture(3));
    t->Init(sprites::Picture(4), 4, false, false);
    EXPECT_FALSE(t->lockedObj->activeSelf());
    EXPECT_FALSE(t->explosionObject->activeSelf());
    EXPECT_EQ(t->ID, 4);
    EXPECT_EQ(t->spriteX, sprites::Picture(4));
}

TEST(BoardTile, RemovalPlaysOutAndTheTileIsGone) {
    LayoutBoard fx({"AABB"});
    Ref<OnetItem> t = fx.At(0, 1);
    fx.TapPair(0, 0, 0, 1);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->isRemoved());
    EXPECT_FALSE(t->enabled());
    EXPECT_FALSE(t->gameObject().GetComponent<BoxCollider2D>()->enabled());
    EXPECT_TRUE(t->correctEffect->activeSelf());
    fx.Frames(1);
    EXPECT_EQ(t->anim()->currentState(), "correct");
    fx.Seconds(1);
    EXPECT_FALSE(t);
}

// A sweep's forced removal takes one tile of the hinted pair: when it finishes, the hint on its
// partner stays, look and reference alike.
TEST(BoardTile, AHintOnTheRemovedTilesOwnPairIsLeftAsItIs) {
    LayoutBoard fx({"AABB"});
    fx.board->CheckHint();
    ASSERT_EQ(fx.board->hint1.Get(), fx.At(0, 0));
    ASSERT_EQ(fx.board->hint2.Get(), fx.At(0, 1));
    fx.Frames(1);
    Ref<OnetItem> gone = fx.At(0, 0);
    OnetItem* partner = fx.At(0, 1);
    gone->Correct(true);
    fx.Seconds(1);
    ASSERT_FALSE(gone);  // its removal has finished
    EXPECT_EQ(fx.board->hint2.Get(), partner);
    EXPECT_EQ(partner->anim()->currentState(), "hint");
}

TEST(BoardTile, HintOnAnotherPairIsResetWhenARemovedTileFinishes) {
    LayoutBoard fx({"AABB"});
    OnetItem* b1 = fx.At(0, 2);
    OnetItem* b2 = fx.At(0, 3);
    fx.board->hint1 = b1;
    fx.board->hint2 = b2;
    b1->SetHint();
    b2->SetHint();
    fx.Frames(1);
    fx.TapPair(0, 0, 0, 1);
    fx.Seconds(1);
    EXPECT_FALSE(fx.board->hint1);
    EXPECT_FALSE(fx.board->hint2);
    EXPECT_EQ(b1->anim()->currentState(), "idle");
    EXPECT_EQ(b2->anim()->currentState(), "idle");
}

TEST(BoardTile, MoveNewPositionGlidesThere) {
    LayoutBoard fx({"AB"});
    OnetItem* t = fx.At(0, 0);
    Vec3 target = t->transform().position() + Vec3{1, 0.5f, 0};
    t->MoveNewPosition(target);
    fx.Seconds(1);
    EXPECT_EQ(t->transform().position(), target);
}

}  // namespace
}  // namespace board_test

namespace board_test {
namespace {

TEST(BoardTemplates, ATileIsDrawnOnlyOnceShownWithItsPictureAndMarkers) {
    BoardWorld w(BoardSetup{.rows = 4, .cols = 4, .cell = 100});
    w.Frames(1);
    OnetItem* first = w.board->onetItems[0];
    OnetItem* hidden = w.board->onetItems[5];
    first->Init(sprites::Picture(7), 7, true, true);
    w.Frames(2);  // the first pair has shown up
    auto sizeOf = [&](const OnetItem* tile, const std::string& sprite) {
        for (const engine::DrawItem& d : engine::BuildDrawList(w.engine))
            if (d.sprite == sprite && d.object &&
                (d.object == &tile->gameObject() ||
                 d.object->transform().parent() == &tile->transform()))
                return d.size.x;
        return -1.0f;
    };
    EXPECT_GT(sizeOf(first, sprites::kTile.name), 0.9f);  // a 100-unit cell is 1 world unit
    EXPECT_GT(sizeOf(first, "pic/7"), 0.5f);
    EXPECT_GT(sizeOf(first, sprites::kLock.name), 0.2f);
    EXPECT_GT(sizeOf(first, sprites::kBomb.name), 0.2f);
    EXPECT_EQ(sizeOf(hidden, sprites::kTile.name), 0);  // scale 0 until its show-up
    EXPECT_EQ(sizeOf(first, sprites::kGlow.name), -1);  // no picked glow
    // The tap target is the cell: a tap near the tile's edge picks it.
    Vec2 c = first->Centre();
    ClickUi(w.engine, {c.x + 0.45f, c.y - 0.45f});
    EXPECT_EQ(w.board->startItem.Get(), first);
}

}  // namespace
}  // namespace board_test
