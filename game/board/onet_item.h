#pragma once

#include <vector>

#include "game/common/types.h"

namespace game {

// One tile: picture, number, markers, the pick protocol, its looks and the link search.
class OnetItem : public Behaviour, public NullListener {
public:
    int ID = 0;
    Sprite spriteX;
    Image* itemImage = nullptr;
    Image* imageBox = nullptr;
    Sprite normalSprite;
    Sprite pickedSprite;
    GameObject* pickedEffect = nullptr;
    GameObject* correctEffect = nullptr;  // may be unset
    GameObject* explosionObject = nullptr;
    GameObject* lockedObj = nullptr;
    Template UnlockFX;

    Animator* anim() const { return anim_; }
    bool isLocked() const { return lockedObj && lockedObj->activeSelf(); }
    bool isExplosion() const { return explosionObject && explosionObject->activeSelf(); }

    void Init(const Sprite& sprite, int id, bool isLocked, bool isExplosion);
    void ShowUp();
    void ResetAnim();
    void Pick();
    void Picked();
    void UnPicked();
    void SetHint();
    void DisableAnimator();
    void MoveNewPosition(Vec3 pos);

    void CheckCollide();
    bool CheckHint(bool isSearch);
    void Correct(bool force);

protected:
    void Awake() override;
    void Start() override;

private:
    bool CheckLine1(Vec2 direction, bool checkHint, bool isSearch);
    bool CheckLine2(Vec2 direction, bool checkHint, bool isSearch);
    bool CheckLine3(Vec2 direction, bool checkHint, bool isSearch);
    void Correct(int numberLine);

    Animator* anim_ = nullptr;
    std::vector<Vec2> Line1, Line2;
    int pointLine1 = 0, pointLine2 = 0;
    Vec2 point1, point2;
};

}  // namespace game
