#pragma once

#include "game/common/types.h"

namespace game {

// The panel controller of the play scene.
class MenuManager : public Behaviour, public IListener {
public:
    static MenuManager* Instance;
    static constexpr const char* kNoMovesLeft = "No moves left.";
    static constexpr const char* kWrongPair = "Wrong pair.";

    GameObject* GUI_StartUI = nullptr;
    GameObject* GUI_UI = nullptr;
    GameObject* GUI_Success = nullptr;
    GameObject* GUI_Pause = nullptr;
    GameObject* GUI_OutOfSwap = nullptr;
    GameObject* GUI_ShowRunOutOfTime = nullptr;
    GameObject* GUI_CantLinkItems = nullptr;
    GameObject* GUI_WIN = nullptr;
    GameObject* GUI_VideoAdsLives = nullptr;
    GameObject* GUI_VideoAdsHint = nullptr;
    GameObject* GUI_VIDEOADSTimer = nullptr;
    Text* swapCantLinkUI = nullptr;
    Text* outOfSwapReason = nullptr;  // on the out-of-swaps panel: why the level is lost
    Image* Sound = nullptr;
    Image* Music = nullptr;
    Sprite soundOff, soundOn, musicOff, musicOn;
    GameObject* Loading = nullptr;

    void FinishInit();
    void PlayGame();
    void ShowCantLinkBoard();
    void ShowRunOutOfSwap();
    // The out-of-swaps panel for a wrong pair where no mistake is allowed, saying so.
    void ShowWrongPair();
    void ShowRunOutOfTime();
    void WIN();
    void ShowVideoAdsLives();
    void ShowVideoAdsHint();
    void ShowVideoAdsTimerPanel();
    void HideTimerPanel();
    void Restart();
    void Home();
    void Next();
    void Pause();
    void TurnMusic();
    void TurnSound();

    void IPlay() override;
    void ISuccess() override;
    void IPause() override;
    void IUnPause() override;
    void IGameOver() override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace game
