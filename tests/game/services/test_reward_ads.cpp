/*
 * Exercises the two ways a player gains a bonus, paying coins through bugItem or watching a video
 * through ShowRewardVideo, against a host that records each ad request. A video's outcome arrives
 * as a text passed to Deliver under "onAdCallBack", and of the texts sent here "0#6" is the one
 * that grants. Coins, saved swap and hint counts and the watched-video flag live in GlobalValue,
 * while the running game's counts sit in the game controller, so several tests check both. The
 * usual path is to build an offer, trigger it, deliver an outcome, then compare counts, sounds and
 * host calls.
 */
#include <gtest/gtest.h>

#include "engine/platform/dialog.h"
#include "game/screens/coin_manage.h"
#include "game/screens/gui_ui.h"
#include "game/services/reward_ads.h"
#include "services_fixture.h"

namespace game {
namespace {

using testing_support::Clip;
using testing_support::kFrame;
using testing_support::RecordingHost;

// Holds one game in "Classic" mode and a coin counter. gm, coins and coinText are raw pointers to
// engine objects, so a test that destroys one must not read its pointer afterwards.
class RewardAdsTest : public testing_support::ServicesTest {
protected:
    // Swaps start at 2 and hints at 1, so a bonus that lands on the wrong count shows up in the
    // comparisons.
    void SetUp() override {
        ServicesTest::SetUp();
        host = InstallRecordingHost();
        MakeBridge();
        MakeSoundManager();
        gm = &MakeGameManager("Classic");
        gm->SwapLeft = 2;
        gm->HintLeft = 1;
        engine.Build([&] {
            GameObject& counter = engine.CreateObject("Coins");
            coinText = &counter.AddComponent<Text>();
            coins = &counter.AddComponent<CoinManage>();
            coins->textCoin = coinText;
        });
    }
    // The dialog is reached through static calls, so one left open by a test that stopped early
    // could still be open for the next test's IsOpen check.
    void TearDown() override {
        engine::Dialog::Back();
        ServicesTest::TearDown();
    }

    // Builds a new offer on each call and leaves its reward amounts at their defaults, which the
    // tests see as 3 swaps for type 1 and 1 hint for type 2. The engine owns the object, so the
    // reference is good until the offer is destroyed.
    RewardAds& MakeOffer(int type) {
        RewardAds* made = nullptr;
        engine.Build([&] {
            made = &engine.CreateObject("Offer").AddComponent<RewardAds>();
            made->type = type;
            made->soundReward = reward;
            made->coinManage = coins;
        });
        return *made;
    }
    // Counts from the recorded events, which pile up during a test, so a loop has to compare with
    // a count taken earlier in the same round.
    int RewardSounds() const { return audio.CountOneShots("reward"); }

    std::shared_ptr<RecordingHost> host;
    GameManager* gm = nullptr;
    CoinManage* coins = nullptr;
    Text* coinText = nullptr;
    ClipPtr reward = Clip("reward");
};

TEST_F(RewardAdsTest, PurchasesTakeFiveCoinsFirstAndNeverMarkAVideo) {
    // Type 1 with 5 coins ends at 5 - 5 = 0 coins and 2 + 3 = 5 swaps. Type 2 with 9 coins ends at
    // 4 coins and 1 + 1 = 2 hints. The first case has exactly the price, so it also covers the
    // lower bound.
    struct Case {
        int type, coinsBefore;
        int swaps, hints;
    };
    for (const Case& c : {Case{1, 5, 5, 1}, Case{2, 9, 2, 2}}) {
        gm->SwapLeft = 2;
        gm->HintLeft = 1;
        GlobalValue::Coins(c.coinsBefore);
        const int sounds = RewardSounds();
        MakeOffer(c.type).bugItem();
        EXPECT_EQ(GlobalValue::Coins(), c.coinsBefore - 5);
        EXPECT_EQ(coinText->text, std::to_string(c.coinsBefore - 5));
        EXPECT_EQ(gm->SwapLeft, c.swaps);
        EXPECT_EQ(gm->HintLeft, c.hints);
        // The bonus must reach the count saved for the mode as well as the live controller, so the
        // count this type feeds is read back too.
        const int stored =
            c.type == 1 ? GlobalValue::SWAP("Classic") : GlobalValue::HINT("Classic");
        EXPECT_EQ(stored, c.type == 1 ? c.swaps : c.hints);
        EXPECT_EQ(RewardSounds(), sounds + 1);
        EXPECT_FALSE(GlobalValue::isWatchVideoAds());
        EXPECT_FALSE(engine::Dialog::IsOpen());
    }
}

TEST_F(RewardAdsTest, ANewPlayerReadsTenCoins) {
    // No coin count is written first, so a result of 5 means the balance started at 10 and the
    // price of 5 came off.
    MakeOffer(1).bugItem();
    EXPECT_EQ(GlobalValue::Coins(), 5);
}

TEST_F(RewardAdsTest, FourCoinsOpenTheCoinOfferAndChangeNothing) {
    // One coin short of the price. No ad may be requested until the player accepts, and closing
    // the dialog counts as a refusal.
    GlobalValue::Coins(4);
    MakeOffer(1).bugItem();
    EXPECT_TRUE(engine::Dialog::IsOpen());
    EXPECT_EQ(engine::Dialog::Message(), "您的金币不足，是否观看广告\n免费获取 10 金币?");
    EXPECT_EQ(GlobalValue::Coins(), 4);
    EXPECT_EQ(gm->SwapLeft, 2);
    EXPECT_EQ(host->Count("showRewardAd"), 0);
    EXPECT_TRUE(engine::Dialog::Back());  // the back action may close it
    EXPECT_EQ(host->Count("showRewardAd"), 0);
}

TEST_F(RewardAdsTest, TheCoinVideoStoresTheCountReadAtTheOfferPlusTen) {
    // The reward is worked out from the count held when the offer appeared: 3 + 10 = 13, whereas
    // adding to the later 7 would give 17.
    GlobalValue::Coins(3);
    MakeOffer(1).bugItem();
    ASSERT_TRUE(engine::Dialog::Press("观看广告"));
    // The whole call list is compared, so this also shows that the coin path does not hide the
    // banner first, as ShowRewardVideo does.
    EXPECT_EQ(host->calls, (std::vector<RecordingHost::Call>{{"showRewardAd", {""}}}));
    GlobalValue::Coins(7);  // changed meanwhile: overwritten by the reward
    for (const char* nothing : {"0#5", "0#4", "0#7", "0#3", "0#8", "0#1"})
        Deliver("onAdCallBack", nothing);
    EXPECT_EQ(GlobalValue::Coins(), 7);
    EXPECT_EQ(RewardSounds(), 0);
    Deliver("onAdCallBack", "0#6");
    EXPECT_EQ(GlobalValue::Coins(), 13);
    EXPECT_EQ(coinText->text, "13");
    EXPECT_EQ(RewardSounds(), 1);
    EXPECT_EQ(gm->SwapLeft, 2);  // the bonus itself is not bought
}

TEST_F(RewardAdsTest, AVideoHidesTheBannerThenRequestsTheRewardedVideo) {
    MakeOffer(2).ShowRewardVideo();
    EXPECT_EQ(host->calls,
              (std::vector<RecordingHost::Call>{{"hideBannerAd", {}}, {"showRewardAd", {""}}}));
    EXPECT_FALSE(static_cast<bool>(OrvaneSdkManager::instance->bannerAdCallback));
    Deliver("onAdCallBack", "0#6");
    EXPECT_EQ(gm->HintLeft, 2);
    EXPECT_EQ(GlobalValue::HINT("Classic"), 2);
    EXPECT_TRUE(GlobalValue::isWatchVideoAds());
    EXPECT_EQ(RewardSounds(), 1);
}

TEST_F(RewardAdsTest, ClosedSkippedOrFailedVideosGrantNothingAndTwoVerificationsGrantTwice) {
    RewardAds& offer = MakeOffer(1);
    offer.ShowRewardVideo();
    // These outcomes must leave the request open, because the verification sent after them still
    // has to count. Each verification then adds 3 swaps, 2 + 3 + 3 = 8, since the first does not
    // use up the callback.
    for (const char* nothing : {"0#0", "0#1", "0#2", "0#3", "0#4", "0#5", "0#7", "0#8"})
        Deliver("onAdCallBack", nothing);
    EXPECT_EQ(gm->SwapLeft, 2);
    EXPECT_FALSE(GlobalValue::isWatchVideoAds());
    Deliver("onAdCallBack", "0#6");
    Deliver("onAdCallBack", "0#6");
    EXPECT_EQ(gm->SwapLeft, 8);
    EXPECT_EQ(GlobalValue::SWAP("Classic"), 8);
    EXPECT_EQ(RewardSounds(), 2);
}

TEST_F(RewardAdsTest, ATimeVideoGivesThirtySecondsAndLeavesTheVideoFlag) {
    engine.Build([&] { engine.CreateObject("HUD").AddComponent<GUI_UI>(); });
    engine.Step(kFrame);
    ASSERT_NE(GUI_UI::instance, nullptr);
    // The bonus lowers the time by 30, so 40 becomes 10, and it also sets the stopped game playing
    // again.
    gm->time = 40;
    gm->isPlaying = false;
    MakeOffer(3).ShowRewardVideo();
    Deliver("onAdCallBack", "0#6");
    EXPECT_NEAR(gm->time, 10, 2 * kFrame);  // play resumed, so the clock moved on a frame
    EXPECT_TRUE(gm->isPlaying);
    EXPECT_FALSE(GlobalValue::isWatchVideoAds());
    EXPECT_EQ(RewardSounds(), 1);
}

TEST_F(RewardAdsTest, AnOfferOfUnknownTypeTakesNoCoins) {
    // Eight coins would cover the price, so it is the unknown type that stops the purchase.
    GlobalValue::Coins(8);
    MakeOffer(7).bugItem();
    EXPECT_EQ(GlobalValue::Coins(), 8);
    EXPECT_EQ(RewardSounds(), 0);
    MakeOffer(7).ShowRewardVideo();
    Deliver("onAdCallBack", "0#6");
    EXPECT_EQ(gm->SwapLeft, 2);
    EXPECT_EQ(gm->HintLeft, 1);
}

// The play scene is reloaded while the video runs: the offer that asked for it is gone, and its
// bonus goes to the game controller of the new scene.
TEST_F(RewardAdsTest, AVerificationAfterAReloadGoesToTheCurrentGame) {
    struct Case {
        int type, swaps, hints;
    };
    RewardAds* offer = nullptr;
    // Runs on each load, so offer is redirected to the newest scene's object every time.
    engine.RegisterScene("play", [&](Engine& e) {
        GameManager& g = e.CreateObject("GameManager").AddComponent<GameManager>();
        g.GameMode = "Classic";
        g.SwapLeft = 2;
        g.HintLeft = 1;
        e.CreateObject("SoundManager").AddComponent<SoundManager>();
        offer = &e.CreateObject("Offer").AddComponent<RewardAds>();
        offer->soundReward = reward;
    });
    for (const Case& c : {Case{1, 6, 1}, Case{2, 2, 3}}) {
        GlobalValue::isWatchVideoAds(false);
        engine.LoadScene("play");
        engine.Step(kFrame);
        // These values go on the first offer, while the one built by the reload keeps its
        // defaults. The expected 2 + 4 = 6 swaps and 1 + 2 = 3 hints therefore have to come from
        // amounts remembered with the request.
        offer->type = c.type;
        offer->liveReward = 4;
        offer->HintReward = 2;
        offer->ShowRewardVideo();
        // The Ref turns false once its object is gone. The plain pointer could not show that, as
        // the second load overwrites it.
        Ref<RewardAds> asked = offer;
        engine.LoadScene("play");
        engine.Step(kFrame);
        ASSERT_FALSE(asked);
        const int sounds = RewardSounds();
        Deliver("onAdCallBack", "0#6");
        ASSERT_NE(GameManager::Instance, nullptr);
        EXPECT_EQ(GameManager::Instance->SwapLeft, c.swaps) << c.type;
        EXPECT_EQ(GameManager::Instance->HintLeft, c.hints) << c.type;
        EXPECT_EQ(c.type == 1 ? GlobalValue::SWAP("Classic") : GlobalValue::HINT("Classic"),
                  c.type == 1 ? c.swaps : c.hints);
        EXPECT_TRUE(GlobalValue::isWatchVideoAds());
        EXPECT_EQ(RewardSounds(), sounds + 1);
    }
}

TEST_F(RewardAdsTest, CoinsEarnedAfterTheOfferIsGoneAreKept) {
    // 2 + 10 = 12. The callback has to work without the offer that opened the dialog, which is
    // destroyed before the verification arrives.
    GlobalValue::Coins(2);
    RewardAds& coinsOffer = MakeOffer(1);
    coinsOffer.bugItem();
    ASSERT_TRUE(engine::Dialog::Press("观看广告"));
    engine.Destroy(coinsOffer.gameObject());
    engine.Step(kFrame);
    Deliver("onAdCallBack", "0#6");
    EXPECT_EQ(GlobalValue::Coins(), 12);
}

// A purchase with nothing to give the bonus to keeps the coins, as for an unknown offer.
TEST_F(RewardAdsTest, BuyingWithNoGameToGiveItToTakesNothing) {
    // gm must not be read after this. The step lets the destruction take effect before Instance is
    // checked.
    engine.Destroy(gm->gameObject());
    engine.Step(kFrame);
    ASSERT_EQ(GameManager::Instance, nullptr);
    ASSERT_EQ(GUI_UI::instance, nullptr);
    for (int type : {1, 2, 3}) {
        // Restored each round and more than the price, so a balance that stays at 8 means the
        // purchase was turned down, not unaffordable.
        GlobalValue::Coins(8);
        MakeOffer(type).bugItem();
        EXPECT_EQ(GlobalValue::Coins(), 8) << type;
    }
    EXPECT_EQ(RewardSounds(), 0);
}

TEST_F(RewardAdsTest, BuyingTimeWithCoinsGivesThirtySeconds) {
    engine.Build([&] { engine.CreateObject("HUD").AddComponent<GUI_UI>(); });
    engine.Step(kFrame);
    GlobalValue::Coins(6);
    // 100 - 30 = 70 can be compared closely because no frame runs between the purchase and the
    // check. Coins go from 6 to 1.
    gm->time = 100;
    gm->isPlaying = false;
    MakeOffer(3).bugItem();
    EXPECT_FLOAT_EQ(gm->time, 70);
    EXPECT_TRUE(gm->isPlaying);
    EXPECT_EQ(GlobalValue::Coins(), 1);
    EXPECT_EQ(RewardSounds(), 1);
    EXPECT_FALSE(GlobalValue::isWatchVideoAds());
}

TEST_F(RewardAdsTest, ShowNormalAdDoesNothing) {
    MakeOffer(1).ShowNormalAd();
    EXPECT_TRUE(host->calls.empty());
}

}  // namespace
}  // namespace game
