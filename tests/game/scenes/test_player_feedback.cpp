// What the player sees of a hint, of a wrong pair and of a board that can no longer be finished,
// read from the frame's draw list and the panels, as a screenshot would show it.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/draw_list.h"
#include "game/screens/menu_manager.h"
#include "scene_fixture.h"

namespace scenes_test {
namespace {

// How each tile on the board is drawn this frame, without what tells one tile from another by
// rule (its picture, lock and bomb): the frame, its effects, their tint, size, turn and offset.
std::map<const OnetItem*, std::string> TileLooks(const Engine& engine) {
    std::map<const OnetItem*, std::string> looks;
    HandleGameplay* board = HandleGameplay::Instance;
    if (!board) return looks;
    for (const engine::DrawItem& d : BuildDrawList(engine)) {
        if (!d.object) continue;
        const OnetItem* tile = d.object->GetComponentInParent<OnetItem>();
        if (!tile || std::find(board->onetItems.begin(), board->onetItems.end(), tile) ==
                         board->onetItems.end())
            continue;
        auto within = [&](const GameObject* marker) {
            for (const Transform* t = &d.object->transform(); t; t = t->parent())
                if (marker && t == &marker->transform()) return true;
            return false;
        };
        if ((tile->itemImage && d.object == &tile->itemImage->gameObject()) ||
            within(tile->lockedObj) || within(tile->explosionObject))
            continue;
        const Vec2 cell = tile->transform().size();
        const Vec2 at = tile->Centre();
        auto round = [](float v) { return std::lround(v * 100); };
        std::ostringstream s;
        s << d.sprite << " rgba " << round(d.color.r) << ' ' << round(d.color.g) << ' '
          << round(d.color.b) << ' ' << round(d.color.a) << " size " << round(d.size.x / cell.x)
          << 'x' << round(d.size.y / cell.y) << " at " << round((d.center.x - at.x) / cell.x) << ','
          << round((d.center.y - at.y) / cell.y) << " turn " << std::lround(d.rotation) << "; ";
        looks[tile] += s.str();
    }
    return looks;
}

class PlayerFeedbackTest : public GameTest {
protected:
    GameManager* Start(const char* panel, const char* mode) {
        OpenHome();
        OpenMode(panel, mode);
        GameManager* gm = GameManager::Instance;
        Press(FindIn(names::kStartPanel, names::kPlayButton));
        engine.Run(0.5, kDt);
        return gm;
    }
    // Every tile outside `marked` is drawn alike, and each tile of `marked` unlike all of them.
    ::testing::AssertionResult StandOut(const std::set<const OnetItem*>& marked) const {
        auto looks = TileLooks(engine);
        std::set<std::string> others;
        for (const auto& [tile, look] : looks)
            if (!marked.count(tile)) others.insert(look);
        if (others.size() != 1)
            return ::testing::AssertionFailure() << others.size() << " looks among the others";
        for (const OnetItem* tile : marked)
            if (!looks.count(tile) || others.count(looks[tile]))
                return ::testing::AssertionFailure()
                       << tile->gameObject().name
                       << " is drawn like the others: " << *others.begin();
        return ::testing::AssertionSuccess();
    }
    // Two tiles with different pictures, neither locked nor carrying a bomb.
    std::pair<OnetItem*, OnetItem*> TwoPictures() const {
        const auto& tiles = HandleGameplay::Instance->onetItems;
        for (OnetItem* b : tiles)
            if (b->ID != tiles.front()->ID) return {tiles.front(), b};
        return {nullptr, nullptr};
    }
};

TEST_F(PlayerFeedbackTest, AHintMarksBothTilesOfItsPairUntilTheirLookIsReset) {
    GameManager* gm = Start(names::kClassicButton, names::kModeClassicEasy);
    ASSERT_TRUE(StandOut({})) << "the board is not at rest before the hint";
    ASSERT_GE(gm->HintLeft, 1);
    Press(Find(names::kHintButton));
    HandleGameplay* board = HandleGameplay::Instance;
    OnetItem* h1 = board->hint1.Get();
    OnetItem* h2 = board->hint2.Get();
    ASSERT_TRUE(h1 && h2);
    // As screenshots taken a moment, a second and two seconds after the press would show it.
    double at = 0;
    for (double shot : {0.1, 1.0, 2.2}) {
        engine.Run(shot - at, kDt);
        at = shot;
        EXPECT_TRUE(StandOut({h1, h2})) << shot << " s after the hint";
    }
    h1->ResetAnim();
    h2->ResetAnim();
    engine.Run(0.5, kDt);
    EXPECT_TRUE(StandOut({})) << "after the reset";
}

TEST_F(PlayerFeedbackTest, BothTilesOfAWrongPairShowItForAMoment) {
    struct Case {
        const char* what;
        bool sameTileTwice;
    };
    for (Case c : {Case{"two pictures", false}, Case{"the picked tile again", true}}) {
        SCOPED_TRACE(c.what);
        if (!HandleGameplay::Instance) Start(names::kClassicButton, names::kModeClassicEasy);
        auto [a, b] = TwoPictures();
        ASSERT_TRUE(a && b);
        if (c.sameTileTwice) b = a;
        ClickUi(engine, a->Centre());
        ClickUi(engine, b->Centre());
        EXPECT_FALSE(HandleGameplay::Instance->startItem);
        engine.Run(0.1, kDt);
        EXPECT_TRUE(StandOut({a, b}));
        engine.Run(1.0, kDt);
        EXPECT_TRUE(StandOut({})) << "a second later";
    }
}

TEST_F(PlayerFeedbackTest, TheLostPanelOfTheNoMistakeModeSaysWhy) {
    GameManager* gm = Start(names::kArcadeButton, names::kModeNoMistake);
    auto [a, b] = TwoPictures();
    ASSERT_TRUE(a && b);
    ClickUi(engine, a->Centre());
    ClickUi(engine, b->Centre());
    engine.Step(kDt);
    ASSERT_TRUE(Shown(names::kOutOfSwapPanel));
    EXPECT_EQ(TextOf(FindIn(names::kOutOfSwapPanel, "Reason")), "Wrong pair.");
    EXPECT_EQ(gm->State, GameState::Playing);

    // The same panel after a dead board with no swap left names that instead.
    gm->SwapLeft = 0;
    int id = 1000;
    for (OnetItem* tile : HandleGameplay::Instance->onetItems)
        tile->Init(tile->spriteX, id++, false, false);
    gm->CantLink();
    engine.Step(kDt);
    EXPECT_EQ(TextOf(FindIn(names::kOutOfSwapPanel, "Reason")), "No moves left.");
}

TEST_F(PlayerFeedbackTest, ALoneLockedTileEndsTheLevelAtOnceWithoutASwap) {
    GameManager* gm = Start(names::kArcadeButton, names::kModeExplosion);
    HandleGameplay* board = HandleGameplay::Instance;
    ASSERT_GE(gm->SwapLeft, 1);
    const int swaps = gm->SwapLeft;
    auto pair = board->FindLinkablePair();
    ASSERT_TRUE(pair);
    // Every tile a picture of its own, but for the pair and one locked tile of the pair's
    // picture: once the pair is linked, the locked tile has no partner left.
    OnetItem* locked = nullptr;
    int id = 1000;
    for (OnetItem* tile : board->onetItems) {
        if (tile == pair->first || tile == pair->second) {
            tile->Init(tile->spriteX, tile->ID, false, false);
        } else if (!locked) {
            locked = tile;
        } else {
            tile->Init(tile->spriteX, id++, false, false);
        }
    }
    locked->Init(pair->first->spriteX, pair->first->ID, true, false);
    ClickUi(engine, pair->first->Centre());
    ClickUi(engine, pair->second->Centre());
    host->calls.clear();

    ASSERT_TRUE(StepUntil([&] { return gm->State == GameState::GameOver; }, 1.5));
    engine.Step(kDt);
    EXPECT_TRUE(Shown(names::kOutOfSwapPanel));
    EXPECT_FALSE(Shown(names::kCantLinkPanel));
    EXPECT_EQ(TextOf(FindIn(names::kOutOfSwapPanel, "Reason")), "No moves left.");
    EXPECT_EQ(gm->SwapLeft, swaps);
    EXPECT_EQ(host->Count("showInsertAd"), 2);
    EXPECT_EQ(GlobalValue::Reach(gm->GameMode), 1);
    EXPECT_TRUE(locked->isLocked());
}

TEST_F(PlayerFeedbackTest, TheArcadePickerNamesEachModeAsItsStartPanelDoes) {
    for (const char* mode :
         {names::kModeNoMistake, names::kModeExplosion, names::kModeTimeChallenge}) {
        SCOPED_TRACE(mode);
        OpenHome();
        Press(Find(names::kArcadeButton));
        engine.Step(kDt);
        const std::string caption = TextOf(Find(std::string(mode) + "Label"));
        Press(Find(mode));
        ASSERT_TRUE(StepUntil([&] { return InScene(kPlaySceneName); }, 3.0));
        ASSERT_TRUE(StepUntil([&] { return Shown(names::kStartPanel); }, 15.0));
        engine.Step(kDt);
        EXPECT_EQ(caption, TextOf(FindIn(names::kStartPanel, "StartModeText")));
    }
}

TEST_F(PlayerFeedbackTest, AnOfferClosesOnceItHasPaidOutAndPlayGoesOn) {
    struct Case {
        const char* what;
        const char* button;  // on the HUD, with none of its stock left
        const char* offer;
        bool video;  // paid with a video rather than coins
    };
    for (Case c : {Case{"swaps for coins", names::kSwapButton, names::kSwapOfferPanel, false},
                   Case{"a hint for coins", names::kHintButton, names::kHintOfferPanel, false},
                   Case{"a hint for a video", names::kHintButton, names::kHintOfferPanel, true},
                   Case{"time for coins", names::kTimeButton, names::kTimerOfferPanel, false}}) {
        SCOPED_TRACE(c.what);
        GameManager* gm = GameManager::Instance;
        if (!gm) gm = Start(names::kClassicButton, names::kModeClassicEasy);
        gm->SwapLeft = gm->HintLeft = 0;
        GlobalValue::Coins(20);
        Press(Find(c.button));
        engine.Step(kDt);
        ASSERT_TRUE(Shown(c.offer));
        ASSERT_FALSE(gm->isPlaying);
        gm->time = 100;  // seconds of play gone
        if (c.video) {
            Press(FindIn(c.offer, names::kWatchVideoButton));
            engine.SendMessage(OrvaneSdkManager::kObjectName, "onAdCallBack", "0#6");
        } else {
            Press(FindIn(c.offer, names::kBuyButton));
        }
        engine.Step(kDt);
        if (c.button == names::kTimeButton)
            EXPECT_LT(gm->time, 71);
        else
            EXPECT_EQ(gm->SwapLeft + gm->HintLeft, c.button == names::kSwapButton ? 3 : 1);
        EXPECT_FALSE(Shown(c.offer));
        EXPECT_TRUE(gm->isPlaying);
        EXPECT_EQ(gm->State, GameState::Playing);
        // The offer's banner goes with it, so it covers none of the buttons of play.
        ASSERT_FALSE(host->Adverts().empty());
        EXPECT_EQ(host->Adverts().back(), "hideBannerAd");
    }
    // A second reward event for the same video finds the offer gone and leaves play alone.
    GameManager* gm = GameManager::Instance;
    Press(Find(names::kPauseButton));
    engine.Step(kDt);
    ASSERT_EQ(gm->State, GameState::Pause);
    engine.SendMessage(OrvaneSdkManager::kObjectName, "onAdCallBack", "0#6");
    engine.Step(kDt);
    EXPECT_EQ(gm->State, GameState::Pause);
    EXPECT_TRUE(Shown(names::kPausePanel));
}

}  // namespace
}  // namespace scenes_test
