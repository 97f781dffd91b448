/*
 * Plays when the object is switched on: it detaches, strings the board's current path through one
 * line renderer, then parks and switches itself off after a fixed time.
 */
#include "game/board/effect_lighning.h"

#include <cstddef>
#include <vector>

#include "game/board/handle_gameplay.h"

namespace game {

namespace {
constexpr float kLightningDepth = 10;
// Equal to DrawLineEffect's default duration; when both sit on one object, the first timer to end
// switches off both looks.
constexpr float kLightningSeconds = 0.5f;
}  // namespace

void EffectLighning::OnEnable() {
    transform().SetParent(nullptr);
    CreateEffect();
    StartCoroutine(DelayCo());
}

void EffectLighning::CreateEffect() {
    const HandleGameplay* board = HandleGameplay::Instance;
    if (!board || !lightning) return;
    const int n = board->numberLine;
    if (n < 1 || n > 3 || board->Points.size() < static_cast<size_t>(n) + 1) return;
    // Corners are shared within one polyline, so 3 segments take 4 positions.
    lightning->SetPositionCount(n + 1);
    for (int k = 0; k <= n; ++k) {
        Vec2 p = board->Points[static_cast<size_t>(k)];
        lightning->SetPosition(k, {p.x, p.y, kLightningDepth});
    }
}

Routine EffectLighning::DelayCo() {
    co_await WaitForSeconds{kLightningSeconds};
    if (const HandleGameplay* board = HandleGameplay::Instance; board && board->EffectContainer)
        transform().SetParent(&board->EffectContainer->transform());
    gameObject().SetActive(false);
}

}  // namespace game
