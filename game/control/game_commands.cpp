/*
 * Turns a player's request into an action by trying the possible receivers in a fixed order and
 * stopping at the one that takes it. On-screen controls are pressed through the same hit test as a
 * tap, so a panel that covers a button also shields it from the command. The game's singletons are
 * read afresh on each call and may be null, as no level need be loaded.
 */
#include "game/control/game_commands.h"

#include "engine/platform/dialog.h"
#include "game/control/tap_targets.h"
#include "game/desktop/desktop_platform.h"
#include "game/rules/game_manager.h"
#include "game/scenes/scene_names.h"
#include "game/screens/gui_ui.h"
#include "game/screens/home_menu.h"
#include "game/screens/menu_manager.h"
#include "game/services/orvane_sdk_manager.h"

namespace game {
namespace {

// The way out that a panel on top offers: an offer's close control, the no-link panel's, a
// home panel's Back.
constexpr const char* kCloseControls[] = {names::kCloseButton, names::kCantLinkCloseButton,
                                          names::kClassicCloseButton, names::kArcadeCloseButton};

}  // namespace

bool GameCommands::Back() {
    // The message box comes first because it can lie over the platform's overlays, as a document
    // opened from the consent card does. Its answer is final, even when false.
    if (engine::Dialog::IsOpen()) return engine::Dialog::Back();
    // A passing notice does not take the key.
    if (auto* platform = desktop::InstalledDesktopPlatform();
        platform &&
        (platform->privacyShowing() || platform->videoShowing() || platform->interstitialShowing()))
        return platform->Back();
    for (const char* name : kCloseControls)
        if (GameObject* close = FindTappable(engine_, name)) return Activate(*close);
    if (Pause()) return true;
    if (OnHomeScreenWithNothingOpen()) {
        if (OrvaneSdkManager* sdk = OrvaneSdkManager::instance) {
            sdk->showExit();
            return true;
        }
    }
    return false;
}

bool GameCommands::Hint() {
    return PressHudButton(names::kHintButton, &GUI_UI::Hint);
}

bool GameCommands::Swap() {
    return PressHudButton(names::kSwapButton, &GUI_UI::Swap);
}

bool GameCommands::PressHudButton(const char* name, void (GUI_UI::*press)()) {
    // A button that is found settles the result: when the tap reaches no button, the HUD is not
    // asked directly instead.
    if (GameObject* button = engine_.Find(name))
        return TapAt(engine_, WorldCentre(*button)) != nullptr;
    GameManager* gm = GameManager::Instance;
    GUI_UI* hud = GUI_UI::instance;
    if (!gm || !hud || gm->State != GameState::Playing) return false;
    (hud->*press)();
    return true;
}

bool GameCommands::Pause() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return false;
    // State can be Playing while isPlaying is false; a pause is refused then, but a level already
    // in Pause gets through so that the same call resumes it.
    bool running = gm->State == GameState::Playing && gm->isPlaying;
    if (!running && gm->State != GameState::Pause) return false;
    if (MenuManager* menu = MenuManager::Instance)
        menu->Pause();
    else
        gm->Pause();
    return true;
}

bool GameCommands::Activate(const GameObject& target) {
    return TapAt(engine_, WorldCentre(target)) != nullptr;
}

bool GameCommands::OnHomeScreenWithNothingOpen() const {
    if (GameManager::Instance) return false;
    for (HomeMenu* home : engine_.FindObjectsOfType<HomeMenu>()) {
        bool loading = home->Loading && home->Loading->activeInHierarchy();
        if (home->UI && home->UI->activeInHierarchy() && !loading) return true;
    }
    return false;
}

}  // namespace game
