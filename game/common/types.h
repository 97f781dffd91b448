#pragma once

#include "engine/anim/animator.h"         // IWYU pragma: export
#include "engine/audio/audio.h"           // IWYU pragma: export
#include "engine/core/engine.h"           // IWYU pragma: export
#include "engine/core/facades.h"          // IWYU pragma: export
#include "engine/core/log.h"              // IWYU pragma: export
#include "engine/core/random.h"           // IWYU pragma: export
#include "engine/physics/physics2d.h"     // IWYU pragma: export
#include "engine/prefs/player_prefs.h"    // IWYU pragma: export
#include "engine/render/line_renderer.h"  // IWYU pragma: export
#include "engine/ui/ui.h"                 // IWYU pragma: export

namespace game {

// The engine names the game speaks in, brought in one by one so that a new engine name never
// collides with a game one unseen.
using engine::Animator;
using engine::AnimatorController;
using engine::AnimClip;
using engine::AnimCurve;
using engine::AnimProperty;
using engine::AnimTransition;
using engine::Keyframe;

using engine::AudioClip;
using engine::AudioListener;
using engine::AudioSource;
using engine::ClipPtr;
using engine::Resources;

using engine::Application;
using engine::Behaviour;
using engine::Clamp01;
using engine::Color;
using engine::Component;
using engine::Destroy;
using engine::Engine;
using engine::GameObject;
using engine::Instantiate;
using engine::kReferenceHeight;
using engine::kReferenceWidth;
using engine::Lerp;
using engine::Ref;
using engine::RoundToEven;
using engine::Routine;
using engine::SceneManager;
using engine::Screen;
using engine::Sprite;
using engine::Template;
using engine::Time;
using engine::Transform;
using engine::Vec2;
using engine::Vec3;
using engine::WaitForSeconds;
using engine::WaitUntil;

using engine::Log;
using engine::Random;

using engine::BoxCollider2D;
using engine::Physics2D;
using engine::RayCaster2D;
using engine::RaycastHit2D;
using engine::RayIndexHit;
using engine::WithAxis;

using engine::PlayerPrefs;

using engine::LineRenderer;
using engine::SpriteRenderer;

using engine::Button;
using engine::CanvasGroup;
using engine::CreateCanvas;
using engine::GridLayoutGroup;
using engine::Image;
using engine::ImageType;
using engine::Text;
using engine::TextAlign;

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
