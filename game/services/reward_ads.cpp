#include "game/services/reward_ads.h"

#include <climits>
#include <string>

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
    // The bridge outlives this offer's scene. A verification that comes after a reload still
    // pays this offer's bonus, to the game that runs then.
    sdk->showRewardAd("",
                      [self = Ref<RewardAds>(this), bonus = OfferedBonus()](adFinishState state) {
                          if (RewardAds* offer = self.Get()) {
                              offer->FinishVideoADS(state);
                          } else if (state == adFinishState::rewardVerify) {
                              Grant(bonus, true);
                          }
                      });
}

void RewardAds::FinishVideoADS(adFinishState state) {
    if (state != adFinishState::rewardVerify) return;
    GrantOffered(true);
}

void RewardAds::GrantOffered(bool afterVideo) {
    // The offer closes before it pays: the time bonus hides its own panel on the way, and play
    // must still resume through the offer's close path, which also takes the banner down.
    if (CanGrant(type) && onGranted) onGranted();
    Grant(OfferedBonus(), afterVideo);
}

RewardAds::Bonus RewardAds::OfferedBonus() const {
    return {type, liveReward, HintReward, soundReward};
}

bool RewardAds::CanGrant(int bonusType) {
    if (bonusType == 1 || bonusType == 2) return GameManager::Instance != nullptr;
    return bonusType == 3 && GUI_UI::instance != nullptr;
}

void RewardAds::Grant(const Bonus& bonus, bool afterVideo) {
    GameManager* gm = GameManager::Instance;
    switch (bonus.type) {
        case 1:
        case 2:
            if (!gm) {
                Log::Error("no game controller; the bonus has nowhere to go");
                return;
            }
            if (bonus.type == 1) {
                gm->SwapLeft += bonus.liveReward;
                GlobalValue::SWAP(gm->GameMode, gm->SwapLeft);
            } else {
                gm->HintLeft += bonus.HintReward;
                GlobalValue::HINT(gm->GameMode, gm->HintLeft);
            }
            SoundManager::PlaySfx(bonus.soundReward);
            if (afterVideo) GlobalValue::isWatchVideoAds(true);
            return;
        case 3:
            if (GUI_UI* hud = GUI_UI::instance) {
                hud->AddTimer(kTimeBonus);
            } else {
                Log::Error("no heads-up display; the time bonus has nowhere to go");
                return;
            }
            SoundManager::PlaySfx(bonus.soundReward);
            return;
        default:
            Log::Error("reward offer of unknown type " + std::to_string(bonus.type) +
                       " grants nothing");
            return;
    }
}

void RewardAds::bugItem() {
    const int coins = GlobalValue::Coins();
    if (coins < kPrice) {
        OpenCoinOffer(coins);
        return;
    }
    // A misconfigured offer, or one with no game to give its bonus to, would otherwise take the
    // coins and give nothing back.
    if (!KnownType(type)) {
        Log::Error("reward offer of unknown type " + std::to_string(type) + "; nothing bought");
        return;
    }
    if (!CanGrant(type)) {
        Log::Error("reward offer of type " + std::to_string(type) +
                   " has no game to give its bonus to; nothing bought");
        return;
    }
    GlobalValue::Coins(coins - kPrice);
    if (CoinManage* counter = coinManage.Get()) counter->updateCoins();
    GrantOffered(false);
}

void RewardAds::ShowNormalAd() {}

void RewardAds::OpenCoinOffer(int coins) {
    engine::Dialog::Show(kCoinOfferMessage,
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
