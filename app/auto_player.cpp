#include "app/auto_player.h"

#include "app/input_router.h"
#include "engine/platform/dialog.h"
#include "game/board/handle_gameplay.h"
#include "game/board/onet_item.h"
#include "game/desktop/desktop_platform.h"
#include "game/rules/game_manager.h"
#include "game/scenes/scene_names.h"
#include "game/scenes/scenes.h"
#include "game/screens/menu_manager.h"

namespace frontend {
namespace {

namespace names = game::names;
using engine::GameObject;

const char* ModeButton(game::GameMode mode) {
    switch (mode) {
        case game::GameMode::ClassicMedium:
            return names::kModeClassicMedium;
        case game::GameMode::ClassicHard:
            return names::kModeClassicHard;
        case game::GameMode::NoMistake:
            return names::kModeNoMistake;
        case game::GameMode::Explosion:
            return names::kModeExplosion;
        case game::GameMode::TimeChallenge:
            return names::kModeTimeChallenge;
        default:
            return names::kModeClassicEasy;
    }
}

bool IsArcade(game::GameMode mode) {
    return mode == game::GameMode::NoMistake || mode == game::GameMode::Explosion ||
           mode == game::GameMode::TimeChallenge;
}

bool Shown(const GameObject* go) {
    return go && go->activeInHierarchy();
}

}  // namespace

bool AutoPlayer::TapObject(const GameObject& go) {
    ++taps_;
    return tap_(InputRouter::WorldCentre(go));
}

bool AutoPlayer::TapNamed(engine::Engine& engine, const char* name) {
    GameObject* go = InputRouter::FindTappable(engine, name);
    return go && TapObject(*go);
}

void AutoPlayer::Act(engine::Engine& engine, const LevelTracker& tracker) {
    if (engine.unscaledTime() >= nextAtReal_ && Overlays(engine)) {
        nextAtReal_ = engine.unscaledTime() + kTapInterval;
        nextAt_ = engine.time() + kTapInterval;
        return;
    }
    if (engine.time() < nextAt_) return;
    std::string scene = engine.activeScene().name;
    bool acted = false;
    if (scene == game::kHomeSceneName)
        acted = Home(engine);
    else if (scene == game::kPlaySceneName)
        acted = Play(engine, tracker);
    if (acted) nextAt_ = engine.time() + kTapInterval;
}

bool AutoPlayer::Overlays(engine::Engine& engine) {
    if (engine::Dialog::IsOpen()) return engine::Dialog::Back();
    auto* platform = game::desktop::InstalledDesktopPlatform();
    if (!platform) return false;
    auto press = [&](engine::Button* b) { return b && TapObject(b->gameObject()); };
    if (platform->privacyShowing()) return press(platform->privacyAgreeButton());
    if (platform->videoShowing()) return press(platform->videoCloseButton());
    if (platform->interstitialShowing()) return press(platform->interstitialCloseButton());
    return false;
}

bool AutoPlayer::Home(engine::Engine& engine) {
    if (GameObject* loading = engine.Find(names::kHomeLoading); Shown(loading)) return false;
    if (TapNamed(engine, ModeButton(mode_))) return true;
    return TapNamed(engine, IsArcade(mode_) ? names::kArcadeButton : names::kClassicButton);
}

bool AutoPlayer::Play(engine::Engine& engine, const LevelTracker& tracker) {
    game::GameManager* gm = game::GameManager::Instance;
    game::MenuManager* menu = game::MenuManager::Instance;
    if (!gm || !menu) return false;
    if (Shown(menu->Loading)) return false;
    if (tracker.levelEnded()) {
        second_.Reset();
        if (tracker.results().back().outcome == "won")
            return TapNamed(engine, names::kNextButton) || TapNamed(engine, names::kHomeButton);
        return TapNamed(engine, names::kRestartButton);
    }
    if (TapNamed(engine, names::kPlayButton)) return true;
    if (gm->State != game::GameState::Playing || !gm->isPlaying) return false;
    if (Shown(menu->GUI_CantLinkItems)) return TapNamed(engine, names::kCantLinkSwapButton);
    game::HandleGameplay* board = game::HandleGameplay::Instance;
    if (!board) return false;
    game::OnetItem* start = board->startItem.Get();
    if (game::OnetItem* second = second_.Get(); second && start) {
        second_.Reset();
        return TapObject(second->gameObject());
    }
    second_.Reset();
    auto pair = board->FindLinkablePair();
    if (start) {
        // A tile is still picked (a tap went astray): finish its pair if it is one of the pair
        // found, else put it down, as a person would.
        if (pair && pair->first == start) return TapObject(pair->second->gameObject());
        if (pair && pair->second == start) return TapObject(pair->first->gameObject());
        return TapObject(start->gameObject());
    }
    if (!pair) return false;  // the board is about to reshuffle or report a dead end
    second_ = pair->second;
    return TapObject(pair->first->gameObject());
}

}  // namespace frontend
