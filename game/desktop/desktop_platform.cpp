/*
 * Stands in for the Android SDK on the desktop: CallStatic takes the game's calls by method name,
 * records them, and answers at once or shows an overlay made of engine UI objects. Results go back
 * as messages to the bridge object, sent from inside the call, from a button press or from Tick,
 * which runs every frame and ends whatever is timed. A registry owns the one installed instance,
 * which is also registered as the host of the Java class. The frame hook and the buttons hold it
 * weakly, and overlay objects are reached through handles that may be empty.
 */
#include "game/desktop/desktop_platform.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/platform/dialog.h"
#include "game/common/sprites.h"
#include "game/services/orvane_sdk_manager.h"

namespace game::desktop {
namespace {

// A function-local static is constructed on first use, so the registry does not depend on the
// order in which globals are initialised. Callers get a reference because installing and
// uninstalling replace the pointer itself.
std::shared_ptr<DesktopPlatform>& Installed() {
    static std::shared_ptr<DesktopPlatform> installed;
    return installed;
}

// Advert types and states as the bridge reads them.
constexpr int kReward = static_cast<int>(adType::rewardad);
constexpr int kInsert = static_cast<int>(adType::insertad);
int State(adFinishState s) {
    return static_cast<int>(s);
}

// An alpha of 0.85 lets 15 percent of the picture beneath show through.
constexpr Color kDim{0, 0, 0, 0.85f};
constexpr Color kVideoBack = Color::Rgb255(12, 14, 20);  // a video hides the game entirely
constexpr Color kCard = Color::Rgb255(44, 50, 66);
constexpr Color kBannerColor = Color::Rgb255(30, 34, 44, 235);
// Button faces dark enough for white captions (WCAG contrast 4.5 or more).
constexpr Color kAgreeColor = Color::Rgb255(30, 120, 50);
constexpr Color kRefuseColor = Color::Rgb255(80, 86, 100);
constexpr Color kLinkColor = Color::Rgb255(62, 70, 92);
constexpr Color kLinkText = Color::Rgb255(150, 200, 255);
constexpr Color kSoftText = Color::Rgb255(200, 204, 214);

// What the two documents that the consent names say: short, and true of this desktop game.
constexpr const char* kPrivacyPolicyText =
    "Privacy Policy\n\n"
    "pairlane keeps all of its data on this computer: your progress,\n"
    "scores, coins and settings, in its own data folder.\n"
    "It sends nothing anywhere: no account, no tracking, no analytics.\n"
    "The adverts are simulated on this computer and contact no one.";
constexpr const char* kUserAgreementText =
    "User Agreement\n\n"
    "pairlane is a game to play as you like, at no cost.\n"
    "Coins and rewards exist only inside the game; nothing is sold.\n"
    "The game keeps its data on this computer and sends nothing anywhere.\n"
    "Resetting the progress on the home screen wipes that data.";

// Building block of the overlays. With raycastTarget on, the image takes the taps that land on it
// and keeps them from what lies below; with it off they pass through.
GameObject& Box(Engine& e, const std::string& name, Transform* parent, Vec2 pos, Vec2 size,
                const Sprite& sprite, Color color, bool raycastTarget) {
    GameObject& go = e.CreateUiObject(name, parent, size);
    go.transform().SetLocalPosition(pos);
    auto& img = go.AddComponent<Image>();
    img.sprite = sprite;
    img.color = color;
    img.raycastTarget = raycastTarget;
    return go;
}

Text& Label(Engine& e, const std::string& name, Transform* parent, Vec2 pos, Vec2 size,
            const std::string& text, int fontSize, Color color = Color::White()) {
    GameObject& go = e.CreateUiObject(name, parent, size);
    go.transform().SetLocalPosition(pos);
    auto& t = go.AddComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    return t;
}

// The caption is a child object as large as the button itself, and an empty caption creates no
// child. The face must be a raycast target, or no tap would find the button.
Button& MakeButton(Engine& e, const std::string& name, Transform* parent, Vec2 pos, Vec2 size,
                   const std::string& caption, Color color, std::function<void()> onClick,
                   Color captionColor = Color::White(), int fontSize = 44) {
    GameObject& go = Box(e, name, parent, pos, size, sprites::kRound, color, true);
    if (!caption.empty())
        Label(e, "Caption", &go.transform(), {0, 0}, size, caption, fontSize, captionColor);
    auto& b = go.AddComponent<Button>();
    b.AddListener(std::move(onClick));
    return b;
}

Button& CloseControl(Engine& e, Transform* parent, Vec2 pos, std::function<void()> onClick) {
    GameObject& go =
        Box(e, "Close", parent, pos, {110, 110}, sprites::kIconClose, Color::White(), true);
    auto& b = go.AddComponent<Button>();
    b.AddListener(std::move(onClick));
    return b;
}

// A document opens in the platform's message box, over the consent card, and closes back to it.
void ShowDocument(const char* text) {
    engine::Dialog::Show(text, {{"Close", {}}}, true);
}

// Reads the object's own switch and not that of its parents. An empty handle counts as inactive,
// so the showing queries answer false before the overlays are built.
bool Active(const Ref<GameObject>& r) {
    GameObject* g = r.Get();
    return g && g->activeSelf();
}

// An empty handle is skipped, so hiding something before the overlays exist has no effect.
void SetActive(const Ref<GameObject>& r, bool on) {
    if (GameObject* g = r.Get()) g->SetActive(on);
}

}  // namespace

// The match is exact and case-sensitive: "normal" is accepted, while "Normal" gives no value.
std::optional<AdTiming> ParseAdTiming(std::string_view text) {
    if (text == "instant") return AdTiming::instant;
    if (text == "normal") return AdTiming::normal;
    if (text == "never") return AdTiming::never;
    if (text == "fail") return AdTiming::fail;
    return std::nullopt;
}

// The time of installation is the zero point for the start-up messages and for the first
// interstitial gap, so both count from here and not from the engine's start.
DesktopPlatform::DesktopPlatform(Engine& engine, DesktopSettings settings)
    : engine_(&engine), settings_(std::move(settings)), installedAt_(engine.unscaledTime()) {}

// Leaves the scene alone; UninstallDesktopPlatform removes the overlays while it still holds the
// object.
DesktopPlatform::~DesktopPlatform() = default;

// The registry outlives engines (tests make one after another): only the engine this stand-in
// was installed in may be touched, and only while it runs.
bool DesktopPlatform::EngineAlive() const {
    // Compares addresses without following engine_, so the question can be asked after that engine
    // has gone.
    return Engine::HasCurrent() && &Engine::Current() == engine_;
}

int DesktopPlatform::CallCount(const std::string& method) const {
    // Counts unknown and ignored methods too, since CallStatic records a call before it looks at
    // the name.
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                          [&](const Call& c) { return c.method == method; }));
}

void DesktopPlatform::Send(const std::string& method, const std::string& arg) {
    // A message for an engine that has ended is dropped, so callers need not check first.
    if (EngineAlive()) engine_->SendMessage(OrvaneSdkManager::kObjectName, method, arg);
}

void DesktopPlatform::SendAd(int type, int state) {
    // The bridge takes a single string, so the two numbers are joined by a hash sign: type 1 with
    // state 3 would travel as "1#3".
    Send("onAdCallBack", std::to_string(type) + "#" + std::to_string(state));
}

// The channel and online state come from the settings alone and are answered even without a live
// engine. The other methods touch the scene, so they come after the engine check, and they return
// an empty value: their results travel as messages.
engine::JavaValue DesktopPlatform::CallStatic(const std::string& method,
                                              const std::vector<std::string>& args) {
    calls_.push_back({method, args});
    if (method == "getChannel") {
        if (settings_.channel.empty()) return {};
        return settings_.channel;
    }
    if (method == "getOnlineState") return settings_.onlineState;
    if (!EngineAlive()) return {};
    if (method == "showRewardAd") {
        ShowRewardVideo();
    } else if (method == "loadRewardAd") {
        // Loading has nothing to wait for, so the result is sent before the call returns. It is
        // "loaded" whatever the timing setting; the fail setting takes effect in ShowRewardVideo.
        SendAd(kReward, State(adFinishState::loaded));
    } else if (method == "showInsertAd") {
        ShowInterstitial();
    } else if (method == "loadInsertAd") {
        SendAd(kInsert, State(adFinishState::loaded));
    } else if (method == "showBannerAd") {
        EnsureOverlays();
        SetActive(ui_.banner, true);
    } else if (method == "hideBannerAd") {
        // Needs no EnsureOverlays: if nothing has been built, there is no banner to hide.
        SetActive(ui_.banner, false);
    } else if (method == "showPrivacyPolicy") {
        EnsureOverlays();
        SetActive(ui_.privacy, true);
    } else if (method == "showSplashAd") {
        ShowNotice("Splash advert (desktop sample)");
    } else if (method == "showFloat") {
        ShowNotice("Floating advert (desktop sample)", true);
    } else if (method == "hideFloat") {
        // The float shares the notice overlay with other messages. Without this test, hiding the
        // float would also wipe a rating or splash notice that has replaced it.
        if (noticeIsFloat_) HideNotice();
    } else if (method == "showRate") {
        ShowNotice("Rating page (desktop): thank you for playing!");
    } else if (method == "showMoreGame") {
        ShowNotice("More games (desktop): nothing more to show here");
    } else if (method == "showExit") {
        ShowExitDialog();
    } else if (method == "loadFloat" || method == "showNativeAd" || method == "hideNativeAd") {
        // Nothing to show on the desktop; the call is recorded.
    } else {
        // The caller gets the same empty value as after a known call, so the log is where a
        // misspelt method name shows.
        Log::Error("desktop platform: no method '" + method + "'; call ignored");
    }
    return {};
}

// ---- rewarded video ----------------------------------------------------------------------

void DesktopPlatform::ShowRewardVideo() {
    if (videoShowing()) return;  // one video at a time, like the real side
    if (settings_.adTiming == AdTiming::fail) {
        // This is the one state sent for a failed request; no open or close follows it.
        SendAd(kReward, State(adFinishState::faild));
        ShowNotice("The video could not load; please try again later");
        return;
    }
    EnsureOverlays();
    video_ = {};
    // Unscaled time keeps the video running while the game is paused: started at 100 s with a
    // length of 15 s, it ends at 115 s. The frame number below serves instant timing, which
    // ignores endsAt.
    video_.endsAt = engine_->unscaledTime() + settings_.videoSeconds;
    video_.shownFrame = engine_->frameCount();
    SetActive(ui_.video, true);
    if (Text* hint = ui_.videoHint.Get()) hint->text = "Closing it early earns no reward";
    UpdateCountdown();
    // Sent once the overlay is up, so a listener that asks videoShowing() gets true.
    SendAd(kReward, State(adFinishState::open));
    SendAd(kReward, State(adFinishState::impression));
}

void DesktopPlatform::CompleteVideo() {
    // Set before the messages go out, so a close that follows from them is not reported as a skip.
    // The overlay then stays up until the player closes it, except with instant timing.
    video_.completed = true;
    SendAd(kReward, State(adFinishState::rewardVerify));
    SendAd(kReward, State(adFinishState::completed));
    if (Text* hint = ui_.videoHint.Get()) hint->text = "";
    UpdateCountdown();
    if (settings_.adTiming == AdTiming::instant) CloseVideo();
}

void DesktopPlatform::CloseVideo() {
    if (!videoShowing()) return;
    // Leaving early sends skiped and then close; after a full video close goes alone, as
    // CompleteVideo has already reported the reward.
    if (!video_.completed) SendAd(kReward, State(adFinishState::skiped));
    SendAd(kReward, State(adFinishState::close));
    HideVideo();
}

void DesktopPlatform::HideVideo() {
    SetActive(ui_.video, false);
    // Clears the completed mark along with the times, so the next video starts as unfinished.
    video_ = {};
}

void DesktopPlatform::UpdateCountdown() {
    Text* text = ui_.videoCountdown.Get();
    if (!text) return;
    if (video_.completed) {
        text->text = "Reward granted: you may close the video";
    } else if (settings_.adTiming == AdTiming::never) {
        // With this timing the video does not end by itself, so no number of seconds is promised.
        text->text = "The video is playing";
    } else {
        // Clamped at zero because a frame can land after the end. Rounding up below keeps "0 s"
        // from showing while time is left: 4.2 s reads as 5 and 0.3 s as 1.
        const double left = std::max(0.0, video_.endsAt - engine_->unscaledTime());
        text->text =
            "The video ends in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
    }
}

bool DesktopPlatform::videoShowing() const {
    return Active(ui_.video);
}

// ---- interstitial, consent, notices ------------------------------------------------------

void DesktopPlatform::ShowInterstitial() {
    if (!settings_.showInterstitials || interstitialShowing()) return;
    if (std::string why = InterstitialHeldBack(); !why.empty()) {
        Log::Info("desktop platform: interstitial not shown (" + why + ")");
        // An advert held back is reported as failed, while a request made with interstitials
        // switched off, or with one already up, ends above without any message.
        SendAd(kInsert, State(adFinishState::faild));
        return;
    }
    // The gap runs from the opening of an interstitial, not from its closing.
    lastInterstitialAt_ = engine_->unscaledTime();
    EnsureOverlays();
    SetActive(ui_.interstitial, true);
    SendAd(kInsert, State(adFinishState::open));
    SendAd(kInsert, State(adFinishState::impression));
}

// Gives the reason as text for the log; an empty result means that the advert may show.
std::string DesktopPlatform::InterstitialHeldBack() const {
    // Instant timing passes over the pause test and both gaps, so each request can show its advert
    // without waiting.
    if (settings_.adTiming == AdTiming::instant) return {};
    // A paused player came for the pause panel, not for an advert.
    if (engine_->timeScale() == 0) return "the game is paused";
    const double now = engine_->unscaledTime();
    const double gap = settings_.interstitialGapSeconds;
    // With a gap of 60 s and installation at 10 s, requests before 70 s are refused; an advert
    // opened at 80 s then blocks others until 140 s.
    if (now - installedAt_ < gap) return "too early in the run";
    if (lastInterstitialAt_ && now - *lastInterstitialAt_ < gap) return "one was shown lately";
    return {};
}

void DesktopPlatform::CloseInterstitial() {
    // Without this check a second close would send the close state twice for one advert.
    if (!interstitialShowing()) return;
    SetActive(ui_.interstitial, false);
    SendAd(kInsert, State(adFinishState::close));
}

bool DesktopPlatform::interstitialShowing() const {
    return Active(ui_.interstitial);
}

bool DesktopPlatform::bannerShowing() const {
    return Active(ui_.banner);
}

void DesktopPlatform::AnswerPrivacy(bool agree) {
    if (!privacyShowing()) return;
    // Hidden before the answer is sent, so a second press or a back action meets the check above
    // and one showing yields one answer.
    SetActive(ui_.privacy, false);
    Send("setPrivacyPolicy", agree ? "1" : "0");
}

bool DesktopPlatform::privacyShowing() const {
    return Active(ui_.privacy);
}

void DesktopPlatform::ShowNotice(const std::string& text, bool isFloat) {
    EnsureOverlays();
    if (Text* t = ui_.noticeText.Get()) t->text = text;
    SetActive(ui_.notice, true);
    // A new notice replaces the text of the old one and restarts the clock, so two messages in a
    // row do not queue: the first is lost.
    noticeEndsAt_ = engine_->unscaledTime() + settings_.noticeSeconds;
    noticeIsFloat_ = isFloat;
}

void DesktopPlatform::HideNotice() {
    SetActive(ui_.notice, false);
    noticeIsFloat_ = false;
}

// The platform's own question before the game is left; leaving is the front end's business.
void DesktopPlatform::ShowExitDialog() {
    // The question may still be open when the platform is uninstalled, so its handler holds a weak
    // reference and looks again before it calls onExit. Here onExit may be unset, and then Quit
    // does nothing more.
    auto self = weak_from_this();
    engine::Dialog::Show("Quit the game?\nThe levels you have reached are kept.",
                         {{"Quit",
                           [self] {
                               if (auto p = self.lock(); p && p->settings_.onExit)
                                   p->settings_.onExit();
                           }},
                          {"Keep playing", {}}},
                         true);
}

std::optional<std::string> DesktopPlatform::notice() const {
    if (!Active(ui_.notice)) return std::nullopt;
    const Text* t = ui_.noticeText.Get();
    // Returns a copy of the text, so the result outlives the notice and the overlays.
    return t ? std::optional<std::string>(t->text) : std::nullopt;
}

// Dismisses one layer per call and returns false when none is up. Closing the consent this way
// counts as a refusal, and closing an unfinished video gives up its reward. The banner is not
// among the layers, as it goes away by hideBannerAd.
bool DesktopPlatform::Back() {
    if (privacyShowing()) {
        AnswerPrivacy(false);
        return true;
    }
    if (videoShowing()) {
        CloseVideo();
        return true;
    }
    if (interstitialShowing()) {
        CloseInterstitial();
        return true;
    }
    if (Active(ui_.notice)) {
        HideNotice();
        return true;
    }
    return false;
}

// This getter and those below give null until the overlays are built and again after
// RemoveOverlays. A pointer that is not null does not mean that its overlay is showing.
Button* DesktopPlatform::videoCloseButton() const {
    return ui_.videoClose.Get();
}
Button* DesktopPlatform::interstitialCloseButton() const {
    return ui_.interstitialClose.Get();
}
Button* DesktopPlatform::privacyAgreeButton() const {
    return ui_.privacyAgree.Get();
}
Button* DesktopPlatform::privacyRefuseButton() const {
    return ui_.privacyRefuse.Get();
}
Button* DesktopPlatform::privacyPolicyLink() const {
    return ui_.privacyPolicyLink.Get();
}
Button* DesktopPlatform::userAgreementLink() const {
    return ui_.userAgreementLink.Get();
}
Text* DesktopPlatform::videoCountdownText() const {
    return ui_.videoCountdown.Get();
}

// ---- per frame ---------------------------------------------------------------------------

// Unscaled time throughout: a paused game (time scale 0) must still let the player through.
void DesktopPlatform::Tick() {
    if (!EngineAlive()) return;
    const double now = engine_->unscaledTime();
    // Looked for only while a message waits: the search walks the scene.
    if (settings_.startupMessages && !successSent_) {
        // Reported only once the bridge object is there to hear it.
        const bool bridge = engine_->Find(OrvaneSdkManager::kObjectName) != nullptr;
        // The init message must precede the success message. With delays of 1 s and 2 s and a
        // bridge that appears at 3 s, both go out in the same tick, in this order.
        if (!initSent_ && bridge && now - installedAt_ >= settings_.initCallBackDelay) {
            // Marked before sending, as is the success flag below, so that each message goes out
            // once.
            initSent_ = true;
            Send("initCallBack", "desktop");
        }
        if (initSent_ && !successSent_ && bridge &&
            now - installedAt_ >= settings_.initSuccessDelay) {
            successSent_ = true;
            Send("initGameSDKSuccess", "desktop");
        }
    }
    if (videoShowing() && !video_.completed) {
        // Instant timing waits for a later frame, so completion never falls in the frame of the
        // opening: shown in frame 50, the video completes from frame 51 on. The never setting
        // passes neither test, so its video stays unfinished.
        const bool done = settings_.adTiming == AdTiming::instant
                              ? engine_->frameCount() > video_.shownFrame
                              : settings_.adTiming == AdTiming::normal && now >= video_.endsAt;
        if (done) {
            CompleteVideo();
        } else {
            UpdateCountdown();
        }
    }
    if (Active(ui_.notice) && now >= noticeEndsAt_) HideNotice();
}

// ---- overlays ----------------------------------------------------------------------------

void DesktopPlatform::RemoveOverlays() {
    // When the engine has gone, its objects are left alone and just the handles are dropped.
    // Clearing both records makes the showing queries answer false and lets EnsureOverlays build a
    // new set.
    if (GameObject* canvas = ui_.canvas.Get(); canvas && EngineAlive()) engine_->Destroy(*canvas);
    ui_ = {};
    video_ = {};
}

void DesktopPlatform::EnsureOverlays() {
    // The canvas handle stands for the whole set, as the handles are filled together in
    // BuildOverlays and cleared together in RemoveOverlays.
    if (!ui_.canvas) BuildOverlays();
}

// Built once, switched on and off; the canvas survives scene loads.
void DesktopPlatform::BuildOverlays() {
    Engine& e = *engine_;
    auto self = weak_from_this();
    // Wraps a member function without arguments as a click handler. The buttons live in the scene
    // and may outlast the platform, so the handler locks the weak reference at each click and does
    // nothing if that fails.
    auto act = [self](void (DesktopPlatform::*fn)()) {
        return [self, fn] {
            if (auto p = self.lock()) ((*p).*fn)();
        };
    };
    const Vec2 full{kReferenceWidth, kReferenceHeight};
    ui_ = {};
    video_ = {};
    e.Build([&] {
        GameObject& canvas = CreateCanvas(e, kCanvasName, kSortingOrder);
        e.DontDestroyOnLoad(canvas);
        Transform* root = &canvas.transform();
        ui_.canvas = &canvas;

        // Banner: a strip along the bottom edge. Like a real one it takes the taps that land on it,
        // so nothing under it can be reached.
        GameObject& banner = Box(e, "DesktopBanner", root, {0, -485}, {1920, 110}, sprites::kWhite,
                                 kBannerColor, true);
        Label(e, "Text", &banner.transform(), {0, 0}, {1800, 100}, "Banner advert · desktop sample",
              36, kSoftText);
        // Each overlay is switched off as soon as it is made, so building the set for one of them
        // does not show the rest.
        banner.SetActive(false);
        ui_.banner = &banner;

        // Interstitial: a card over a dimmed screen that swallows taps until closed.
        GameObject& inter =
            Box(e, "DesktopInterstitial", root, {0, 0}, full, sprites::kWhite, kDim, true);
        GameObject& card =
            Box(e, "Card", &inter.transform(), {0, 0}, {900, 560}, sprites::kRound, kCard, true);
        Label(e, "Title", &card.transform(), {0, 150}, {800, 90}, "Advert", 60);
        Label(e, "Body", &card.transform(), {0, -30}, {800, 160},
              "A sample advert of the desktop game", 40, kSoftText);
        // The control is 110 wide, so its centre at 395, 225 puts its edges at 450 and 280, which
        // are half the card's 900 by 560: it sits flush in the top right corner.
        ui_.interstitialClose = &CloseControl(e, &card.transform(), {395, 225},
                                              act(&DesktopPlatform::CloseInterstitial));
        inter.SetActive(false);
        ui_.interstitial = &inter;

        // Rewarded video: full screen with a countdown and a close control.
        GameObject& video =
            Box(e, "DesktopRewardVideo", root, {0, 0}, full, sprites::kWhite, kVideoBack, true);
        Label(e, "Title", &video.transform(), {0, 320}, {1200, 100}, "Video advert", 64);
        // The picture is decoration and takes no taps; the backdrop behind it does.
        Box(e, "Picture", &video.transform(), {0, 60}, {260, 260}, sprites::kIconVideo,
            Color::White(), false);
        // Left empty because UpdateCountdown writes the text whenever a video opens and on the
        // frames after it.
        ui_.videoCountdown =
            &Label(e, "Countdown", &video.transform(), {0, -190}, {1400, 80}, "", 48);
        ui_.videoHint =
            &Label(e, "Hint", &video.transform(), {0, -280}, {1400, 60}, "", 32, kSoftText);
        // Usable from the start of the video; CloseVideo tells a skip from a normal close by the
        // completed mark.
        ui_.videoClose =
            &CloseControl(e, &video.transform(), {880, 460}, act(&DesktopPlatform::CloseVideo));
        video.SetActive(false);
        ui_.video = &video;

        // Consent: the two documents it names open to be read; then two answers. A refusal (the
        // back action too) stores nothing, so the question comes again at the next start.
        GameObject& privacy =
            Box(e, "DesktopPrivacyPolicy", root, {0, 0}, full, sprites::kWhite, kDim, true);
        GameObject& pcard =
            Box(e, "Card", &privacy.transform(), {0, 0}, {1100, 700}, sprites::kRound, kCard, true);
        Label(e, "Title", &pcard.transform(), {0, 260}, {1000, 90}, "Privacy", 60);
        Label(e, "Body", &pcard.transform(), {0, 110}, {1000, 160},
              "We respect your privacy.\nPlease read the Privacy Policy and the User Agreement,\n"
              "and agree to them to start playing.",
              36, kSoftText);
        // The handler captures nothing: the document is constant text and its box does not involve
        // the platform object.
        ui_.privacyPolicyLink = &MakeButton(
            e, "PrivacyPolicyLink", &pcard.transform(), {-230, -50}, {420, 90}, "Privacy Policy",
            kLinkColor, [] { ShowDocument(kPrivacyPolicyText); }, kLinkText, 38);
        ui_.userAgreementLink = &MakeButton(
            e, "UserAgreementLink", &pcard.transform(), {230, -50}, {420, 90}, "User Agreement",
            kLinkColor, [] { ShowDocument(kUserAgreementText); }, kLinkText, 38);
        // AnswerPrivacy takes an argument, which the act helper cannot pass, so this button and
        // the refusal lock the weak reference themselves.
        ui_.privacyAgree = &MakeButton(e, "Agree", &pcard.transform(), {-210, -230}, {320, 110},
                                       "Agree", kAgreeColor, [self] {
                                           if (auto p = self.lock()) p->AnswerPrivacy(true);
                                       });
        ui_.privacyRefuse = &MakeButton(e, "Refuse", &pcard.transform(), {210, -230}, {320, 110},
                                        "Decline", kRefuseColor, [self] {
                                            if (auto p = self.lock()) p->AnswerPrivacy(false);
                                        });
        privacy.SetActive(false);
        ui_.privacy = &privacy;

        // Notice: a short message near the top that goes by itself and lets taps through.
        GameObject& notice =
            Box(e, "DesktopNotice", root, {0, 390}, {1000, 140}, sprites::kRound, kCard, false);
        ui_.noticeText = &Label(e, "Text", &notice.transform(), {0, 0}, {940, 120}, "", 40);
        notice.SetActive(false);
        ui_.notice = &notice;
    });
}

// ---- installation ------------------------------------------------------------------------

DesktopPlatform& InstallDesktopPlatform(Engine& engine, const DesktopSettings& settings) {
    // The old platform must go first: run after the registration below, this would take the new
    // platform out of the registry again.
    UninstallDesktopPlatform();
    // weak_from_this() gives a usable reference only for an object owned by a shared_ptr, so a
    // platform made on the stack would have buttons that do nothing.
    auto platform = std::make_shared<DesktopPlatform>(engine, settings);
    Installed() = platform;
    engine::AndroidJavaClass::RegisterHost(OrvaneSdkManager::kJavaClass, platform);
    // Uninstalling does not take the hook back. The weak reference makes it idle once its platform
    // is gone and keeps the engine from holding the platform alive.
    engine.AddFrameHook([weak = std::weak_ptr<DesktopPlatform>(platform)] {
        if (auto p = weak.lock()) p->Tick();
    });
    // The reference holds until the next install or uninstall, so it should not be stored beyond
    // that.
    return *platform;
}

void UninstallDesktopPlatform() {
    // Taken out of the registry first, so InstalledDesktopPlatform() already gives null during the
    // teardown, while this local pointer keeps the object alive until its overlays are removed.
    std::shared_ptr<DesktopPlatform> platform = std::move(Installed());
    Installed().reset();
    if (!platform) return;
    // Another host may have been registered for the class in the meantime; it is left in place.
    if (engine::AndroidJavaClass::Host(OrvaneSdkManager::kJavaClass) == platform)
        engine::AndroidJavaClass::UnregisterHost(OrvaneSdkManager::kJavaClass);
    platform->RemoveOverlays();
}

// Null when nothing is installed. The pointer does not own the platform, so callers should ask
// again each time and not keep it.
DesktopPlatform* InstalledDesktopPlatform() {
    return Installed().get();
}

}  // namespace game::desktop
