#pragma once

#include "game/common/types.h"

namespace game {

// The star bar: fills from the level's starting score towards a full-bar score.
class UI_StarsManager : public Behaviour, public NullListener {
public:
    int swapRewardIf3Stars = 1;
    int hard = 15;  // points per tile that a full bar stands for
    Image* Star1 = nullptr;
    Image* Star2 = nullptr;
    Image* Star3 = nullptr;
    Color colorDisable{0.5f, 0.5f, 0.5f, 1};
    Color colorEnable{1, 0.85f, 0.2f, 1};
    GameObject* StarBar = nullptr;
    float speed = 10;
    float percent = 0;
    bool is3Stars = false;
    int numberStar = 0;

    void IPlay() override;

protected:
    void Start() override;
    void Update() override;

private:
    int maxPoint = 2147483647;
    int offet = 0;
};

}  // namespace game
