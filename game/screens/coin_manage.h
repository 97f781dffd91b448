#pragma once

#include "game/common/types.h"

namespace game {

// Shows the stored coin count.
class CoinManage : public Behaviour {
public:
    Text* textCoin = nullptr;
    void updateCoins();

protected:
    void Start() override { updateCoins(); }
};

}  // namespace game
