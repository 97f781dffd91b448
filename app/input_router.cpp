#include "app/input_router.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/sprite_painter.h"
#include "engine/platform/dialog.h"
#include "game/board/onet_item.h"
#include "game/desktop/desktop_platform.h"
#include "game/rules/game_manager.h"
#include "game/scenes/scene_names.h"
#include "game/screens/gui_ui.h"
#include "game/screens/home_menu.h"
#include "game/screens/menu_manager.h"
#include "game/services/orvane_sdk_manager.h"

namespace frontend {
namespace {

using engine::Engine;
using engine::GameObject;
using engine::Vec2;

bool IsWithin(const GameObject* hit, const GameObject& root) {
    for (const engine::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}

bool Reachable(const Engine& engine, const GameObject& go) {
    return IsWithin(engine::RaycastUi(engine, InputRouter::WorldCentre(go)), go);
}

bool IsTappable(const Engine& engine, const GameObject& go) {
    auto* b = go.GetComponent<engine::Button>();
    if (!b || !b->isActiveAndEnabled() || !b->interactable) return false;
    return Reachable(engine, go);
}

bool IsTile(const GameObject& go) {
    return go.GetComponent<game::OnetItem>() != nullptr;
}

std::vector<GameObject*> TappableTiles(const Engine& engine) {
    auto all = InputRouter::Tappable(engine);
    std::erase_if(all, [](GameObject* go) { return !IsTile(*go); });
    return all;
}

// The buttons in reading order: rows from the top, left to right within a row.
std::vector<GameObject*> TappableButtons(const Engine& engine) {
    auto all = InputRouter::Tappable(engine);
    std::erase_if(all, [](GameObject* go) { return IsTile(*go); });
    constexpr float kRowTolerance = 0.3f;  // world units
    std::stable_sort(all.begin(), all.end(), [](GameObject* a, GameObject* b) {
        Vec2 pa = InputRouter::WorldCentre(*a), pb = InputRouter::WorldCentre(*b);
        if (std::abs(pa.y - pb.y) > kRowTolerance) return pa.y > pb.y;
        return pa.x < pb.x;
    });
    return all;
}

GameObject* Nearest(const std::vector<GameObject*>& candidates, Vec2 to) {
    GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (GameObject* go : candidates) {
        float d = Vec2::Distance(InputRouter::WorldCentre(*go), to);
        if (d < bestDistance) {
            bestDistance = d;
            best = go;
        }
    }
    return best;
}

// The way out that a panel on top offers: an offer's close control, the no-link panel's, a
// home panel's Back.
constexpr const char* kCloseControls[] = {
    game::names::kCloseButton, game::names::kCantLinkCloseButton, game::names::kClassicCloseButton,
    game::names::kArcadeCloseButton};

bool OnHomeScreenWithNothingOpen() {
    if (game::GameManager::Instance || !engine::Engine::HasCurrent()) return false;
    for (game::HomeMenu* home : engine::Engine::Current().FindObjectsOfType<game::HomeMenu>()) {
        bool loading = home->Loading && home->Loading->activeInHierarchy();
        if (home->UI && home->UI->activeInHierarchy() && !loading) return true;
    }
    return false;
}

}  // namespace

Vec2 InputRouter::WorldCentre(const GameObject& go) {
    return go.transform().position().xy();
}

Vec2 InputRouter::WorldSize(const GameObject& go) {
    engine::Vec3 s = go.transform().lossyScale();
    return {std::abs(go.transform().size().x * s.x), std::abs(go.transform().size().y * s.y)};
}

std::vector<GameObject*> InputRouter::Tappable(const Engine& engine) {
    std::vector<GameObject*> out;
    for (engine::Button* b : engine.FindObjectsOfType<engine::Button>())
        if (IsTappable(engine, b->gameObject())) out.push_back(&b->gameObject());
    return out;
}

GameObject* InputRouter::FindTappable(const Engine& engine, const std::string& name) {
    // Hit testing is the costly part: only for the objects of that name.
    for (engine::Button* b : engine.FindObjectsOfType<engine::Button>())
        if (b->gameObject().name == name && IsTappable(engine, b->gameObject()))
            return &b->gameObject();
    return nullptr;
}

engine::Button* InputRouter::Tap(Engine& engine, const Letterbox& box, Vec2 screen) {
    if (!box.OnCanvas(screen)) return nullptr;
    return engine::ClickUi(engine, box.ToWorld(screen));
}

engine::Button* InputRouter::TapWorld(Engine& engine, const Letterbox& box, Vec2 world) {
    return Tap(engine, box, box.ToScreen(world));
}

bool InputRouter::Press(Engine& engine, const Letterbox& box, Key key) {
    switch (key) {
        case Key::Escape:
            return Escape(engine, box);
        case Key::Pause:
            return TogglePause();
        case Key::Hint:
        case Key::Swap: {
            // Pressing the button itself, so a panel over it takes the press as it takes a tap.
            const char* name =
                key == Key::Hint ? game::names::kHintButton : game::names::kSwapButton;
            if (GameObject* button = engine.Find(name))
                return TapWorld(engine, box, WorldCentre(*button)) != nullptr;
            game::GameManager* gm = game::GameManager::Instance;
            game::GUI_UI* hud = game::GUI_UI::instance;
            if (!gm || !hud || gm->State != game::GameState::Playing) return false;
            key == Key::Hint ? hud->Hint() : hud->Swap();
            return true;
        }
        case Key::Left:
            return Move(engine, {-1, 0});
        case Key::Right:
            return Move(engine, {1, 0});
        case Key::Up:
            return Move(engine, {0, 1});
        case Key::Down:
            return Move(engine, {0, -1});
        case Key::Next:
            return Cycle(engine, 1);
        case Key::Previous:
            return Cycle(engine, -1);
        case Key::Activate: {
            GameObject* target = EnsureFocus(engine);
            if (!target) return false;
            showFocus_ = true;
            return TapWorld(engine, box, WorldCentre(*target)) != nullptr;
        }
    }
    return false;
}

// What the back key does, topmost first: the message box, the platform's overlays, a panel's
// close control, the pause toggle, and on the home screen the platform's exit question.
bool InputRouter::Escape(Engine& engine, const Letterbox& box) {
    if (engine::Dialog::IsOpen()) return engine::Dialog::Back();
    // A passing notice does not take the key.
    if (auto* platform = game::desktop::InstalledDesktopPlatform();
        platform &&
        (platform->privacyShowing() || platform->videoShowing() || platform->interstitialShowing()))
        return platform->Back();
    for (const char* name : kCloseControls)
        if (GameObject* close = FindTappable(engine, name))
            return TapWorld(engine, box, WorldCentre(*close)) != nullptr;
    if (TogglePause()) return true;
    if (OnHomeScreenWithNothingOpen()) {
        if (game::OrvaneSdkManager* sdk = game::OrvaneSdkManager::instance) {
            sdk->showExit();
            return true;
        }
    }
    return false;
}

// Pauses a running level and resumes a paused one; nothing while a panel has stopped play.
bool InputRouter::TogglePause() {
    game::GameManager* gm = game::GameManager::Instance;
    if (!gm) return false;
    bool running = gm->State == game::GameState::Playing && gm->isPlaying;
    if (!running && gm->State != game::GameState::Pause) return false;
    if (game::MenuManager* menu = game::MenuManager::Instance)
        menu->Pause();
    else
        gm->Pause();
    return true;
}

GameObject* InputRouter::EnsureFocus(Engine& engine) {
    GameObject* cur = focus_.Get();
    if (cur && cur->activeInHierarchy() && IsTappable(engine, *cur)) return cur;
    // The old target went or got covered (a panel opened): start again from what is nearest
    // to where it was, or to the middle of the screen, where panels open.
    focus_ = Nearest(Tappable(engine), cur ? WorldCentre(*cur) : Vec2{0, 0});
    return focus_.Get();
}

// The arrows move over the tiles while any can be tapped, else over the buttons.
bool InputRouter::Move(Engine& engine, Vec2 dir) {
    GameObject* cur = focus_.Get();
    bool shown = cur && showFocus_ && IsTappable(engine, *cur);
    showFocus_ = true;
    auto tiles = TappableTiles(engine);
    if (!tiles.empty()) {
        if (!shown || !IsTile(*cur)) {
            // The first arrow lands on the tile nearest to where the focus was.
            focus_ = Nearest(tiles, cur ? WorldCentre(*cur) : Vec2{0, 0});
            return true;
        }
        GameObject* next = NextTile(engine, *cur, dir);
        if (next) focus_ = next;
        return next != nullptr;
    }
    GameObject* start = EnsureFocus(engine);
    if (!start) return false;
    if (!shown) return true;  // the first key shows where the focus is
    Vec2 from = WorldCentre(*start);
    GameObject* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (GameObject* go : TappableButtons(engine)) {
        if (go == start) continue;
        Vec2 v = WorldCentre(*go) - from;
        float along = v.x * dir.x + v.y * dir.y;
        if (along <= 1e-3f) continue;
        float across = std::abs(v.x * dir.y - v.y * dir.x);
        float score = along + across * 2.5f;  // keep to the row or column where one continues
        if (score < bestScore) {
            bestScore = score;
            best = go;
        }
    }
    if (best) focus_ = best;
    return best != nullptr;
}

// The nearest live tile in the tile's own row (or column) that way, over any empty cells. A
// line with none that way goes on in the nearest column (or row) that way that has one, at the
// cell nearest to the line, so no tile is out of the arrows' reach.
GameObject* InputRouter::NextTile(const Engine& engine, const GameObject& from, Vec2 dir) {
    const Vec2 at = WorldCentre(from);
    const float half = std::min(WorldSize(from).x, WorldSize(from).y) / 2;
    GameObject* inLine = nullptr;
    GameObject* beyond = nullptr;
    float inLineAlong = std::numeric_limits<float>::max();
    float beyondAlong = std::numeric_limits<float>::max(), beyondAcross = beyondAlong;
    for (GameObject* go : TappableTiles(engine)) {
        Vec2 v = WorldCentre(*go) - at;
        float along = v.x * dir.x + v.y * dir.y;
        float across = std::abs(v.x * dir.y - v.y * dir.x);
        if (along < half) continue;  // behind, or beside in the same column (row)
        if (across < half) {
            if (along < inLineAlong) {
                inLineAlong = along;
                inLine = go;
            }
            continue;
        }
        // Lines are a pitch apart: along within half a tile is the same line.
        bool nearerLine = along < beyondAlong - half;
        bool sameLine = std::abs(along - beyondAlong) <= half;
        if (nearerLine || (sameLine && across < beyondAcross)) {
            beyondAlong = along;
            beyondAcross = across;
            beyond = go;
        }
    }
    return inLine ? inLine : beyond;
}

bool InputRouter::Cycle(Engine& engine, int step) {
    auto all = TappableButtons(engine);
    if (all.empty()) return false;
    showFocus_ = true;
    GameObject* cur = focus_.Get();
    auto it = std::find(all.begin(), all.end(), cur);
    int n = static_cast<int>(all.size());
    int i = it == all.end() ? (step > 0 ? 0 : n - 1)
                            : ((static_cast<int>(it - all.begin()) + step) % n + n) % n;
    focus_ = all[static_cast<size_t>(i)];
    return true;
}

std::optional<engine::DrawItem> InputRouter::FocusFrame(const Engine& engine) const {
    GameObject* go = focus_.Get();
    if (!showFocus_ || !go || !IsTappable(engine, *go)) return std::nullopt;
    engine::DrawItem d;
    d.kind = engine::DrawItem::Kind::Image;
    d.sprite = kFocusSprite;
    d.center = WorldCentre(*go);
    Vec2 size = WorldSize(*go);
    float pad = std::min(size.x, size.y) * 0.08f + 0.04f;
    d.size = {size.x + pad * 2, size.y + pad * 2};
    d.rotation = go->transform().rotation();
    return d;
}

}  // namespace frontend
