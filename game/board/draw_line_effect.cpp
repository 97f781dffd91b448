/*
 * Switching the object on plays the effect: it leaves its parent, copies the path held by the
 * current board into its line renderers, and starts a timer that parks it and switches it off. The
 * path must be on the board before the object is enabled.
 */
#include "game/board/draw_line_effect.h"

#include <cstddef>
#include <vector>

#include "game/board/handle_gameplay.h"

namespace game {

void DrawLineEffect::Awake() {
    for (LineRenderer* lr : {lr1, lr2, lr3}) {
        if (!lr) continue;
        lr->material = material;
        lr->startWidth = width;
        lr->endWidth = width;
    }
}

void DrawLineEffect::OnEnable() {
    transform().SetParent(nullptr);
    DrawLine();
    StartCoroutine(DelayCo());
}

void DrawLineEffect::DrawLine() {
    LineRenderer* lines[3] = {lr1, lr2, lr3};
    // All lines go off first, so a shorter link does not show segments left from a longer one.
    for (LineRenderer* lr : lines)
        if (lr) lr->SetEnabled(false);
    const HandleGameplay* board = HandleGameplay::Instance;
    if (!board) return;
    const int n = board->numberLine;
    // A path of n segments needs n + 1 points: with n = 2, points 0 to 2 give two lines and the
    // third stays off.
    if (n < 1 || n > 3 || board->Points.size() < static_cast<size_t>(n) + 1) return;
    for (int k = 0; k < n; ++k) {
        LineRenderer* lr = lines[k];
        if (!lr) continue;
        lr->SetPositionCount(2);
        lr->SetPosition(0, Vec3{board->Points[static_cast<size_t>(k)]});
        lr->SetPosition(1, Vec3{board->Points[static_cast<size_t>(k) + 1]});
        lr->SetEnabled(true);
    }
}

Routine DrawLineEffect::DelayCo() {
    co_await WaitForSeconds{duration};
    if (const HandleGameplay* board = HandleGameplay::Instance; board && board->EffectContainer)
        transform().SetParent(&board->EffectContainer->transform());
    gameObject().SetActive(false);
}

}  // namespace game
