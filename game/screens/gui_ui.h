#pragma once

#include "game/common/types.h"

namespace game {

// The heads-up display: level, scores, stock, the hint/swap/extra-time buttons, the countdown and
// the combo display.
class GUI_UI : public Behaviour, public NullListener {
public:
    static GUI_UI* instance;

    Text* level = nullptr;
    Text* bestScore = nullptr;
    Text* score = nullptr;
    Text* hint = nullptr;
    Text* swap = nullptr;
    GameObject* timerBar = nullptr;
    Text* timer = nullptr;
    GameObject* Combo = nullptr;

    void Hint();
    void Swap();
    void Timer();
    void AddTimer(int timesec);
    void IUnPause() override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void TimePlay();
    float time = 0;
};

}  // namespace game
