#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/platform/java_bridge.h"
#include "game/common/types.h"
#include "game/services/steam_cloud_prefs.h"

namespace game {

enum class adType { rewardad = 0, insertad = 1, bannerad = 2, nativead = 3 };
enum class adFinishState {
    loaded = 0,
    faild = 1,
    clicked = 2,
    close = 3,
    impression = 4,
    open = 5,
    rewardVerify = 6,
    completed = 7,
    skiped = 8,
};

using AdCallback = std::function<void(adFinishState)>;
// (success: 0 when a response arrived without error, 1 after an error; resContent)
using OnRequestCallback = std::function<void(int success, const std::string& resContent)>;

// The game's link to the platform side (adverts, store pages, consent, channel) through static
// calls on one platform class, and the messages that come back by name. One object survives every
// scene load; a later copy removes its whole object.
class OrvaneSdkManager : public Behaviour {
public:
    static constexpr const char* kJavaClass = "com.orvane.common.AppJavaBridge";
    // The scene object that carries the bridge: the platform side addresses its messages to it.
    static constexpr const char* kObjectName = "OrvaneSdkManager";
    static OrvaneSdkManager* instance;
    static engine::AndroidJavaClass appJavaBridge;
    // The file-backed key-value store, made when first used.
    static SteamCloudPrefs& SteamStorage() { return game::SteamStorage(); }

    AdCallback rewardAdCallback, insertAdCallback, bannerAdCallback, nativeAdCallback;
    std::optional<std::string> channel;
    int onlineState = -1;
    AudioSource* audioMgr = nullptr;
    ClipPtr ac;
    std::string curMusicName;

    void showRewardAd(const std::string& adName, AdCallback callback);
    void loadRewardAd(const std::string& adName, AdCallback callback);
    void showInsertAd(const std::string& adName, AdCallback callback);
    void loadInsertAd(const std::string& adName, AdCallback callback);
    void showBannerAd(const std::string& adName, AdCallback callback);
    void hideBannerAd(const std::string& adName, AdCallback callback);
    void showNativeAd(const std::string& adName, AdCallback callback);
    void hideNativeAd(const std::string& adName, AdCallback callback);
    void showSplashAd();
    void showFloat();
    void loadFloat();
    void hideFloat();
    void showRate();
    void showMoreGame();
    void showExit();
    void showPrivacyPolicy();
    std::optional<std::string> getChannel();
    bool getIsOnline();
    bool isXiaoMi();

    // Messages from the platform side (also reachable by name through the message table).
    void initCallBack(const std::string& parms);
    void initGameSDKSuccess(const std::string& parms);
    void setPrivacyPolicy(const std::string& parms);
    void onAdCallBack(const std::string& parms);
    void startInitGameSDK();

    void HttpRequest(const std::string& url, const std::map<std::string, std::string>& headers,
                     const std::string& post, OnRequestCallback callback);
    static std::string Base64Encode(const std::string& source);
    static std::string Base64Encode(const std::string& encodeType, const std::string& source);
    void Play(const std::string& fileName);
    void Stop();
    static void onGetGameInfoCallBack(int success, const std::string& resContent);

    // An advert event "type#state" (more pieces ignored) as two strict decimal 32-bit integers;
    // nullopt for anything else.
    static std::optional<std::pair<int, int>> ParseAdEvent(std::string_view parms);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Routine HttpRequestCo(std::string url, std::map<std::string, std::string> headers,
                          std::string post, OnRequestCallback callback);
};

// The bridge's scene object: the behaviour and the source its music player uses. Made once, in a
// scene before the home screen.
GameObject& MakeSdkBridgeObject(Engine& engine);

}  // namespace game
