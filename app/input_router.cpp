#include "app/input_router.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/sprite_painter.h"
#include "game/control/game_commands.h"
#include "game/control/tap_targets.h"

namespace frontend {
namespace {

using engine::Engine;
using engine::GameObject;
using engine::Vec2;

GameObject* Nearest(const std::vector<GameObject*>& candidates, Vec2 to) {
    GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (GameObject* go : candidates) {
        float d = Vec2::Distance(game::WorldCentre(*go), to);
        if (d < bestDistance) {
            bestDistance = d;
            best = go;
        }
    }
    return best;
}

}  // namespace

Vec2 InputRouter::WorldCentre(const GameObject& go) {
    return game::WorldCentre(go);
}

Vec2 InputRouter::WorldSize(const GameObject& go) {
    return game::WorldSize(go);
}

std::vector<GameObject*> InputRouter::Tappable(const Engine& engine) {
    return game::TappableTargets(engine);
}

GameObject* InputRouter::FindTappable(const Engine& engine, const std::string& name) {
    return game::FindTappable(engine, name);
}

engine::Button* InputRouter::Tap(Engine& engine, const Letterbox& box, Vec2 screen) {
    if (!box.OnCanvas(screen)) return nullptr;
    return engine::ClickUi(engine, box.ToWorld(screen));
}

engine::Button* InputRouter::TapWorld(Engine& engine, const Letterbox& box, Vec2 world) {
    return Tap(engine, box, box.ToScreen(world));
}

bool InputRouter::Press(Engine& engine, Key key) {
    game::GameCommands commands(engine);
    switch (key) {
        case Key::Escape:
            return commands.Back();
        case Key::Pause:
            return commands.Pause();
        case Key::Hint:
            return commands.Hint();
        case Key::Swap:
            return commands.Swap();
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
            return commands.Activate(*target);
        }
    }
    return false;
}

GameObject* InputRouter::EnsureFocus(Engine& engine) {
    GameObject* cur = focus_.Get();
    if (cur && cur->activeInHierarchy() && game::IsTappable(engine, *cur)) return cur;
    // The old target went or got covered (a panel opened): start again from what is nearest
    // to where it was, or to the middle of the screen, where panels open.
    focus_ = Nearest(game::TappableTargets(engine), cur ? game::WorldCentre(*cur) : Vec2{0, 0});
    return focus_.Get();
}

// The arrows move over the tiles while any can be tapped, else over the buttons.
bool InputRouter::Move(Engine& engine, Vec2 dir) {
    GameObject* cur = focus_.Get();
    bool shown = cur && showFocus_ && game::IsTappable(engine, *cur);
    showFocus_ = true;
    auto tiles = game::TappableTiles(engine);
    if (!tiles.empty()) {
        if (!shown || !game::IsTile(*cur)) {
            // The first arrow lands on the tile nearest to where the focus was.
            focus_ = Nearest(tiles, cur ? game::WorldCentre(*cur) : Vec2{0, 0});
            return true;
        }
        GameObject* next = NextTile(engine, *cur, dir);
        if (next) focus_ = next;
        return next != nullptr;
    }
    GameObject* start = EnsureFocus(engine);
    if (!start) return false;
    if (!shown) return true;  // the first key shows where the focus is
    Vec2 from = game::WorldCentre(*start);
    GameObject* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (GameObject* go : game::TappableButtons(engine)) {
        if (go == start) continue;
        Vec2 v = game::WorldCentre(*go) - from;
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
    const Vec2 at = game::WorldCentre(from);
    const float half = std::min(game::WorldSize(from).x, game::WorldSize(from).y) / 2;
    GameObject* inLine = nullptr;
    GameObject* beyond = nullptr;
    float inLineAlong = std::numeric_limits<float>::max();
    float beyondAlong = std::numeric_limits<float>::max(), beyondAcross = beyondAlong;
    for (GameObject* go : game::TappableTiles(engine)) {
        Vec2 v = game::WorldCentre(*go) - at;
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
    auto all = game::TappableButtons(engine);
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
    if (!showFocus_ || !go || !game::IsTappable(engine, *go)) return std::nullopt;
    engine::DrawItem d;
    d.kind = engine::DrawItem::Kind::Image;
    d.sprite = kFocusSprite;
    d.center = game::WorldCentre(*go);
    Vec2 size = game::WorldSize(*go);
    float pad = std::min(size.x, size.y) * 0.08f + 0.04f;
    d.size = {size.x + pad * 2, size.y + pad * 2};
    d.rotation = go->transform().rotation();
    return d;
}

}  // namespace frontend
