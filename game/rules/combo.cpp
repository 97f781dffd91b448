/*
 * Mirrors the controller's link count on screen each frame and, once comboTime passes without a
 * new highest count, writes zero back to it.
 */
#include "game/rules/combo.h"

#include <string>
#include <vector>

#include "engine/core/facades.h"
#include "game/rules/game_manager.h"

namespace game {

void Combo::Awake() {
    anim = gameObject().GetComponent<Animator>();
}

void Combo::OnEnable() {
    currentCombo = 0;
    time = 0;
}

void Combo::Update() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    time += Time::deltaTime();
    if (combo) combo->text = std::to_string(gm->Combo);
    if (gm->Combo > currentCombo) {
        currentCombo = gm->Combo;
        time = 0;
        if (anim) anim->SetTrigger("combo");
    }
    // With comboTime 2 and time 0.5 the ring is 0.75 full.
    const float fill = gm->comboTime > 0 ? Clamp01(1 - time / gm->comboTime) : 0.0f;
    if (circleTimer) circleTimer->fillAmount = fill;
    if (fill == 0) gm->Combo = 0;
}

}  // namespace game
