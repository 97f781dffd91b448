/*
 * Copies the stored coin total into its text on request, not every frame.
 */
#include "game/screens/coin_manage.h"

#include <string>

#include "game/rules/global_value.h"

namespace game {

void CoinManage::updateCoins() {
    if (textCoin) textCoin->text = std::to_string(GlobalValue::Coins());
}

}  // namespace game
