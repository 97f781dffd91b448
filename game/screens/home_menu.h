#pragma once

#include "game/common/types.h"

namespace game {

// The home screen: starts one of the six modes, switches music and sound, links to the store.
class HomeMenu : public Behaviour {
public:
    static constexpr float kLoadDelay = 2;  // scaled seconds between a mode button and the load

    GameObject* UI = nullptr;
    GameObject* Classic = nullptr;
    GameObject* Arcade = nullptr;
    GameObject* Loading = nullptr;
    Image* Sound = nullptr;
    Sprite soundOff, soundOn;
    Image* Music = nullptr;
    Sprite musicOff, musicOn;
    GameObject* btnMoreGame = nullptr;
    Text* moreGameText = nullptr;

    void OpenClassicEasy();
    void OpenClassicMedium();
    void OpenClassicHard();
    void OpenArcadeNoMistake();
    void OpenArcadeExplosion();
    void OpenArcadeTimeChallenge();
    void TurnMusic();
    void TurnSound();
    void RateGame();
    void MoreGame();

protected:
    void Awake() override;
    void Start() override;

private:
    void Open(GameMode mode);
    void LoadPlay();
    Routine LoadScene();
};

}  // namespace game
