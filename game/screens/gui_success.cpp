#include "game/screens/gui_success.h"

#include <climits>
#include <string>
#include <vector>

#include "game/rules/game_manager.h"
#include "game/rules/global_value.h"
#include "game/rules/ui_stars_manager.h"
#include "game/screens/coin_manage.h"

namespace game {
namespace {

// A stored count near the top of the range must not wrap round to a debt.
int AddCoins(int stored, int paid) {
    if (paid > 0 && stored > INT_MAX - paid) return INT_MAX;
    return stored + paid;
}

}  // namespace

void GUI_Success::Start() {
    Tint(Star3, colorDisable);
    Tint(Star2, colorDisable);
    Tint(Star1, colorDisable);

    auto* stars = gameObject().engine().FindObjectOfType<UI_StarsManager>();
    int n = stars ? stars->numberStar : 0;
    int paid = kCoinsPerStar * n;
    // Appended: GCC 12 at -O3 falsely warns (-Wrestrict) on "+" + std::to_string().
    if (addCoin) addCoin->text = std::string("+").append(std::to_string(paid));
    GlobalValue::Coins(AddCoins(GlobalValue::Coins(), paid));
    if (coinManage) coinManage->updateCoins();

    if (n == 2) {
        Tint(Star2, colorEnable);
        Tint(Star1, colorEnable);
    } else if (n == 3) {
        Tint(Star3, colorEnable);
        Tint(Star2, colorEnable);
        Tint(Star1, colorEnable);
        if (reward) reward->alpha = 1;
    } else {
        Tint(Star1, colorEnable);
    }

    bool best = GameManager::Instance && GameManager::Instance->isHighScore;
    if (newHighScore) newHighScore->SetActive(best);
}

}  // namespace game
