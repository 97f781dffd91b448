#include "game/board/onet_item.h"

namespace game {

// Contract stubs: the board work fills these in.
void OnetItem::Awake() {
    anim_ = gameObject().GetComponent<Animator>();
}
void OnetItem::Start() {}
void OnetItem::Init(const Sprite&, int, bool, bool) {}
void OnetItem::ShowUp() {}
void OnetItem::ResetAnim() {}
void OnetItem::Pick() {}
void OnetItem::Picked() {}
void OnetItem::UnPicked() {}
void OnetItem::SetHint() {}
void OnetItem::DisableAnimator() {}
void OnetItem::MoveNewPosition(Vec3) {}
void OnetItem::CheckCollide() {}
bool OnetItem::CheckHint(bool) {
    return false;
}
void OnetItem::Correct(bool) {}
bool OnetItem::CheckLine1(Vec2, bool, bool) {
    return false;
}
bool OnetItem::CheckLine2(Vec2, bool, bool) {
    return false;
}
bool OnetItem::CheckLine3(Vec2, bool, bool) {
    return false;
}
void OnetItem::Correct(int) {}

}  // namespace game
