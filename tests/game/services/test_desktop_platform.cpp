#include <gtest/gtest.h>

#include "engine/platform/dialog.h"
#include "game/desktop/desktop_platform.h"
#include "game/services/reward_ads.h"
#include "services_fixture.h"

namespace game {
namespace {

using desktop::AdTiming;
using desktop::DesktopPlatform;
using desktop::DesktopSettings;
using testing_support::kFrame;

class DesktopPlatformTest : public testing_support::ServicesTest {
protected:
    // Start-up reports are off by default, so that their dialog and messages do not mix with the
    // flow under test.
    DesktopPlatform& Install(AdTiming timing, bool startup = false) {
        DesktopSettings s;
        s.adTiming = timing;
        s.startupMessages = startup;
        return desktop::InstallDesktopPlatform(engine, s);
    }
    // A bridge whose reward slot records every state it is sent.
    OrvaneSdkManager& BridgeRecordingRewards() {
        OrvaneSdkManager& sdk = MakeBridge();
        engine.Step(kFrame);
        // This request also starts the video, so callers must have installed the platform with the
        // timing they want. The callback writes to a fixture member, which is still there when
        // late reports arrive.
        sdk.showRewardAd("", [this](adFinishState s) { states.push_back(static_cast<int>(s)); });
        return sdk;
    }
    static bool Tap(Button* b) {
        if (!b) return false;
        // True only if the click landed on this very button, so a button covered by another
        // overlay fails. A null button counts as a failed tap.
        return ClickUi(Engine::Current(), b->transform().position().xy()) == b;
    }

    std::vector<int> states;
};

TEST_F(DesktopPlatformTest, InstantVideoReportsTheWholeFlowAndClosesItself) {
    DesktopPlatform& platform = Install(AdTiming::instant);
    BridgeRecordingRewards();
    EXPECT_TRUE(platform.videoShowing());
    // Long enough for the queued reports to arrive one after another.
    engine.Run(0.2);
    EXPECT_EQ(states, (std::vector<int>{5, 4, 6, 7, 3}));
    EXPECT_FALSE(platform.videoShowing());
    EXPECT_EQ(platform.calls().front(), (DesktopPlatform::Call{"showRewardAd", {""}}));
}

TEST_F(DesktopPlatformTest, NormalVideoCountsDownInUnscaledTimeAndRewardsOnce) {
    DesktopPlatform& platform = Install(AdTiming::normal);
    MakeBridge();
    GameManager& gm = MakeGameManager("Classic");
    // Starts from none, so the reward is seen as exactly 3 later on.
    gm.SwapLeft = 0;
    RewardAds* offer = nullptr;
    engine.Build([&] { offer = &engine.CreateObject("Offer").AddComponent<RewardAds>(); });
    engine.Step(kFrame);
    engine.SetTimeScale(0);  // the game is paused behind the offer

    offer->ShowRewardVideo();
    ASSERT_TRUE(platform.videoShowing());
    ASSERT_NE(platform.videoCountdownText(), nullptr);
    // The display rounds up: at 4.5 s half a second is left and it reads 1 s.
    EXPECT_EQ(platform.videoCountdownText()->text, "The video ends in 5 s");
    engine.Run(4.5);
    EXPECT_EQ(platform.videoCountdownText()->text, "The video ends in 1 s");
    EXPECT_EQ(gm.SwapLeft, 0);
    // 5.5 s in total takes it past the 5 s countdown, and the reward comes on completion, before
    // the player closes the video.
    engine.Run(1);
    EXPECT_TRUE(platform.videoCompleted());
    EXPECT_EQ(gm.SwapLeft, 3);
    EXPECT_TRUE(platform.videoShowing());  // the player closes it

    EXPECT_TRUE(Tap(platform.videoCloseButton()));
    engine.Run(0.2);
    EXPECT_FALSE(platform.videoShowing());
    // Closing reports once more but must not pay out a second time.
    EXPECT_EQ(gm.SwapLeft, 3);
    EXPECT_EQ(platform.CallCount("hideBannerAd"), 1);
}

TEST_F(DesktopPlatformTest, ClosingEarlyIsASkipThatEarnsNothing) {
    DesktopPlatform& platform = Install(AdTiming::never);
    BridgeRecordingRewards();
    // With this timing the video does not complete, however long it runs, so closing it has to
    // count as early.
    engine.Run(30);
    EXPECT_TRUE(platform.videoShowing());
    EXPECT_TRUE(platform.Back());
    engine.Run(0.2);
    // Compared with a completed video (5, 4, 6, 7, 3), an 8 takes the place of the 6 and 7.
    EXPECT_EQ(states, (std::vector<int>{5, 4, 8, 3}));
    EXPECT_FALSE(platform.videoShowing());
    // With nothing left to close, Back reports that it did not handle the press.
    EXPECT_FALSE(platform.Back());
}

TEST_F(DesktopPlatformTest, AFailingVideoOnlyReportsTheFailure) {
    DesktopPlatform& platform = Install(AdTiming::fail);
    BridgeRecordingRewards();
    engine.Run(0.2);
    // A single report: a failed video neither opens nor closes.
    EXPECT_EQ(states, (std::vector<int>{1}));
    EXPECT_FALSE(platform.videoShowing());
    EXPECT_TRUE(platform.notice().has_value());
    // The notice disappears by itself within this time.
    engine.Run(3);
    EXPECT_FALSE(platform.notice().has_value());
}

TEST_F(DesktopPlatformTest, StartUpReportsLeadToTheConsentDialogAndItsAnswer) {
    DesktopPlatform& platform = Install(AdTiming::instant, true);
    // The platform holds its reports until a bridge exists, so the log shows no message without a
    // receiver.
    engine.Run(2);  // no bridge yet: nothing is sent into the void
    EXPECT_FALSE(log.ContainsSubstring("has no receiver"));
    MakeBridge();
    engine.Run(0.2);
    EXPECT_TRUE(log.Contains("initCallBack == desktop"));
    EXPECT_TRUE(log.Contains("initGameSDKSuccess == desktop"));
    EXPECT_EQ(PlayerPrefs::GetInt("firstStartApp", 1), 0);
    ASSERT_TRUE(platform.privacyShowing());

    EXPECT_TRUE(Tap(platform.privacyRefuseButton()));
    engine.Run(0.2);
    EXPECT_FALSE(platform.privacyShowing());
    // Refusing stores nothing, which is why the next success report below brings the question up
    // again.
    EXPECT_FALSE(PlayerPrefs::HasKey("agreePrivacyPolicy"));

    OrvaneSdkManager::instance->initGameSDKSuccess("again");
    ASSERT_TRUE(platform.privacyShowing());
    EXPECT_TRUE(Tap(platform.privacyAgreeButton()));
    engine.Run(0.2);
    EXPECT_EQ(PlayerPrefs::GetInt("agreePrivacyPolicy", 0), 1);
    engine.Run(3);
    // Agreeing does not catch up on the splash within the same first start.
    EXPECT_EQ(platform.CallCount("showSplashAd"), 0);  // the first start shows none
}

TEST_F(DesktopPlatformTest, ALaterStartShowsTheSplashNotice) {
    // Both values are stored before the platform is installed, so the start-up reports meet an
    // install that has already run and agreed.
    PlayerPrefs::SetInt("firstStartApp", 0);
    PlayerPrefs::SetInt("agreePrivacyPolicy", 1);
    DesktopPlatform& platform = Install(AdTiming::instant, true);
    MakeBridge();
    engine.Run(1.2);
    EXPECT_FALSE(platform.privacyShowing());
    engine.Run(2);
    EXPECT_EQ(platform.CallCount("showSplashAd"), 1);
    EXPECT_TRUE(platform.notice().has_value());
}

TEST_F(DesktopPlatformTest, BannersInterstitialsAndQueriesAnswerAsSet) {
    DesktopPlatform& platform = Install(AdTiming::instant);
    OrvaneSdkManager& sdk = MakeBridge();
    engine.Step(kFrame);
    EXPECT_EQ(sdk.getChannel(), "desktop");
    EXPECT_TRUE(sdk.getIsOnline());

    sdk.showBannerAd("", nullptr);
    EXPECT_TRUE(platform.bannerShowing());
    sdk.hideBannerAd("", nullptr);
    EXPECT_FALSE(platform.bannerShowing());

    std::vector<int> inter;
    sdk.showInsertAd("", [&](adFinishState s) { inter.push_back(static_cast<int>(s)); });
    EXPECT_TRUE(platform.interstitialShowing());
    EXPECT_TRUE(Tap(platform.interstitialCloseButton()));
    engine.Run(0.2);
    EXPECT_FALSE(platform.interstitialShowing());
    // The reports come in the order of opening and then closing; the 3 arrives only after the tap.
    EXPECT_EQ(inter, (std::vector<int>{5, 4, 3}));

    sdk.showRate();
    EXPECT_TRUE(platform.notice().has_value());
    engine.SetTimeScale(0);
    engine.Run(2.5);  // notices go by themselves, paused game or not
    EXPECT_FALSE(platform.notice().has_value());
    sdk.showFloat();
    sdk.hideFloat();
    EXPECT_FALSE(platform.notice().has_value());

    platform.settings().channel = "";
    OrvaneSdkManager* fresh = &sdk;
    // Clearing the stored channel makes the next query ask the platform again, hence a count of 2
    // below.
    fresh->channel.reset();
    EXPECT_EQ(fresh->getChannel(), std::nullopt);
    EXPECT_EQ(platform.CallCount("getChannel"), 2);
}

// A request at `at` unscaled seconds after installation, with the game at `timeScale`.
struct InterstitialRequest {
    double at;
    float timeScale;
    // The expected outcome: true if the interstitial opens, false if the request is held back.
    bool shown;
};

// GoogleTest finds this function through the argument's namespace and uses it to describe the
// parameter in its output.
void PrintTo(const InterstitialRequest& r, std::ostream* os) {
    *os << "{" << r.at << " s, time scale " << r.timeScale << (r.shown ? ", shown}" : ", held}");
}

class InterstitialCapping
    : public DesktopPlatformTest,
      public ::testing::WithParamInterface<std::pair<AdTiming, std::vector<InterstitialRequest>>> {
};

TEST_P(InterstitialCapping, ShowsWhatAnAdvertServiceWouldShow) {
    const auto& [timing, requests] = GetParam();
    DesktopPlatform& platform = Install(timing);
    OrvaneSdkManager& sdk = MakeBridge();
    for (const InterstitialRequest& r : requests) {
        // Time advances at normal scale and only the request itself is made at the scale under
        // test.
        engine.SetTimeScale(1);
        // Runs only the remaining time, so the single step after each request adds no drift: from
        // 1 s to the request at 60 s it runs 59 s less that frame.
        engine.Run(r.at - engine.unscaledTime());
        engine.SetTimeScale(r.timeScale);
        states.clear();
        sdk.showInsertAd("", [this](adFinishState s) { states.push_back(static_cast<int>(s)); });
        EXPECT_EQ(platform.interstitialShowing(), r.shown) << "at " << r.at;
        // The reports arrive on this frame, while the showing flag is already right straight after
        // the call.
        engine.Step(kFrame);
        // Held back, the request fails as an unfilled one does; shown, it opens.
        const std::vector<int> expected = r.shown ? std::vector<int>{5, 4} : std::vector<int>{1};
        EXPECT_EQ(states, expected) << "at " << r.at;
        // Closed after each request, so that the next check does not see an overlay left open by
        // this one.
        platform.CloseInterstitial();
    }
    EXPECT_EQ(platform.CallCount("showInsertAd"), static_cast<int>(requests.size()));
}

// In the normal list 179 s falls inside the first 180 s and is held, while 181 s shows. The
// request at 362 s is 181 s later but held because the game is paused. The one at 363 s still
// shows, so a held request does not restart the interval.
INSTANTIATE_TEST_SUITE_P(
    Timings, InterstitialCapping,
    ::testing::Values(
        // None in the first three minutes, then at most one per three minutes, never paused.
        std::pair{AdTiming::normal, std::vector<InterstitialRequest>{{1, 1, false},
                                                                     {60, 0, false},
                                                                     {179, 1, false},
                                                                     {181, 1, true},
                                                                     {200, 1, false},
                                                                     {355, 1, false},
                                                                     {362, 0, false},
                                                                     {363, 1, true}}},
        std::pair{AdTiming::never, std::vector<InterstitialRequest>{{2, 1, false}, {190, 1, true}}},
        // Tests see every one.
        std::pair{AdTiming::instant,
                  std::vector<InterstitialRequest>{{1, 1, true}, {2, 1, true}, {3, 0, true}}}),
    [](const auto& info) {
        // The index follows the order of the values above, so reordering them means changing this
        // too. Test names must be unique and alphanumeric.
        return std::string(info.index == 0 ? "Normal" : info.index == 1 ? "Never" : "Instant");
    });

TEST_F(DesktopPlatformTest, OverlaysSurviveSceneLoads) {
    DesktopPlatform& platform = Install(AdTiming::never);
    engine.RegisterScene("a", [](Engine& e) { e.CreateObject("A"); });
    engine.RegisterScene("b", [](Engine& e) { e.CreateObject("B"); });
    engine.LoadScene("a");
    engine.Step(kFrame);
    BridgeRecordingRewards();
    // The video was opened in scene a. Both the overlay and the bridge have to survive the change
    // for the tap below to reach the callback.
    engine.LoadScene("b");
    engine.Run(0.2);
    EXPECT_TRUE(platform.videoShowing());
    EXPECT_TRUE(Tap(platform.videoCloseButton()));
    engine.Run(0.2);
    EXPECT_EQ(states, (std::vector<int>{5, 4, 8, 3}));
}

// Code points from the CJK radicals on (ideographs, kana, full-width punctuation).
bool HasCjk(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the UTF-8 sequence: below 0x80 one byte, below 0xe0
        // two, below 0xf0 three, otherwise four.
        size_t len = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
        // Keeps the payload bits of the lead byte. For 加 (e5 8a a0) the mask is 0x0f and leaves 5;
        // adding six bits from each following byte gives 0x14a and then 0x52a0, which is above the
        // limit.
        uint32_t cp = len == 1 ? b : b & (0xff >> (len + 1));
        // The second bound keeps a sequence cut off at the end of the string from being read past
        // it.
        for (size_t k = 1; k < len && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        if (cp >= 0x2e80) return true;
        i += len;
    }
    return false;
}

// Goes through children whether they are active or not, so captions of closed overlays are
// collected too. Appends to out, which keeps what the caller gathered before.
void TextsUnder(const GameObject& go, std::vector<std::string>& out) {
    if (const Text* t = go.GetComponent<Text>()) out.push_back(t->text);
    const Transform& tr = go.transform();
    for (int i = 0; i < tr.ChildCount(); ++i)
        TextsUnder(tr.GetChild(i).gameObject(), out);
}

TEST_F(DesktopPlatformTest, EveryTextOfTheStandInIsEnglish) {
    DesktopPlatform& platform = Install(AdTiming::normal);
    OrvaneSdkManager& sdk = MakeBridge();
    engine.Step(kFrame);
    std::vector<std::string> texts;
    sdk.showRewardAd("", nullptr);
    texts.push_back(platform.videoCountdownText()->text);
    // Longer than the 5 s countdown, so the caption shown after completion is collected as well.
    engine.Run(6);
    texts.push_back(platform.videoCountdownText()->text);
    platform.CloseVideo();
    // The settings can be changed while running; the next video uses the new timing and shows a
    // different caption.
    platform.settings().adTiming = AdTiming::never;
    sdk.showRewardAd("", nullptr);
    texts.push_back(platform.videoCountdownText()->text);
    platform.CloseVideo();
    // Every caption of every overlay, shown or not.
    TextsUnder(*engine.Find(DesktopPlatform::kCanvasName), texts);
    for (auto call : {&OrvaneSdkManager::showSplashAd, &OrvaneSdkManager::showFloat,
                      &OrvaneSdkManager::showRate, &OrvaneSdkManager::showMoreGame}) {
        (sdk.*call)();
        // Read right after each call, because the next one replaces the notice. A call that leaves
        // none adds an empty string, which passes.
        texts.push_back(platform.notice().value_or(""));
    }
    platform.settings().adTiming = AdTiming::fail;
    sdk.showRewardAd("", nullptr);
    texts.push_back(platform.notice().value_or(""));
    sdk.showExit();
    texts.push_back(engine::Dialog::Message());
    // Guards against an empty walk: without enough texts the loop below would pass while checking
    // next to nothing.
    ASSERT_GE(texts.size(), 20u);
    for (const std::string& t : texts)
        EXPECT_FALSE(HasCjk(t)) << t;
}

TEST_F(DesktopPlatformTest, TheDocumentsTheConsentNamesOpenToBeRead) {
    DesktopPlatform& platform = Install(AdTiming::normal);
    OrvaneSdkManager& sdk = MakeBridge();
    engine.Step(kFrame);
    sdk.showPrivacyPolicy();
    ASSERT_TRUE(platform.privacyShowing());
    // Both links are tried in turn from the same open question, so the first must leave it usable.
    for (Button* link : {platform.privacyPolicyLink(), platform.userAgreementLink()}) {
        EXPECT_TRUE(Tap(link));
        engine.Step(kFrame);
        ASSERT_TRUE(engine::Dialog::IsOpen());
        const std::string text = engine::Dialog::Message();
        EXPECT_NE(text.find("on this computer"), std::string::npos) << text;
        EXPECT_NE(text.find("sends nothing anywhere"), std::string::npos) << text;
        // Read, it closes back to the question, which still waits for its answer.
        EXPECT_TRUE(engine::Dialog::Back());
        engine.Step(kFrame);
        EXPECT_TRUE(platform.privacyShowing());
    }
    // Reading the documents is not an answer, so nothing has been stored.
    EXPECT_FALSE(PlayerPrefs::HasKey("agreePrivacyPolicy"));
}

TEST_F(DesktopPlatformTest, ParsesAdTimingNames) {
    EXPECT_EQ(desktop::ParseAdTiming("instant"), AdTiming::instant);
    EXPECT_EQ(desktop::ParseAdTiming("normal"), AdTiming::normal);
    EXPECT_EQ(desktop::ParseAdTiming("never"), AdTiming::never);
    EXPECT_EQ(desktop::ParseAdTiming("fail"), AdTiming::fail);
    // Names are matched with their exact case; anything else gives no value instead of a default
    // timing.
    EXPECT_EQ(desktop::ParseAdTiming("Instant"), std::nullopt);
}

}  // namespace
}  // namespace game
