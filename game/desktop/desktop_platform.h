#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/java_bridge.h"
#include "game/common/types.h"

// The desktop stand-in for the platform side of the SDK bridge: it answers the bridge's static
// calls and sends the bridge's messages back, with simulated adverts, a consent dialog and short
// notices drawn as overlays above the game.
namespace game::desktop {

// How simulated adverts run.
enum class AdTiming {
    instant,  // a video completes on the next frame and closes itself; every interstitial shows
    normal,   // a countdown of DesktopSettings::videoSeconds, then the player closes it
    never,    // the countdown never ends: only closing (a skip) ends it
    fail,     // reports a failure at once and shows nothing but a notice
};
// "instant", "normal", "never", "fail"; nullopt for anything else (command lines).
std::optional<AdTiming> ParseAdTiming(std::string_view text);

struct DesktopSettings {
    std::string channel = "desktop";  // empty: the channel query answers nothing
    AdTiming adTiming = AdTiming::normal;
    float videoSeconds = 5;         // unscaled seconds of a normal video
    int onlineState = 1;            // what the online-state query answers
    bool showInterstitials = true;  // false: interstitial requests are only recorded
    // Frequency capping, as an advert service does it (not with instant timing): no interstitial
    // in the first interstitialGapSeconds of the run, none within that time of the last one, and
    // none while the game is paused (time scale 0). Unscaled seconds of the engine.
    float interstitialGapSeconds = 180;
    bool startupMessages = true;     // report start-up and SDK success on its own
    float initCallBackDelay = 0.5f;  // unscaled seconds after installation
    float initSuccessDelay = 1.0f;   // unscaled seconds after installation
    float noticeSeconds = 2.0f;      // unscaled seconds a notice stays up
    std::function<void()> onExit;    // the player chose to quit in the exit dialog
};

class DesktopPlatform : public engine::JavaClassHost,
                        public std::enable_shared_from_this<DesktopPlatform> {
public:
    struct Call {
        std::string method;
        std::vector<std::string> args;
        bool operator==(const Call&) const = default;
    };

    DesktopPlatform(Engine& engine, DesktopSettings settings);
    ~DesktopPlatform() override;

    engine::JavaValue CallStatic(const std::string& method,
                                 const std::vector<std::string>& args) override;

    DesktopSettings& settings() { return settings_; }
    // Every static call received, in order.
    const std::vector<Call>& calls() const { return calls_; }
    int CallCount(const std::string& method) const;
    void ClearCalls() { calls_.clear(); }

    // What is on screen.
    bool videoShowing() const;
    bool videoCompleted() const { return video_.completed; }
    bool interstitialShowing() const;
    bool bannerShowing() const;
    bool privacyShowing() const;
    std::optional<std::string> notice() const;

    // The player's answers; the overlay controls call these too.
    void CloseVideo();  // before the countdown ends this is a skip: no reward
    void CloseInterstitial();
    void AnswerPrivacy(bool agree);
    // The back action: closes the topmost overlay (on the consent dialog it declines).
    bool Back();

    // The overlay controls, for tapping them in tests; nullptr while not built.
    Button* videoCloseButton() const;
    Button* interstitialCloseButton() const;
    Button* privacyAgreeButton() const;
    Button* privacyRefuseButton() const;
    Button* privacyPolicyLink() const;
    Button* userAgreementLink() const;
    Text* videoCountdownText() const;

    // Once per frame (an engine frame hook): countdowns, notices and the start-up reports.
    void Tick();
    // Takes the overlays off the screen for good (uninstalling).
    void RemoveOverlays();

    // The name of the survivor canvas that holds every overlay.
    static constexpr const char* kCanvasName = "DesktopPlatformOverlay";
    static constexpr int kSortingOrder = 29000;  // above every game canvas, below the modal dialog

private:
    struct Video {
        bool completed = false;
        double endsAt = 0;        // unscaled time; normal timing
        uint64_t shownFrame = 0;  // instant timing completes on a later frame
    };
    struct Overlays {
        Ref<GameObject> canvas, banner, interstitial, video, privacy, notice;
        Ref<Button> videoClose, interstitialClose, privacyAgree, privacyRefuse;
        Ref<Button> privacyPolicyLink, userAgreementLink;
        Ref<Text> videoCountdown, videoHint, noticeText;
    };

    bool EngineAlive() const;
    void Send(const std::string& method, const std::string& arg);
    void SendAd(int type, int state);
    void EnsureOverlays();
    void BuildOverlays();
    void ShowRewardVideo();
    void CompleteVideo();
    void HideVideo();
    void ShowInterstitial();
    // Why an interstitial may not show now; empty when it may.
    std::string InterstitialHeldBack() const;
    void ShowExitDialog();
    void ShowNotice(const std::string& text, bool isFloat = false);
    void HideNotice();
    void UpdateCountdown();

    Engine* engine_;
    DesktopSettings settings_;
    std::vector<Call> calls_;
    Overlays ui_;
    Video video_;
    double installedAt_ = 0;
    std::optional<double> lastInterstitialAt_;  // unscaled time it was shown
    double noticeEndsAt_ = 0;
    bool noticeIsFloat_ = false;
    bool initSent_ = false, successSent_ = false;
};

// Registers the stand-in as the platform class of the SDK bridge and drives it from a frame hook
// of `engine`. Replaces an earlier installation. The returned object lives until uninstalled.
DesktopPlatform& InstallDesktopPlatform(Engine& engine, const DesktopSettings& settings = {});
// Unregisters the stand-in and removes its overlays (call before the engine goes).
void UninstallDesktopPlatform();
// The installed stand-in, or nullptr.
DesktopPlatform* InstalledDesktopPlatform();

}  // namespace game::desktop
