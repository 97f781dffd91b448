#pragma once

#include "game/common/types.h"

namespace game {

// Cycles a loading caption for as long as its object is on.
class Loading : public Behaviour {
public:
    Text* text = nullptr;
    float time = 0.1f;  // scaled seconds per caption step

protected:
    void Start() override;

private:
    Routine LoadingCo();
};

// The four captions of every loading screen, in cycle order.
inline constexpr const char* kLoadingCaptions[4] = {"加载中", "加载中.", "加载中..", "加载中..."};

}  // namespace game
