/*
 * Tests the panels around a level, for its start, its completion and the coin count, on small
 * object trees built by hand. The panels fill themselves in when first shown, so they are built
 * switched off, the controller and star bar are given their values, and only then is the panel
 * activated and one frame run. The success panel also writes to the stored coins, which is why the
 * tests check the count before, after and on a second showing.
 */
#include <string>

#include "game/rules/ui_stars_manager.h"
#include "game/screens/coin_manage.h"
#include "game/screens/gui_startgame.h"
#include "game/screens/gui_success.h"
#include "screens_fixture.h"

namespace screens_test {
namespace {

class LevelPanelsTest : public ScreensTest {
protected:
    // The controller, a star bar holding `stars`, and a level-complete panel switched off until
    // shown, as the panel controller keeps it.
    void Build(int stars) {
        engine.Build([&] {
            // The success panel takes the high score flag from this controller and the stars from
            // the bar below, so both are built along with it.
            gm = &engine.CreateObject("GameManager").AddComponent<GameManager>();
            gm->GameMode = "Test";
            GameObject& barObj = engine.CreateObject("Stars");
            bar = &barObj.AddComponent<UI_StarsManager>();
            bar->Star1 = &engine.CreateObject("S1", &barObj.transform()).AddComponent<Image>();
            bar->Star2 = &engine.CreateObject("S2", &barObj.transform()).AddComponent<Image>();
            bar->Star3 = &engine.CreateObject("S3", &barObj.transform()).AddComponent<Image>();
            bar->StarBar = &engine.CreateObject("Bar", &barObj.transform());
            bar->is3Stars = true;  // holds still: the panel reads what is lit
            bar->numberStar = stars;

            panel = &engine.CreateObject("GUI_Success");
            success = &panel->AddComponent<GUI_Success>();
            success->Star1 =
                &engine.CreateObject("Star1", &panel->transform()).AddComponent<Image>();
            success->Star2 =
                &engine.CreateObject("Star2", &panel->transform()).AddComponent<Image>();
            success->Star3 =
                &engine.CreateObject("Star3", &panel->transform()).AddComponent<Image>();
            success->addCoin =
                &engine.CreateObject("Add", &panel->transform()).AddComponent<Text>();
            GameObject& coins = engine.CreateObject("Coins", &panel->transform());
            success->coinManage = &coins.AddComponent<CoinManage>();
            success->coinManage->textCoin = &coins.AddComponent<Text>();
            success->reward =
                &engine.CreateObject("Reward", &panel->transform()).AddComponent<CanvasGroup>();
            // Starts hidden, so an alpha of 1 after showing can only come from the panel.
            success->reward->alpha = 0;
            success->newHighScore = &engine.CreateObject("Best", &panel->transform());
            panel->SetActive(false);
        });
        // Lets the controller and the bar start while the panel is still off; its own start, and
        // with it the payment, waits for Show.
        engine.Step(kFrame);
    }
    void Show() {
        panel->SetActive(true);
        engine.Step(kFrame);
    }
    // An exact colour match with the panel's enabled colour; any other colour counts as unlit.
    bool Lit(Image* star) const { return star->color == success->colorEnable; }

    GameManager* gm = nullptr;
    UI_StarsManager* bar = nullptr;
    GameObject* panel = nullptr;
    GUI_Success* success = nullptr;
};

// A star count and the coins held before, followed by what the panel should show and store.
struct StarCase {
    int stars;
    int storedCoins;  // -1: no stored count
    std::string shown;
    int coinsAfter;
    bool lit1, lit2, lit3;
    float rewardAlpha;
};

class SuccessPanelTest : public LevelPanelsTest, public ::testing::WithParamInterface<StarCase> {};

TEST_P(SuccessPanelTest, PaysThreeCoinsPerStarOnceAndLightsTheStars) {
    const StarCase& c = GetParam();
    // A stored count of -1 writes nothing, so the default of 10 coins is what the panel adds to.
    if (c.storedCoins >= 0) GlobalValue::Coins(c.storedCoins);
    Build(c.stars);
    EXPECT_EQ(GlobalValue::Coins(), c.storedCoins >= 0 ? c.storedCoins : 10);  // not paid yet
    Show();
    EXPECT_EQ(success->addCoin->text, c.shown);
    EXPECT_EQ(GlobalValue::Coins(), c.coinsAfter);
    EXPECT_EQ(success->coinManage->textCoin->text, std::to_string(c.coinsAfter));
    EXPECT_EQ(Lit(success->Star1), c.lit1);
    EXPECT_EQ(Lit(success->Star2), c.lit2);
    EXPECT_EQ(Lit(success->Star3), c.lit3);
    // The reward is revealed for three stars only; with fewer it keeps the 0 set in Build.
    EXPECT_EQ(success->reward->alpha, c.rewardAlpha);
    // Shown again within the same scene, it pays nothing more.
    panel->SetActive(false);
    Show();
    EXPECT_EQ(GlobalValue::Coins(), c.coinsAfter);
}

// Two stars pay 2 * 3 = 6, so 20 becomes 26, and 10 becomes 16 when nothing is stored. Zero stars
// pay nothing yet still light the first star. In the last case 2147483646 + 9 would overflow an
// int, so the total stops at 2147483647 while the caption still reads "+9".
INSTANTIATE_TEST_SUITE_P(Stars, SuccessPanelTest,
                         ::testing::Values(StarCase{0, 20, "+0", 20, true, false, false, 0},
                                           StarCase{1, 20, "+3", 23, true, false, false, 0},
                                           StarCase{2, 20, "+6", 26, true, true, false, 0},
                                           StarCase{2, -1, "+6", 16, true, true, false, 0},
                                           StarCase{3, 20, "+9", 29, true, true, true, 1},
                                           StarCase{3, 2147483646, "+9", 2147483647, true, true,
                                                    true, 1}));

TEST_F(LevelPanelsTest, NewHighScoreMarkFollowsTheController) {
    Build(1);
    // Set after Build but before Show, because the panel reads the flag when it is shown.
    gm->isHighScore = true;
    Show();
    EXPECT_TRUE(success->newHighScore->activeSelf());
}

TEST_F(LevelPanelsTest, NewHighScoreMarkHiddenWithoutANewBest) {
    Build(1);
    gm->isHighScore = false;
    Show();
    EXPECT_FALSE(success->newHighScore->activeSelf());
}

TEST_F(LevelPanelsTest, StartCaptionShowsModeLevelAndMessageWhenFirstShown) {
    GUI_STARTGAME* caption = nullptr;
    GameObject* startPanel = nullptr;
    // Builds its own controller and start panel instead of calling Build, so bar, panel and
    // success stay null in this test.
    engine.Build([&] {
        gm = &engine.CreateObject("GameManager").AddComponent<GameManager>();
        startPanel = &engine.CreateObject("GUI_StartUI");
        caption = &startPanel->AddComponent<GUI_STARTGAME>();
        caption->mode = &engine.CreateObject("Mode", &startPanel->transform()).AddComponent<Text>();
        caption->level =
            &engine.CreateObject("Level", &startPanel->transform()).AddComponent<Text>();
        caption->message =
            &engine.CreateObject("Msg", &startPanel->transform()).AddComponent<Text>();
        startPanel->SetActive(false);
    });
    engine.Step(kFrame);
    // Filled in while the panel is off: a caption that read these fields any earlier than its
    // first showing would miss them.
    gm->GameMode = "Classic Easy";
    gm->CurrentLevel = 7;
    gm->Message = "Join the pairs";
    startPanel->SetActive(true);
    engine.Step(kFrame);
    EXPECT_EQ(caption->mode->text, "Classic Easy");
    EXPECT_EQ(caption->level->text, "关卡: 7");
    EXPECT_EQ(caption->message->text, "Join the pairs");
}

TEST_F(LevelPanelsTest, CoinCounterShowsTheStoredCountOrTen) {
    CoinManage* counter = nullptr;
    engine.Build([&] {
        GameObject& obj = engine.CreateObject("Coins");
        counter = &obj.AddComponent<CoinManage>();
        counter->textCoin = &obj.AddComponent<Text>();
    });
    engine.Step(kFrame);
    // With nothing stored the counter shows the default of 10 after its first frame.
    EXPECT_EQ(counter->textCoin->text, "10");
    GlobalValue::Coins(42);
    // Makes the counter read the stored count again, so the 42 written just before reaches the
    // text.
    counter->updateCoins();
    EXPECT_EQ(counter->textCoin->text, "42");
}

}  // namespace
}  // namespace screens_test
