#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/common/types.h"

namespace game {

// One tile: picture, number, markers, the pick protocol, its looks and the link search.
//
// The link search probes the scene with 2D ray casts from cell centres and turns the distance
// to the centre of the tile met into a count of empty cells, using the board's pitch and corner
// tiles; it keeps no grid of its own.
class OnetItem : public Behaviour, public NullListener {
public:
    OnetItem();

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
    // The removal step has run: the tile is off the board and only plays out its removal.
    bool isRemoved() const { return removed_; }

    void Init(const Sprite& sprite, int id, bool isLocked, bool isExplosion);
    void ShowUp();
    void ResetAnim();
    void Pick();
    void Picked();
    void UnPicked();
    void SetHint();
    // The look of a tile in a rejected pair (animation trigger "wrong").
    void ShowWrong();
    void DisableAnimator();
    void MoveNewPosition(Vec3 pos);

    void CheckCollide();
    bool CheckHint(bool isSearch);
    void Correct(bool force);

    // Search state, read back by the board and by tests.
    // The tile that the last successful hint-mode search on this tile met.
    OnetItem* lastPartner() const { return partner_.Get(); }
    // The first-segment directions the last search on this tile tried, in order.
    const std::vector<Vec2>& searchTries() const { return tries_; }
    // Centre of the tile in world units (x and y of its position).
    Vec2 Centre() const;

    // Diagnostics: every ray a search asks for is counted and shown to the observer if one is
    // set (tests use it to see where the search looked). A ray from a cell in a direction meets
    // the same thing until something in the world changes, so it is cast once and remembered;
    // physicsCasts counts the casts actually made.
    static uint64_t raysCast;
    static uint64_t physicsCasts;
    static bool rememberRays;  // off: every ray asked is cast (to compare, in tests and benches)
    static std::function<void(Vec2 origin, Vec2 direction)> rayObserver;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    struct Probe {
        OnetItem* tile = nullptr;  // the tile met, if what the ray met is a tile
        int room = 0;              // empty cells the segment can enter, at most 20
    };
    // A cell of the memo's lattice (lanes included), column and row; may lie off it.
    struct Cell {
        int c = 0, r = 0;
    };

    bool CheckLine1(Vec2 direction, bool checkHint, bool isSearch);
    bool CheckLine2(Vec2 direction, bool checkHint, bool isSearch);
    bool CheckLine3(Vec2 direction, bool checkHint, bool isSearch);
    void Correct(int numberLine);

    struct ProbeMemo;
    static ProbeMemo& Memo();
    ProbeMemo* PrepareMemo() const;
    void BeginSearch();  // sets memo_ and centreCell_
    static OnetItem* TileOf(const RaycastHit2D& hit);
    // The ray from `origin` along `direction`: what it meets and the room it leaves.
    // `cell` is the origin's cell, `dir` the direction's memo index (right 0, left 1, up 2,
    // down 3); both are read only while the memo is on.
    Probe Room(Vec2 origin, Vec2 direction, Cell cell, int dir) const;
    Probe CastAndCount(Vec2 origin, Vec2 direction) const;
    bool Found(OnetItem* other, bool isSearch);
    OnetItem* StartTile() const;
    Vec2 CentreAt(uint64_t worldStamp) const;  // Centre, given this engine's world stamp

    Animator* anim_ = nullptr;
    BoxCollider2D* collider_ = nullptr;  // registered for TileOf
    std::vector<Vec2> Line1, Line2;
    std::vector<Cell> cells1_, cells2_;  // the cells of Line1 and Line2, while the memo is on
    int pointLine1 = 0, pointLine2 = 0;
    Vec2 point1, point2;

    OnetItem* linkStart_ = nullptr;  // the start tile while a pick-mode search runs
    Ref<OnetItem> partner_;
    std::vector<Vec2> tries_;
    bool removed_ = false;
    ProbeMemo* memo_ = nullptr;  // while a search runs
    Cell centreCell_;            // this tile's cell while memo_ is set
    mutable Vec2 centre_;
    mutable uint64_t centreStamp_ = 0;
};

}  // namespace game
