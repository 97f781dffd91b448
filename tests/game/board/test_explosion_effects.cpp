/*
 * Plays links on small boards written as text and checks what follows them: the sweep that an
 * explosion marker sets off, the lines and bolt drawn along the link, and the glide of a Moving
 * object. In the layouts a letter is a tile, a lower-case letter a locked one and a dot an empty
 * cell. A link acts at once but its sweep waits for a later frame, so the tests look at the board
 * both before and after running frames. The effect tests compare what is drawn with the board's
 * Points and numberLine, which describe the latest link.
 */
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "game/board/draw_line_effect.h"
#include "game/board/effect_lighning.h"
#include "game/visuals/moving.h"

namespace board_test {
namespace {

// Counts by ID and includes locked tiles, so a zero means that the picture has left the board
// entirely.
int TilesOf(const HandleGameplay& b, int id) {
    int n = 0;
    for (const OnetItem* t : b.onetItems)
        n += t->ID == id ? 1 : 0;
    return n;
}

TEST(BoardExplosion, SweepsThePictureOnTheNextFrameLocksIncluded) {
    LayoutBoard fx({"AABB", "aACC"});
    const int a = fx.At(0, 0)->ID;
    fx.MarkExplosion(0, 1);
    fx.TapPair(0, 0, 0, 1);
    // The link has taken two of the four A tiles; the locked one and its neighbour wait for the
    // sweep.
    EXPECT_EQ(TilesOf(*fx.board, a), 2);
    fx.Frames(1);
    EXPECT_EQ(TilesOf(*fx.board, a), 0);
    EXPECT_FALSE(fx.At(1, 0));
    EXPECT_EQ(fx.board->onetItems.size(), 4u);
}

TEST(BoardExplosion, ASweptMarkerSweepsOnlyItsOwnPicture) {
    LayoutBoard fx({"AABB", "AA.C", "C..."});
    fx.MarkExplosion(0, 1);
    fx.MarkExplosion(1, 0);
    fx.TapPair(0, 0, 0, 1);
    // Three frames leave time for a second sweep, should the marker at (1, 0) start one. Only the
    // four A tiles may go: two by the link and two by the sweep.
    fx.Frames(3);
    EXPECT_EQ(fx.board->onetItems.size(), 4u);
    EXPECT_EQ(fx.board->reports().removals, 4);
    EXPECT_TRUE(fx.At(0, 2) && fx.At(0, 3) && fx.At(1, 3) && fx.At(2, 0));
}

TEST(BoardExplosion, ATileAlreadyGoneIsNotRemovedTwice) {
    // The marker is on the start tile, so the sweep also takes in its partner, which the link
    // itself removes at once.
    LayoutBoard fx({"AA"});
    fx.MarkExplosion(0, 0);
    fx.gm->Combo = 0;
    fx.TapPair(0, 0, 0, 1);
    EXPECT_TRUE(fx.board->onetItems.empty());
    EXPECT_EQ(fx.board->reports().success, 1);
    fx.Frames(3);
    // Removals stay at 2 and success at 1: the late sweep finds both tiles gone and must not count
    // them or end the level again.
    EXPECT_EQ(fx.board->reports().removals, 2);
    EXPECT_EQ(fx.board->reports().success, 1);
}

TEST(BoardExplosion, ALockedPartnerOpensThenTheSweepTakesItAndEndsTheLevel) {
    LayoutBoard fx({"Aa"});
    fx.MarkExplosion(0, 0);
    fx.TapPair(0, 0, 0, 1);
    // The marked tile leaves with the link, while its locked partner only loses its lock and stays
    // for the sweep.
    ASSERT_EQ(fx.board->onetItems.size(), 1u);
    EXPECT_FALSE(fx.At(0, 1)->isLocked());
    fx.Frames(2);
    EXPECT_TRUE(fx.board->onetItems.empty());
    EXPECT_EQ(fx.board->reports().removals, 2);
    EXPECT_EQ(fx.board->reports().success, 1);
}

// The newest link effect in the scene.
GameObject* LastEffect(Engine& engine) {
    // Takes the last entry, so it relies on the engine listing objects in the order they were
    // created.
    auto all = engine.FindObjectsOfType<DrawLineEffect>();
    return all.empty() ? nullptr : &all.back()->gameObject();
}

TEST(BoardLinkEffect, AStraightLinkDrawsOneLineAndATwoPointBolt) {
    LayoutBoard fx({"AA"});
    fx.TapPair(0, 0, 0, 1);
    GameObject* fxObject = LastEffect(fx.engine);
    ASSERT_TRUE(fxObject);
    // A running effect sits at the scene root; it moves under EffectContainer only once it is
    // finished.
    EXPECT_EQ(fxObject->transform().parent(), nullptr);
    auto& lines = *fxObject->GetComponent<DrawLineEffect>();
    EXPECT_TRUE(lines.lr1->enabled());
    EXPECT_FALSE(lines.lr2->enabled());
    EXPECT_FALSE(lines.lr3->enabled());
    EXPECT_EQ(lines.lr1->GetPosition(0), Vec3(fx.board->Points[0]));
    EXPECT_EQ(lines.lr1->GetPosition(1), Vec3(fx.board->Points[1]));
    EXPECT_EQ(lines.lr1->material, sprites::kLineLink);
    EXPECT_FLOAT_EQ(lines.lr1->startWidth, 0.2f);
    auto& bolt = *fxObject->GetComponent<EffectLighning>();
    ASSERT_EQ(bolt.lightning->positionCount(), 2);
    EXPECT_EQ(bolt.lightning->GetPosition(1).z, 10);
}

TEST(BoardLinkEffect, TwoCornersDrawThreeJoinedLinesThenTheEffectIsParked) {
    // B blocks the direct way, so the link goes round it: out, along and back, which makes three
    // segments and four points.
    LayoutBoard fx({"ABA"});
    fx.TapPair(0, 0, 0, 2);
    ASSERT_EQ(fx.board->numberLine, 3);
    GameObject* fxObject = LastEffect(fx.engine);
    ASSERT_TRUE(fxObject);
    auto& lines = *fxObject->GetComponent<DrawLineEffect>();
    LineRenderer* lr[3] = {lines.lr1, lines.lr2, lines.lr3};
    // Line k runs from Points[k] to Points[k + 1], so neighbouring lines share a corner. The lines
    // lie at z 0 and the bolt at z 10.
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(lr[k]->enabled());
        EXPECT_EQ(lr[k]->GetPosition(0), Vec3(fx.board->Points[static_cast<size_t>(k)]));
        EXPECT_EQ(lr[k]->GetPosition(1), Vec3(fx.board->Points[static_cast<size_t>(k) + 1]));
        EXPECT_EQ(lr[k]->GetPosition(0).z, 0);
    }
    auto& bolt = *fxObject->GetComponent<EffectLighning>();
    ASSERT_EQ(bolt.lightning->positionCount(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(bolt.lightning->GetPosition(k).z, 10);

    // The finished effect is switched off and kept, not destroyed, which is why the pointer can
    // still be used here.
    fx.Seconds(0.7);
    EXPECT_FALSE(fxObject->activeSelf());
    EXPECT_EQ(fxObject->transform().parent(), &fx.board->EffectContainer->transform());
}

TEST(BoardLinkEffect, QuickLinksKeepTheirOwnPaths) {
    LayoutBoard fx({"AABB"});
    fx.TapPair(0, 0, 0, 1);
    fx.TapPair(0, 2, 0, 3);
    auto effects = fx.engine.FindObjectsOfType<DrawLineEffect>();
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_NE(effects[0]->lr1->GetPosition(0), effects[1]->lr1->GetPosition(0));
    // Points now describes the second link, so the first effect must hold positions of its own
    // instead of reading the board again.
    EXPECT_EQ(effects[1]->lr1->GetPosition(0), Vec3(fx.board->Points[0]));
}

TEST(BoardLinkEffect, APathOfNoKnownLengthDrawsNoLine) {
    LayoutBoard fx({"AA"});
    fx.TapPair(0, 0, 0, 1);
    GameObject* fxObject = LastEffect(fx.engine);
    ASSERT_TRUE(fxObject);
    // A link has one to three segments, so 4 matches no case. Redrawing must then turn off the
    // line left from the real link, while the bolt keeps its two points.
    fx.board->numberLine = 4;
    auto& lines = *fxObject->GetComponent<DrawLineEffect>();
    lines.DrawLine();
    EXPECT_FALSE(lines.lr1->enabled() || lines.lr2->enabled() || lines.lr3->enabled());
    auto& bolt = *fxObject->GetComponent<EffectLighning>();
    bolt.CreateEffect();
    EXPECT_EQ(bolt.lightning->positionCount(), 2);
}

TEST(BoardMoving, GlidesAtItsSpeedThenHoldsTheExactTarget) {
    Engine engine;
    Moving* mover = nullptr;
    engine.Build([&] { mover = &engine.CreateObject("m").AddComponent<Moving>(); });
    mover->Init({25, 0, 0});
    // At 2.4 seconds the object is still more than 0.5 short; one more frame of 0.1 must land
    // exactly on 25, with no overshoot.
    engine.Run(2.4, 0.1);
    EXPECT_LT(mover->transform().position().x, 24.5f);
    engine.Run(0.1, 0.1);
    EXPECT_EQ(mover->transform().position(), Vec3(25, 0, 0));
    engine.Run(1, 0.1);
    EXPECT_EQ(mover->transform().position(), Vec3(25, 0, 0));
    // At this speed a frame of 0.1 covers 0.0001 of the 0.005 that remain.
    mover->speed = 0.001f;  // far too slow to get there this frame: the snap does it
    mover->Init({25.005f, 0, 0});
    engine.Step(0.1);
    EXPECT_EQ(mover->transform().position(), Vec3(25.005f, 0, 0));
}

}  // namespace
}  // namespace board_test
