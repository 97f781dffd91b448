#include "game/services/reward_ads.h"

#include <climits>

#include "engine/platform/dialog.h"
#include "game/rules/game_manager.h"
#include "game/rules/global_value.h"
#include "game/screens/coin_manage.h"
#include "game/screens/gui_ui.h"
#include "game/services/sound_manager.h"

namespace game {
namespace {

bool KnownType(int type) {
    return type >= 1 && type <= 3;
}

}  // namespace

void RewardAds::ShowRewardVideo() {
    if (OrvaneSdkManager* sdk = OrvaneSdkManager::instance) sdk->hideBannerAd("", nullptr);
    ShowRewardedAd();
}

void RewardAds::ShowRewardedAd() {
    OrvaneSdkManager* sdk = OrvaneSdkManager::instance;
    if (!sdk) {
        Log::Error("no platform bridge in this run; the video offer is not shown");
        return;
    }
    // The bridge outlives this offer's scene: the callback checks that the offer still exists.
    sdk->showRewardAd("", [self = Ref<RewardAds>(this)](adFinishState state) {
        if (RewardAds* offer = self.Get()) offer->FinishVideoADS(state);
    });
}

void RewardAds::FinishVideoADS(adFinishState state) {
    if (state != adFinishState::rewardVerify) return;
    Grant(true);
}

void RewardAds::Grant(bool afterVideo) {
    GameManager* gm = GameManager::Instance;
    switch (type) {
        case 1:
        case 2:
            if (!gm) {
                Log::Error("no game controller; the bonus has nowhere to go");
                return;
            }
            if (type == 1) {
                gm->SwapLeft += liveReward;
                GlobalValue::SWAP(gm->GameMode, gm->SwapLeft);
            } else {
                gm->HintLeft += HintReward;
                GlobalValue::HINT(gm->GameMode, gm->HintLeft);
            }
            SoundManager::PlaySfx(soundReward);
            if (afterVideo) GlobalValue::isWatchVideoAds(true);
            return;
        case 3:
            if (GUI_UI* hud = GUI_UI::instance) {
                hud->AddTimer(kTimeBonus);
            } else {
                Log::Error("no heads-up display; the time bonus has nowhere to go");
                return;
            }
            SoundManager::PlaySfx(soundReward);
            return;
        default:
            Log::Error("reward offer of unknown type " + std::to_string(type) + " grants nothing");
    }
}

void RewardAds::bugItem() {
    const int coins = GlobalValue::Coins();
    if (coins < kPrice) {
        OpenCoinOffer(coins);
        return;
    }
    // A misconfigured offer would otherwise take the coins and give nothing back.
    if (!KnownType(type)) {
        Log::Error("reward offer of unknown type " + std::to_string(type) + "; nothing bought");
        return;
    }
    GlobalValue::Coins(coins - kPrice);
    if (CoinManage* counter = coinManage.Get()) counter->updateCoins();
    Grant(false);
}

void RewardAds::ShowNormalAd() {}

void RewardAds::OpenCoinOffer(int coins) {
    Dialog::Show(kCoinOfferMessage,
                 {{kCoinOfferButton,
                   [self = Ref<RewardAds>(this), coins] {
                       if (RewardAds* offer = self.Get()) offer->WatchCoinVideo(coins);
                   }}},
                 true);
}

void RewardAds::WatchCoinVideo(int coins) {
    OrvaneSdkManager* sdk = OrvaneSdkManager::instance;
    if (!sdk) {
        Log::Error("no platform bridge in this run; the coin video is not shown");
        return;
    }
    sdk->showRewardAd("", [self = Ref<RewardAds>(this), coins](adFinishState state) {
        if (state != adFinishState::rewardVerify) return;
        // The count read when the offer opened, plus the reward.
        GlobalValue::Coins(coins > INT_MAX - kCoinVideoReward ? INT_MAX : coins + kCoinVideoReward);
        RewardAds* offer = self.Get();
        if (!offer) return;  // earned after its scene ended: the coins are kept all the same
        if (CoinManage* counter = offer->coinManage.Get()) counter->updateCoins();
        SoundManager::PlaySfx(offer->soundReward);
    });
}

}  // namespace game
