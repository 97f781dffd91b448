/*
 * Drives the SDK bridge from both sides: calls made on it are checked against what a recording
 * host received, and platform messages are delivered to it by method name to see which callback,
 * preference or log line results. The advert tests rely on callbacks stored by earlier calls, so a
 * slot is filled before its event is delivered. Time passes only as the tests step or run the
 * engine, which is how the splash delay and scene changes are checked. The HTTP tests add a
 * loopback server and step frames until the bridge's routine has answered.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/platform/http.h"
#include "loopback_http_server.h"
#include "services_fixture.h"

namespace game {
namespace {

using testing_support::Clip;
using testing_support::kFrame;
using testing_support::RecordingHost;

// The recording host is in place before a test body runs, so calls are recorded from the moment
// the bridge is made. One test takes the host away again before making its bridge.
class SdkBridgeTest : public testing_support::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        host = InstallRecordingHost();
    }

    // Records every advert state a slot receives.
    AdCallback Recorder(std::vector<int>& into) {
        // Holds the vector by reference, and the bridge keeps the callback after an event, so no
        // advert event may be delivered once the vector has gone out of scope.
        return [&into](adFinishState s) { into.push_back(static_cast<int>(s)); };
    }

    std::shared_ptr<RecordingHost> host;
};

TEST_F(SdkBridgeTest, EveryCallStoresItsCallbackAndCallsThePlatformClassAsTabled) {
    OrvaneSdkManager& sdk = MakeBridge();
    std::vector<int> got;
    struct Case {
        std::function<void(const AdCallback&)> call;
        // A pointer to member lets the table name the slot to inspect. A kind's two calls, such as
        // show and load, share one slot, so the later call's callback replaces the earlier one's.
        AdCallback OrvaneSdkManager::*slot;
        RecordingHost::Call expected;
    };
    const Case cases[] = {
        {[&](auto cb) { sdk.showRewardAd("r", cb); },
         &OrvaneSdkManager::rewardAdCallback,
         {"showRewardAd", {"r"}}},
        {[&](auto cb) { sdk.loadRewardAd("r", cb); },
         &OrvaneSdkManager::rewardAdCallback,
         {"loadRewardAd", {"r"}}},
        {[&](auto cb) { sdk.showInsertAd("i", cb); },
         &OrvaneSdkManager::insertAdCallback,
         {"showInsertAd", {}}},
        {[&](auto cb) { sdk.loadInsertAd("i", cb); },
         &OrvaneSdkManager::insertAdCallback,
         {"loadInsertAd", {}}},
        {[&](auto cb) { sdk.showBannerAd("b", cb); },
         &OrvaneSdkManager::bannerAdCallback,
         {"showBannerAd", {}}},
        {[&](auto cb) { sdk.hideBannerAd("b", cb); },
         &OrvaneSdkManager::bannerAdCallback,
         {"hideBannerAd", {}}},
        {[&](auto cb) { sdk.showNativeAd("n", cb); },
         &OrvaneSdkManager::nativeAdCallback,
         {"showNativeAd", {"n"}}},
        {[&](auto cb) { sdk.hideNativeAd("n", cb); },
         &OrvaneSdkManager::nativeAdCallback,
         {"hideNativeAd", {"n"}}},
    };
    for (const Case& c : cases) {
        // The null call at the end of each round is recorded too, so the list has to be emptied
        // before the next count of one.
        host->calls.clear();
        c.call(Recorder(got));
        EXPECT_TRUE(static_cast<bool>(sdk.*c.slot)) << c.expected.method;
        ASSERT_EQ(host->calls.size(), 1u);
        EXPECT_EQ(host->calls[0], c.expected);
        c.call(nullptr);  // a null callback replaces the stored one too
        EXPECT_FALSE(static_cast<bool>(sdk.*c.slot)) << c.expected.method;
    }

    host->calls.clear();
    sdk.showSplashAd();
    sdk.showFloat();
    sdk.loadFloat();
    sdk.hideFloat();
    sdk.showRate();
    sdk.showMoreGame();
    sdk.showExit();
    sdk.showPrivacyPolicy();
    const std::vector<RecordingHost::Call> plain = {
        {"showSplashAd", {}}, {"showFloat", {}},    {"loadFloat", {}}, {"hideFloat", {}},
        {"showRate", {}},     {"showMoreGame", {}}, {"showExit", {}},  {"showPrivacyPolicy", {}}};
    // Compares the whole list, so the order and the absence of extra calls are checked along with
    // the names.
    EXPECT_EQ(host->calls, plain);
    EXPECT_EQ(OrvaneSdkManager::appJavaBridge.className(), "com.orvane.common.AppJavaBridge");
}

TEST_F(SdkBridgeTest, AdvertEventsReachTheSlotOfTheirTypeOrAreDropped) {
    OrvaneSdkManager& sdk = MakeBridge();
    std::vector<int> reward, native;
    // Fills two slots and leaves the others empty, so the table can tell an event without a
    // callback from one that reaches the wrong slot. The hide call serves as well as a show, since
    // it stores its callback too.
    sdk.showRewardAd("", Recorder(reward));
    sdk.hideNativeAd("", Recorder(native));
    struct Case {
        const char* event;
        std::vector<int> reward, native;
        bool malformed;
    };
    // An event is the advert type, '#', then the state: "3#4" hands state 4 to the native slot.
    // Parts after the second are ignored. A well-formed event with no callback or an unknown type
    // passes silently, while one that does not parse is logged as dropped. Parsing is strict:
    // spaces, hex, empty parts and numbers too big for an int are refused.
    const Case cases[] = {
        {"0#6", {6}, {}, false},
        {"0#3", {3}, {}, false},
        {"0#6#x", {6}, {}, false},
        {"0#42", {42}, {}, false},  // passed on without a range check
        {"3#4", {}, {4}, false},
        {"1#0", {}, {}, false},  // no interstitial callback stored
        {"4#6", {}, {}, false},
        {"-1#6", {}, {}, false},
        {"0", {}, {}, true},
        {"a#6", {}, {}, true},
        {"0#", {}, {}, true},
        {"#6", {}, {}, true},
        {"", {}, {}, true},
        {" 0#6", {}, {}, true},
        {"0#6 ", {}, {}, true},
        {"0x1#6", {}, {}, true},
        {"99999999999#6", {}, {}, true},
        {"0#99999999999", {}, {}, true},
    };
    for (const Case& c : cases) {
        reward.clear();
        native.clear();
        // Without this, a "dropped" line from an earlier case would count for the current one.
        log.Clear();
        Deliver("onAdCallBack", c.event);
        EXPECT_EQ(reward, c.reward) << c.event;
        EXPECT_EQ(native, c.native) << c.event;
        EXPECT_EQ(log.ContainsSubstring("dropped"), c.malformed) << c.event;
    }
}

TEST_F(SdkBridgeTest, TheSlotKeepsItsCallbackForEveryLaterEvent) {
    OrvaneSdkManager& sdk = MakeBridge();
    std::vector<int> first, second;
    sdk.showRewardAd("", Recorder(first));
    Deliver("onAdCallBack", "0#6");
    Deliver("onAdCallBack", "0#6");
    EXPECT_EQ(first, (std::vector<int>{6, 6}));
    sdk.showRewardAd("", Recorder(second));
    Deliver("onAdCallBack", "0#6");
    // Still 2: the replaced callback no longer hears events.
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(second, (std::vector<int>{6}));
}

TEST_F(SdkBridgeTest, OneBridgeSurvivesSceneLoadsAndALaterCopyRemovesItself) {
    engine.RegisterScene("boot", [](Engine& e) { MakeSdkBridgeObject(e); });
    engine.RegisterScene("other", [](Engine& e) { e.CreateObject("Home"); });
    engine.LoadScene("boot");
    // The tests step a frame after each load before looking at the result.
    engine.Step(kFrame);
    Ref<OrvaneSdkManager> first = OrvaneSdkManager::instance;
    ASSERT_TRUE(first);
    std::vector<int> got;
    first->showRewardAd("", Recorder(got));
    EXPECT_EQ(first->getChannel(), "desktop");

    engine.LoadScene("other");
    engine.Step(kFrame);
    // The reference still being set shows that the bridge outlived the change to a scene that does
    // not create one.
    ASSERT_TRUE(first);
    EXPECT_EQ(OrvaneSdkManager::instance, first.Get());

    // The boot scene again: its copy goes, and a message sent in that very frame still reaches
    // the first bridge.
    engine.LoadScene("boot");
    engine.SendMessage(OrvaneSdkManager::kObjectName, "onAdCallBack", "0#6");
    engine.Step(kFrame);
    engine.Step(kFrame);
    ASSERT_TRUE(first);
    EXPECT_EQ(OrvaneSdkManager::instance, first.Get());
    EXPECT_EQ(engine.FindObjectsOfType<OrvaneSdkManager>(true).size(), 1u);
    // A single 6 shows that the message was handled once, by the first bridge, and not by the copy
    // as well.
    EXPECT_EQ(got, (std::vector<int>{6}));
    EXPECT_EQ(first->getChannel(), "desktop");
    // Asked once over both scene changes: the second getChannel is answered from the value the
    // surviving bridge kept.
    EXPECT_EQ(host->Count("getChannel"), 1);
    EXPECT_FALSE(log.ContainsSubstring("has no receiver"));
}

TEST_F(SdkBridgeTest, FirstStartIsRememberedAndLaterStartsShowTheSplashTwoSecondsOn) {
    MakeBridge();
    Deliver("initCallBack", "hello");
    EXPECT_TRUE(log.Contains("initCallBack == hello"));
    // The default of 1 makes a missing key differ from a stored 0, so reading 0 proves that the
    // value was written.
    EXPECT_EQ(PlayerPrefs::GetInt("firstStartApp", 1), 0);
    // Runs well past the two-second delay, so a splash wrongly scheduled on the first start would
    // show up here.
    engine.Run(3);
    EXPECT_EQ(host->Count("showSplashAd"), 0);

    Deliver("initCallBack", "again");
    EXPECT_EQ(PlayerPrefs::GetInt("firstStartApp", 1), 0);
    // Brackets the delay: nothing at 1.9 seconds, one call by 2.1, and still one after three more
    // seconds, so it does not repeat.
    engine.Run(1.9);
    EXPECT_EQ(host->Count("showSplashAd"), 0);
    engine.Run(0.2);
    EXPECT_EQ(host->Count("showSplashAd"), 1);
    engine.Run(3);
    EXPECT_EQ(host->Count("showSplashAd"), 1);
}

TEST_F(SdkBridgeTest, ThePolicyIsAskedForUntilTheUserAgreesOnce) {
    MakeBridge();
    Deliver("initGameSDKSuccess", "ok");
    EXPECT_TRUE(log.Contains("initGameSDKSuccess == ok"));
    EXPECT_EQ(host->Count("showPrivacyPolicy"), 1);
    // Only the exact text "1" counts as agreement; " 1" with its leading space is a refusal. A
    // refusal stores nothing, so the next successful start asks again and the count goes from 1 to
    // 2.
    for (const char* refusal : {"0", "", " 1", "yes"}) {
        Deliver("setPrivacyPolicy", refusal);
        EXPECT_FALSE(PlayerPrefs::HasKey("agreePrivacyPolicy")) << refusal;
    }
    Deliver("initGameSDKSuccess", "ok");
    EXPECT_EQ(host->Count("showPrivacyPolicy"), 2);
    Deliver("setPrivacyPolicy", "1");
    EXPECT_EQ(PlayerPrefs::GetInt("agreePrivacyPolicy", 0), 1);
    Deliver("initGameSDKSuccess", "ok");
    EXPECT_EQ(host->Count("showPrivacyPolicy"), 2);
    // Sent without a value; the check after it only asks that the bridge has a method to receive
    // the message.
    Deliver("startInitGameSDK");
    EXPECT_FALSE(log.ContainsSubstring("has no receiver"));
}

TEST_F(SdkBridgeTest, ChannelAndOnlineStateAreAskedOnceWhenAnswered) {
    OrvaneSdkManager& sdk = MakeBridge();
    // The monostate stands for a platform that gives no answer. That result is not kept, so two
    // reads make two calls. Once "xiaomi" arrives, isXiaoMi makes the third call and the
    // getChannel after it needs none.
    host->channel = std::monostate{};
    EXPECT_EQ(sdk.getChannel(), std::nullopt);
    EXPECT_EQ(sdk.getChannel(), std::nullopt);
    EXPECT_EQ(host->Count("getChannel"), 2);  // an absent answer is asked again
    host->channel = std::string("xiaomi");
    EXPECT_TRUE(sdk.isXiaoMi());
    EXPECT_EQ(sdk.getChannel(), "xiaomi");
    EXPECT_EQ(host->Count("getChannel"), 3);

    host->onlineState = 0;
    EXPECT_FALSE(sdk.getIsOnline());
    // The platform's answer changes, but the 0 kept from the first call still decides the result.
    // An answer of 0 counts as known; the value before any answer is -1.
    host->onlineState = 1;
    EXPECT_FALSE(sdk.getIsOnline());
    EXPECT_EQ(host->Count("getOnlineState"), 1);
    EXPECT_EQ(sdk.onlineState, 0);
}

TEST_F(SdkBridgeTest, MusicPlayerLoadsByFileNameAndIgnoresARepeat) {
    Resources::RegisterAudioClip("Audio/a", Clip("a", 5));
    OrvaneSdkManager& sdk = MakeBridge();
    ASSERT_NE(sdk.audioMgr, nullptr);
    using Kind = engine::RecordingAudioBackend::Event::Kind;
    // The second call finds its name already current and starts nothing, hence one Play event.
    // Stop empties the name, which is what lets the same clip start again further down.
    sdk.Play("a");
    sdk.Play("a");
    EXPECT_EQ(Count(sdk.audioMgr, Kind::Play), 1);
    EXPECT_EQ(sdk.curMusicName, "a");
    ASSERT_TRUE(sdk.ac);
    EXPECT_EQ(sdk.ac->name, "a");
    sdk.Stop();
    EXPECT_TRUE(log.Contains("Stop background music"));
    EXPECT_EQ(sdk.curMusicName, "");
    EXPECT_FALSE(sdk.audioMgr->isPlaying());
    sdk.Play("a");
    EXPECT_EQ(Count(sdk.audioMgr, Kind::Play), 2);

    sdk.Play("missing");  // nothing sounds, yet the name is taken
    EXPECT_FALSE(sdk.audioMgr->isPlaying());
    EXPECT_EQ(sdk.curMusicName, "missing");
    EXPECT_EQ(sdk.ac, nullptr);
}

TEST_F(SdkBridgeTest, Base64OfUtf8AndOfOtherEncodings) {
    struct Case {
        const char* source;
        const char* expected;
    };
    // The source's bytes are encoded as they stand, even when they are not valid UTF-8. "中" is E4
    // B8 AD, which splits into the six-bit values 57, 11, 34 and 45, giving "5Lit".
    for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                          Case{"foobar", "Zm9vYmFy"}, Case{"中", "5Lit"}, Case{"\xff\xfe", "//4="}})
        EXPECT_EQ(OrvaneSdkManager::Base64Encode(c.source), c.expected) << c.source;

    struct EncCase {
        const char* encoding;
        const char* source;
        const char* expected;
    };
    // When the conversion cannot be done, the source comes back unchanged and not in base64: an
    // unknown encoding, a character ASCII lacks, or a source that is not valid UTF-8. Otherwise
    // the converted bytes are encoded: "中" in GBK is D6 D0, giving "1tA=".
    for (const EncCase& c :
         {EncCase{"UTF-8", "abc", "YWJj"}, EncCase{"GBK", "中", "1tA="},
          EncCase{"UTF-16LE", "A", "QQA="}, EncCase{"NO-SUCH-ENCODING", "abc", "abc"},
          EncCase{"ASCII", "中", "中"}, EncCase{"UTF-16LE", "\xff", "\xff"},
          // The bytes of the encoding alone, little-endian, with no byte-order mark.
          EncCase{"utf-16", "a", "YQA="}, EncCase{"UTF-16", "a", "YQA="},
          EncCase{"unicode", "a", "YQA="}, EncCase{"Unicode", "ab", "YQBiAA=="},
          EncCase{"utf-32", "a", "YQAAAA=="}, EncCase{"UTF-32", "a", "YQAAAA=="},
          EncCase{"UTF-16BE", "a", "AGE="}})
        EXPECT_EQ(OrvaneSdkManager::Base64Encode(c.encoding, c.source), c.expected)
            << c.encoding << " " << c.source;
}

TEST_F(SdkBridgeTest, GameInfoCallbackLogsBothValues) {
    OrvaneSdkManager::onGetGameInfoCallBack(0, "{}");
    EXPECT_TRUE(log.Contains("success == 0"));
    EXPECT_TRUE(log.Contains("resContent == {}"));
}

TEST_F(SdkBridgeTest, CallsWithoutThePlatformClassAreHarmless) {
    // Has to come before any call on the bridge, so that none of them finds the class.
    engine::AndroidJavaClass::UnregisterHost(OrvaneSdkManager::kJavaClass);
    OrvaneSdkManager& sdk = MakeBridge();
    sdk.showRewardAd("", nullptr);
    sdk.showBannerAd("", nullptr);
    EXPECT_EQ(sdk.getChannel(), std::nullopt);
    EXPECT_FALSE(sdk.getIsOnline());
    // Still -1: a failed call is reported as offline but is not kept as an answer.
    EXPECT_EQ(sdk.onlineState, -1);
}

// ---- HTTP through the bridge's routine ----------------------------------------------------

class SdkHttpTest : public SdkBridgeTest {
protected:
    // A success of -1 means no answer yet; the bridge reports 0 for success and 1 for failure.
    // Counting the calls lets a test notice a callback that runs twice.
    struct Answer {
        int success = -1;
        std::string content;
        int calls = 0;
    };

    // Steps frames until the answer came (the request runs on its own; no time is asserted).
    void Await(const Answer& a) {
        // Gives up after 3000 rounds, at least six seconds of sleeping, so a lost answer ends in a
        // failed check and not in a hang. Both halves are needed: the step lets the engine's
        // routine go on, and the sleep gives the request real time.
        for (int i = 0; i < 3000 && a.calls == 0; ++i) {
            engine.Step(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Captures by reference, so the Answer has to outlive the request; the tests await it before
    // leaving their scope.
    OnRequestCallback Into(Answer& a) {
        return [&a](int success, const std::string& content) {
            a.success = success;
            a.content = content;
            ++a.calls;
        };
    }
};

TEST_F(SdkHttpTest, ASuccessfulPostCallsBackWithTheBody) {
    testing_support::LoopbackHttpServer server(200, "{\"game\":1}");
    OrvaneSdkManager& sdk = MakeBridge();
    Answer a;
    sdk.HttpRequest(server.Url("/info"), {{"Content-Type", "application/json"}, {"X-Token", "t1"}},
                    "{\"名\":\"值\"}", Into(a));
    EXPECT_EQ(a.calls, 0);  // returns at once
    Await(a);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.success, 0);
    EXPECT_EQ(a.content, "{\"game\":1}");
    const auto request = server.last();
    EXPECT_EQ(request.body, "{\"名\":\"值\"}");
    EXPECT_NE(request.head.find("POST /info"), std::string::npos);
    EXPECT_NE(request.head.find("X-Token: t1"), std::string::npos);
}

TEST_F(SdkHttpTest, AnErrorStatusOrARefusedConnectionCallsBackWithTheError) {
    testing_support::LoopbackHttpServer server(500, "oops");
    OrvaneSdkManager& sdk = MakeBridge();
    Answer failed, refused;
    // Both requests are under way together, each with its own Answer, so one's result cannot be
    // mistaken for the other's.
    sdk.HttpRequest(server.Url(), {}, "x", Into(failed));
    sdk.HttpRequest(testing_support::LoopbackHttpServer::RefusedUrl(), {}, "x", Into(refused));
    Await(failed);
    Await(refused);
    EXPECT_EQ(failed.success, 1);
    EXPECT_EQ(failed.content, "error :HTTP 500");
    EXPECT_EQ(refused.success, 1);
    // A match at position 0 tests the prefix. The rest is only required to be non-empty, as the
    // wording for a refused connection is not fixed here.
    EXPECT_EQ(refused.content.rfind("error :", 0), 0u);
    EXPECT_GT(refused.content.size(), std::string("error :").size());
}

TEST_F(SdkHttpTest, AMissingCallbackIsSkipped) {
    testing_support::LoopbackHttpServer server(200, "ok");
    OrvaneSdkManager& sdk = MakeBridge();
    sdk.HttpRequest(server.Url(), {}, "x", nullptr);
    engine.Step(kFrame);  // the routine starts the request
    EXPECT_EQ(engine::HttpClient::Pending(), 1);
    // With no callback to wait for, the count of pending requests shows when the request is over.
    for (int i = 0; i < 3000 && engine::HttpClient::Pending() > 0; ++i) {
        engine.Step(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A few more frames let the routine get past the point where it would have called back.
    engine.Run(0.2);
    EXPECT_EQ(engine::HttpClient::Pending(), 0);
    EXPECT_EQ(server.last().body, "x");
}

}  // namespace
}  // namespace game
