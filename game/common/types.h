#pragma once

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/physics2d.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/ui.h"

// The game speaks the engine's language throughout.
namespace game {
using namespace engine;

enum class GameMode {
    ClassicEasy = 0,
    ClassicMedium = 1,
    ClassicHard = 2,
    Gravity = 3,
    Explosion = 4,
    TimeChallenge = 5,
    NoMistake = 6,
};
const char* ToString(GameMode mode);

enum class GameState { Menu = 0, Playing = 1, GameSuccess = 2, GameOver = 3, Pause = 4 };

// The five events of a level, sent by the game controller to every gathered listener.
class IListener {
public:
    virtual ~IListener() = default;
    virtual void IPlay() = 0;
    virtual void ISuccess() = 0;
    virtual void IPause() = 0;
    virtual void IUnPause() = 0;
    virtual void IGameOver() = 0;
};

// Shorthands for behaviours that react to none or some of the events.
class NullListener : public IListener {
public:
    void IPlay() override {}
    void ISuccess() override {}
    void IPause() override {}
    void IUnPause() override {}
    void IGameOver() override {}
};

}  // namespace game
