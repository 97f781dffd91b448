#include "game/services/orvane_sdk_manager.h"

namespace game {

// Contract stubs: the services work fills these in.
OrvaneSdkManager* OrvaneSdkManager::instance = nullptr;

void OrvaneSdkManager::Awake() {
    if (!instance) instance = this;
}
void OrvaneSdkManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}
void OrvaneSdkManager::showRewardAd(const std::string&, AdCallback cb) {
    rewardAdCallback = cb;
}
void OrvaneSdkManager::loadRewardAd(const std::string&, AdCallback cb) {
    rewardAdCallback = cb;
}
void OrvaneSdkManager::showInsertAd(const std::string&, AdCallback cb) {
    insertAdCallback = cb;
}
void OrvaneSdkManager::loadInsertAd(const std::string&, AdCallback cb) {
    insertAdCallback = cb;
}
void OrvaneSdkManager::showBannerAd(const std::string&, AdCallback cb) {
    bannerAdCallback = cb;
}
void OrvaneSdkManager::hideBannerAd(const std::string&, AdCallback cb) {
    bannerAdCallback = cb;
}
void OrvaneSdkManager::showNativeAd(const std::string&, AdCallback cb) {
    nativeAdCallback = cb;
}
void OrvaneSdkManager::hideNativeAd(const std::string&, AdCallback cb) {
    nativeAdCallback = cb;
}
void OrvaneSdkManager::showSplashAd() {}
void OrvaneSdkManager::showFloat() {}
void OrvaneSdkManager::loadFloat() {}
void OrvaneSdkManager::hideFloat() {}
void OrvaneSdkManager::showRate() {}
void OrvaneSdkManager::showMoreGame() {}
void OrvaneSdkManager::showExit() {}
void OrvaneSdkManager::showPrivacyPolicy() {}
std::optional<std::string> OrvaneSdkManager::getChannel() {
    return channel;
}
bool OrvaneSdkManager::getIsOnline() {
    return onlineState == 1;
}
bool OrvaneSdkManager::isXiaoMi() {
    return getChannel() == "xiaomi";
}
void OrvaneSdkManager::initCallBack(const std::string&) {}
void OrvaneSdkManager::initGameSDKSuccess(const std::string&) {}
void OrvaneSdkManager::setPrivacyPolicy(const std::string&) {}
void OrvaneSdkManager::onAdCallBack(const std::string&) {}
void OrvaneSdkManager::startInitGameSDK() {}
void OrvaneSdkManager::HttpRequest(const std::string&, const std::map<std::string, std::string>&,
                                   const std::string&, OnRequestCallback) {}
std::string OrvaneSdkManager::Base64Encode(const std::string& s) {
    return s;
}
std::string OrvaneSdkManager::Base64Encode(const std::string&, const std::string& s) {
    return s;
}
void OrvaneSdkManager::Play(const std::string&) {}
void OrvaneSdkManager::Stop() {}
void OrvaneSdkManager::onGetGameInfoCallBack(int, const std::string&) {}

}  // namespace game
