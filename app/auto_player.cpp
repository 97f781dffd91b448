#include "app/auto_player.h"

#include <map>
#include <vector>

#include "engine/platform/dialog.h"
#include "game/board/handle_gameplay.h"
#include "game/board/onet_item.h"
#include "game/control/tap_targets.h"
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

// A pair that the board can link now, and what linking it would do to its picture's locks.
struct Candidate {
    game::OnetItem* first = nullptr;
    game::OnetItem* second = nullptr;
    bool frees = false;    // opens a lock
    bool strands = false;  // leaves a locked tile with no twin to open and remove it
};

// Every pair the board can link now, one per tile, in the board's walk order. A locked tile
// leaves only on its second link, and only a tile of its own picture can give it one: link the
// last two unlocked twins of a picture while one of its tiles is still locked and that tile can
// never leave. Unlocking keeps the count of a picture's unlocked tiles even, so only that case
// strands a tile.
std::vector<Candidate> Candidates(game::HandleGameplay& board) {
    std::map<int, int> unlocked, locked;
    for (const game::OnetItem* tile : board.onetItems)
        if (tile->enabled()) ++(tile->isLocked() ? locked : unlocked)[tile->ID];
    std::vector<Candidate> out;
    for (auto [tile, partner] : board.LinkablePairs()) {
        Candidate c{tile, partner};
        const int locks = (tile->isLocked() ? 1 : 0) + (partner->isLocked() ? 1 : 0);
        // A bomb on a tile that leaves sweeps its picture away, locks and all.
        const bool sweeps = (!tile->isLocked() && tile->isExplosion()) ||
                            (!partner->isLocked() && partner->isExplosion());
        int u = unlocked[tile->ID], l = locked[tile->ID];
        if (locks == 0) u -= 2;
        l -= locks;
        if (locks == 2) u += 2;
        c.frees = locks > 0;
        c.strands = !sweeps && l == 1 && u == 0;
        out.push_back(c);
    }
    return out;
}

}  // namespace

bool AutoPlayer::TapObject(const GameObject& go) {
    ++taps_;
    return tap_(game::WorldCentre(go));
}

bool AutoPlayer::TapNamed(engine::Engine& engine, const char* name) {
    GameObject* go = game::FindTappable(engine, name);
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
    const std::vector<Candidate> pairs = Candidates(*board);
    if (start) {
        // A tile is still picked (a tap went astray): finish a pair it belongs to, else put it
        // down, as a person would.
        for (const Candidate& c : pairs) {
            if (c.strands) continue;
            if (c.first == start) return TapObject(c.second->gameObject());
            if (c.second == start) return TapObject(c.first->gameObject());
        }
        return TapObject(start->gameObject());
    }
    if (pairs.empty()) return false;  // the board is about to reshuffle or report a dead end
    // Free a locked tile while its picture still has twins; keep the last twins of a locked
    // tile's picture for it. When only such pairs link, reshuffle if a swap is left.
    const Candidate* pick = nullptr;
    for (const Candidate& c : pairs)
        if (!c.strands && (!pick || (c.frees && !pick->frees))) pick = &c;
    if (!pick) {
        if (gm->SwapLeft >= 1 && TapNamed(engine, names::kSwapButton)) return true;
        pick = &pairs.front();
    }
    second_ = pick->second;
    return TapObject(pick->first->gameObject());
}

}  // namespace frontend
