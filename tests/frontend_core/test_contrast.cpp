// Every button label of every screen and dialog is readable on its button: the draw list of each
// is walked, and each label's colour is measured against what is painted under its centre.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/sprite_painter.h"
#include "core_test_support.h"
#include "engine/platform/dialog.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/draw_list.h"
#include "game/rules/game_manager.h"
#include "game/rules/global_value.h"
#include "game/scenes/scene_names.h"
#include "game/scenes/scenes.h"
#include "game/scenes/ui_kit.h"
#include "game/screens/home_menu.h"
#include "game/screens/menu_manager.h"
#include "game/services/orvane_sdk_manager.h"

namespace frontend {
namespace {

using engine::Color;
using engine::DrawItem;
using engine::Engine;
using engine::GameObject;
using engine::Vec2;

constexpr double kMinimumContrast = 4.5;  // WCAG AA for text

// Colours composited in double precision, as a screen pixel would be, then measured.
struct Rgb {
    // Channels run from 0 to 1. There is no alpha because blending starts from an opaque black
    // window and stays opaque.
    double r, g, b;
};

// Alpha is fixed at 1: both colours must already be blended with what lies behind them.
double ContrastRatio(Rgb a, Rgb b) {
    const auto colour = [](Rgb c) {
        return engine::Color{static_cast<float>(c.r), static_cast<float>(c.g),
                             static_cast<float>(c.b), 1};
    };
    return game::ui::ContrastRatio(colour(a), colour(b));
}

// Moves each channel from what is below towards the new colour by the share a: 0.2 under 1.0 at a
// = 0.5 gives 0.6. The new colour must not be multiplied by its alpha beforehand.
Rgb Over(Rgb under, double r, double g, double b, double a) {
    return {under.r + (r - under.r) * a, under.g + (g - under.g) * a, under.b + (b - under.b) * a};
}

// The colour a sprite paints in its middle (the face of a button), before its tint.
Rgba SpriteMiddle(const std::string& sprite) {
    // A sprite is painted once per name and its colour kept for the life of the process, since it
    // can recur across screens.
    static std::map<std::string, Rgba> cache;
    auto it = cache.find(sprite);
    if (it != cache.end()) return it->second;
    Pixmap p = PaintSprite(sprite, 64, 64);
    uint32_t px = p.At(32, 32);
    // Pixels are packed alpha, red, green, blue from the top byte down, so 0xFF804020 gives red
    // 128/255, about 0.5, and alpha 1.
    Rgba c{static_cast<float>((px >> 16) & 0xff) / 255, static_cast<float>((px >> 8) & 0xff) / 255,
           static_cast<float>(px & 0xff) / 255, static_cast<float>(px >> 24) / 255};
    return cache[sprite] = c;
}

// Tests the item's full upright rectangle, edges included. Transparent corners and rotation play
// no part: an item 4 wide at x = 0 covers -2 to 2.
bool Covers(const DrawItem& d, Vec2 p) {
    return std::abs(p.x - d.center.x) <= d.size.x / 2 && std::abs(p.y - d.center.y) <= d.size.y / 2;
}

// Climbs from the object itself to the root and stops at the nearest button, so a label nested
// several levels deep still counts. Null when the object is null or no button is found on the way.
const GameObject* ButtonOf(const GameObject* go) {
    for (const engine::Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        if (t->gameObject().GetComponent<engine::Button>()) return &t->gameObject();
    return nullptr;
}

// Every label on a button whose contrast with what lies under it is too low; and how many
// labels were measured.
std::vector<std::string> PoorLabels(const std::vector<DrawItem>& items, int* measured) {
    std::vector<std::string> poor;
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& text = items[i];
        if (text.kind != DrawItem::Kind::Text || text.text.empty()) continue;
        const GameObject* button = ButtonOf(text.object);
        if (!button) continue;
        Rgb under{0, 0, 0};  // the window behind everything
        // The list is taken to be in painting order, so just the items before the label can lie
        // under it. Blending them from back to front gives the colour behind its centre; images
        // painted later are left out.
        for (size_t k = 0; k < i; ++k) {
            const DrawItem& d = items[k];
            if (d.kind != DrawItem::Kind::Image || !Covers(d, text.center)) continue;
            // The tint multiplies the sprite's colour and alpha, so an opaque face tinted with
            // alpha 0.3 lets 70% of what is below through.
            Rgba face = SpriteMiddle(d.sprite);
            under = Over(under, face.r * d.color.r, face.g * d.color.g, face.b * d.color.b,
                         face.a * d.color.a);
        }
        // A half-transparent label is judged as it appears, mixed with its background, which
        // lowers its contrast.
        Rgb ink = Over(under, text.color.r, text.color.g, text.color.b, text.color.a);
        double ratio = ContrastRatio(ink, under);
        // Adds to the caller's count, so the caller sets it to zero first.
        ++*measured;
        if (ratio < kMinimumContrast) {
            std::ostringstream s;
            s << button->name << " \"" << text.text << "\": " << ratio;
            poor.push_back(s.str());
        }
    }
    return poor;
}

// A screen or dialog: how to bring it up from where the previous one left off, and how to put
// it away again.
struct Screen {
    // Also the key under which the number of labels is stored, so it must be unique across both
    // lists.
    const char* name;
    std::function<void(Engine&)> open;
    std::function<void(Engine&)> close;
};

game::OrvaneSdkManager& Sdk() {
    return *game::OrvaneSdkManager::instance;
}
game::desktop::DesktopPlatform& Platform() {
    return *game::desktop::InstalledDesktopPlatform();
}
// ASSERT_NE needs a void function and leaves just this helper: on a missing button the failure is
// recorded and the run goes on without the tap.
void Tap(Engine& e, const char* name) {
    GameObject* go = InputRouter::FindTappable(e, name);
    ASSERT_NE(go, nullptr) << name;
    engine::ClickUi(e, InputRouter::WorldCentre(*go));
}
void Nothing(Engine&) {}
void CloseDialog(Engine&) {
    engine::Dialog::Back();
}
void SetShown(GameObject* panel, bool on) {
    ASSERT_NE(panel, nullptr);
    panel->SetActive(on);
}
// A panel of the play scene, shown and hidden by hand.
Screen PlayPanel(const char* name, GameObject* game::MenuManager::*panel) {
    // MenuManager::Instance is looked up when the panel is shown or hidden, not here, because the
    // lists are built before the run starts. Only the pointer to the member is captured.
    return {name, [panel](Engine&) { SetShown(game::MenuManager::Instance->*panel, true); },
            [panel](Engine&) { SetShown(game::MenuManager::Instance->*panel, false); }};
}
// Needs a HomeMenu in the engine, as front() must not be called on an empty result.
game::HomeMenu& Home(Engine& e) {
    return *e.FindObjectsOfType<game::HomeMenu>().front();
}

std::vector<Screen> HomeScreens() {
    return {
        {"home", Nothing, Nothing},
        {"consent", [](Engine&) { Sdk().showPrivacyPolicy(); },
         [](Engine&) { Platform().AnswerPrivacy(true); }},
        {"privacy policy",
         [](Engine& e) {
             // The policy link lives in the consent notice, so that is opened first, and closing
             // goes in reverse: the dialog, then the notice.
             Sdk().showPrivacyPolicy();
             engine::ClickUi(
                 e, InputRouter::WorldCentre(Platform().privacyPolicyLink()->gameObject()));
         },
         [](Engine&) {
             engine::Dialog::Back();
             Platform().AnswerPrivacy(true);
         }},
        {"classic modes", [](Engine& e) { Home(e).Classic->SetActive(true); },
         [](Engine& e) { Home(e).Classic->SetActive(false); }},
        {"arcade modes", [](Engine& e) { Home(e).Arcade->SetActive(true); },
         [](Engine& e) { Home(e).Arcade->SetActive(false); }},
        {"reset question", [](Engine& e) { Tap(e, game::names::kResetButton); }, CloseDialog},
        {"exit question", [](Engine&) { Sdk().showExit(); }, CloseDialog},
    };
}

std::vector<Screen> PlayScreens() {
    using game::MenuManager;
    return {
        PlayPanel("start panel", &MenuManager::GUI_StartUI),
        {"heads-up display", Nothing, Nothing},
        PlayPanel("pause", &MenuManager::GUI_Pause),
        PlayPanel("out of swaps offer", &MenuManager::GUI_VideoAdsLives),
        PlayPanel("out of hints offer", &MenuManager::GUI_VideoAdsHint),
        PlayPanel("more time offer", &MenuManager::GUI_VIDEOADSTimer),
        PlayPanel("no more links", &MenuManager::GUI_CantLinkItems),
        PlayPanel("level failed", &MenuManager::GUI_OutOfSwap),
        PlayPanel("time's up", &MenuManager::GUI_ShowRunOutOfTime),
        PlayPanel("level complete", &MenuManager::GUI_Success),
        PlayPanel("mode complete", &MenuManager::GUI_WIN),
        {"coin offer",
         [](Engine& e) {
             game::GlobalValue::Coins(0);
             SetShown(MenuManager::Instance->GUI_VideoAdsHint, true);
             Tap(e, game::names::kBuyButton);
         },
         [](Engine& e) {
             engine::Dialog::Back();
             SetShown(MenuManager::Instance->GUI_VideoAdsHint, false);
         }},
        {"video advert",
         [](Engine&) {
             Platform().settings().adTiming = game::desktop::AdTiming::never;
             Sdk().showRewardAd("", nullptr);
         },
         [](Engine&) { Platform().CloseVideo(); }},
        {"interstitial advert", [](Engine&) { Sdk().showInsertAd("", nullptr); },
         [](Engine&) { Platform().CloseInterstitial(); }},
    };
}

TEST(Contrast, EveryButtonLabelOfEveryScreenAndDialogIsReadable) {
    testing::ScratchDir dir;
    Options o = testing::Headless(game::GameMode::ClassicEasy, 3, dir);
    o.mode.reset();
    o.ads = game::desktop::AdTiming::instant;  // every interstitial shows
    o.frames = 30 * 60;
    const std::vector<Screen> home = HomeScreens(), play = PlayScreens();
    size_t next = 0;  // into home, then play
    int wait = 0;
    bool inPlay = false, opened = false;
    std::vector<std::string> seen;
    std::map<std::string, int> measured;
    // The run calls this repeatedly, and it works as a small state machine: wait for the scene,
    // open a screen, let it settle, measure, close, move on. True keeps the run going, false ends
    // it.
    RunResult r = frontend::RunNull(o, [&](Engine& e, InputRouter&, const Letterbox&) {
        if (!inPlay) {
            bool atHome = e.activeScene().name == game::kHomeSceneName &&
                          InputRouter::FindTappable(e, game::names::kClassicButton);
            // Answers the notice that start-up brings, but leaves alone one that a listed screen
            // has opened.
            if (Platform().privacyShowing() && !opened) Platform().AnswerPrivacy(true);
            if (!atHome && !opened) return true;
        } else if (next == 0 && !opened) {
            // Into the play scene: the start panel is the first screen there.
            if (!e.Find(game::names::kStartPanel)) return true;
        }
        const std::vector<Screen>& screens = inPlay ? play : home;
        const Screen& s = screens[next];
        if (!opened) {
            s.open(e);
            opened = true;
            // With 20, one call opens the screen, 19 pass, and the next measures: 21 calls for
            // each of the 21 screens, 441 in all.
            wait = 20;  // fades and pop-ins end
            return true;
        }
        if (--wait > 0) return true;
        int count = 0;
        for (const std::string& poor : PoorLabels(engine::BuildDrawList(e), &count))
            ADD_FAILURE() << s.name << ": " << poor;
        measured[s.name] = count;
        seen.push_back(s.name);
        s.close(e);
        opened = false;
        if (++next < screens.size()) return true;
        if (inPlay) return false;
        // Into a level, and on through its screens.
        inPlay = true;
        // Back to 0 for the second list; together with opened being false this makes the callback
        // wait for the start panel.
        next = 0;
        Home(e).OpenClassicEasy();
        return true;
    });
    ASSERT_EQ(r.exitCode, 0);
    // Catches a run that ended before the last screen even though its exit code was 0; the message
    // shows how far it got.
    EXPECT_EQ(seen.size(), home.size() + play.size()) << ::testing::PrintToString(seen);
    // Each screen with buttons had its labels measured.
    for (const char* withLabels :
         {"consent", "reset question", "exit question", "classic modes", "heads-up display",
          "pause", "out of hints offer", "coin offer", "level complete", "no more links"})
        EXPECT_GT(measured[withLabels], 0) << withLabels;
}

}  // namespace
}  // namespace frontend
