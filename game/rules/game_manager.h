#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/common/types.h"

namespace game {

class GUI_UI;

// The controller of the level being played: state, score, combo, stock, clock, outcome.
class GameManager : public Behaviour {
public:
    static GameManager* Instance;

    int targetFramRate = 30;
    float comboTime = 2;    // scaled seconds
    Template FloatingText;  // the floating score text
    bool isHighScore = false;
    GameState State = GameState::Menu;
    int Combo = 0;
    std::string GameMode;  // the mode name, prefix of its stored keys
    bool isTimeChallenge = false;
    std::string Message;
    int CurrentLevel = 0;
    int TotalLevel = 0;
    int SwapLeft = 0;
    int HintLeft = 0;
    int BestScore = 0;
    int Score = 0;
    float Timer = 0;  // seconds
    bool isPlaying = false;
    float time = 0;  // play time used, seconds

    void StartGame();
    void Success();
    void WrongLink();
    void CantLink();
    // The level is lost for want of a move, swaps or not: what CantLink() does with no swap left,
    // also for a board that no reshuffle can help.
    void NoMovesLeft();
    void OutOfTime();
    void Pause();
    void UnPause();
    void Home();
    void Restart();
    void Next();
    void DeleteAll();
    // `text` none: "+" and the points.
    void ShowFloatingText(std::optional<std::string> text, Vec2 positon, Color color);

    const std::vector<Ref<Component>>& listenerObjects() const { return listenerRefs_; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SaveLevel();
    // Sends one event to every listener whose object still exists, in list order.
    void Send(void (IListener::*event)());
    Routine LoadHome();
    Routine LoadRestart();

    Ref<GUI_UI> menuManager;  // the heads-up display; floating texts go under it
    std::vector<IListener*> listeners;
    std::vector<Ref<Component>> listenerRefs_;  // liveness of each listener's behaviour
};

}  // namespace game
