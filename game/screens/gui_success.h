#pragma once

#include "game/common/types.h"

namespace game {

class CoinManage;

// The level-complete panel: lights the stars earned, pays 3 coins per star, marks a new best.
class GUI_Success : public Behaviour {
public:
    static constexpr int kCoinsPerStar = 3;

    Image* Star1 = nullptr;
    Image* Star2 = nullptr;
    Image* Star3 = nullptr;
    Text* addCoin = nullptr;
    CoinManage* coinManage = nullptr;
    CanvasGroup* reward = nullptr;
    Color colorDisable{0.55f, 0.58f, 0.65f, 1};
    Color colorEnable{1, 0.8f, 0.2f, 1};
    GameObject* newHighScore = nullptr;

protected:
    void Start() override;

private:
    void Tint(Image* star, Color c) {
        if (star) star->color = c;
    }
};

}  // namespace game
