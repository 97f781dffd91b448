#include "app/input_router.h"

#include <cmath>
#include <limits>

#include "app/sprite_painter.h"
#include "engine/platform/dialog.h"
#include "game/desktop/desktop_platform.h"
#include "game/rules/game_manager.h"
#include "game/scenes/scene_names.h"
#include "game/screens/gui_ui.h"
#include "game/screens/menu_manager.h"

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
            return Escape(engine);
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

bool InputRouter::Escape(Engine& engine) {
    if (engine::Dialog::IsOpen()) return engine::Dialog::Back();
    // An advert closes as the back key would close it; a passing notice does not take the key.
    if (auto* platform = game::desktop::InstalledDesktopPlatform();
        platform && (platform->videoShowing() || platform->interstitialShowing()))
        return platform->Back();
    game::GameManager* gm = game::GameManager::Instance;
    if (!gm) return false;
    // Pauses a running level and resumes a paused one; nothing while a panel has stopped play.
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
    Vec2 from = cur ? WorldCentre(*cur) : Vec2{0, 0};
    GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (GameObject* go : Tappable(engine)) {
        float d = Vec2::Distance(WorldCentre(*go), from);
        if (d < bestDistance) {
            bestDistance = d;
            best = go;
        }
    }
    focus_ = best;
    return best;
}

bool InputRouter::Move(Engine& engine, Vec2 dir) {
    GameObject* cur = focus_.Get();
    bool hadFocus = cur && showFocus_ && IsTappable(engine, *cur);
    GameObject* start = EnsureFocus(engine);
    showFocus_ = true;
    if (!start) return false;
    if (!hadFocus) return true;  // the first key shows where the focus is
    Vec2 from = WorldCentre(*start);
    GameObject* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (GameObject* go : Tappable(engine)) {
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

bool InputRouter::Cycle(Engine& engine, int step) {
    auto all = Tappable(engine);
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
    (void)engine;
    GameObject* go = focus_.Get();
    if (!showFocus_ || !go || !go->activeInHierarchy()) return std::nullopt;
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
