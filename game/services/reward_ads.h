#pragma once

#include <functional>

#include "game/common/types.h"
#include "game/screens/coin_manage.h"
#include "game/services/orvane_sdk_manager.h"

namespace game {

// One offer of a bonus for the running game (1 swaps, 2 hints, 3 time), bought with a rewarded
// video or with coins; too few coins open an offer of a video that earns coins.
class RewardAds : public Behaviour {
public:
    static constexpr int kPrice = 5;             // coins per purchase
    static constexpr int kCoinVideoReward = 10;  // coins per watched coin video
    static constexpr int kTimeBonus = 30;        // seconds
    static constexpr const char* kCoinOfferMessage =
        "您的金币不足，是否观看广告\n免费获取 10 金币?";
    static constexpr const char* kCoinOfferButton = "观看广告";

    int type = 1;
    int liveReward = 3;
    int HintReward = 1;
    ClipPtr soundReward;
    Ref<CoinManage> coinManage;
    // Run after every bonus granted, bought or watched for; the scene closes its offer here.
    std::function<void()> onGranted;

    void ShowRewardVideo();
    void bugItem();
    void ShowNormalAd();

private:
    // What an offer gives, kept by a video request that may outlive the offer.
    struct Bonus {
        int type;
        int liveReward;
        int HintReward;
        ClipPtr soundReward;
    };

    void ShowRewardedAd();
    void FinishVideoADS(adFinishState state);
    Bonus OfferedBonus() const;
    // Whether the running game has the object that a bonus of that type goes to.
    static bool CanGrant(int bonusType);
    // The bonus, to the current game; a video also marks the mode as helped by one (swaps and
    // hints).
    static void Grant(const Bonus& bonus, bool afterVideo);
    // This offer's own bonus; the offer hears of it through onGranted.
    void GrantOffered(bool afterVideo);
    void OpenCoinOffer(int coins);
    void WatchCoinVideo(int coins);
};

}  // namespace game
