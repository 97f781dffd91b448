#include "game/visuals/moving.h"
#include "engine/core/facades.h"

namespace game {

void Moving::Update() {
    Vec3 pos = transform().position();
    Vec3 delta = targetPos - pos;
    float dist = delta.Length();
    float step = speed * Time::deltaTime();
    Vec3 next = dist <= step || dist == 0 ? targetPos : pos + delta * (step / dist);
    // Close enough counts as there, so the glide ends on the exact point.
    if (Vec3::Distance(next, targetPos) < 0.01f) next = targetPos;
    if (next == pos) return;  // holding still must not disturb the world's change stamp
    transform().SetPosition(next);
}

}  // namespace game
