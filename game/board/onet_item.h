#pragma once

#include <cassert>
#include <cstdint>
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

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    struct Probe {
        OnetItem* match = nullptr;  // the tile met, if it is a tile with this tile's number
        int room = 0;               // empty cells the segment can enter, at most 20
    };

    bool CheckLine1(Vec2 direction, bool checkHint, bool isSearch);
    void Correct(int numberLine);

    // The tile a hit of the search's caster met, if it met one.
    [[gnu::always_inline]] OnetItem* TileOf(RayIndexHit hit) const {
        if (!hit) return nullptr;
        OnetItem* tile = caster_->owner<OnetItem>(hit);
        return tile ? tile : UnownedTileOf(*caster_->collider(hit));
    }
    static OnetItem* UnownedTileOf(const BoxCollider2D& collider);
    // The tile a hit met, if it bears this tile's number. The collider's tag, the number of its
    // tile, turns the others away without reaching them.
    [[gnu::always_inline]] OnetItem* MatchOf(RayIndexHit hit) const {
        if (!hit) return nullptr;
        const int32_t tag = caster_->tag(hit);
        if (tag != ID && tag != BoxCollider2D::kNoTag) {
            assert((!TileOf(hit) || TileOf(hit)->ID == tag) &&
                   "a tile's number changed behind Init");
            return nullptr;
        }
        OnetItem* tile = TileOf(hit);
        return tile && tile->ID == ID ? tile : nullptr;
    }
    // The ray from `origin` along `Axis` (0: x, 1: y), forwards or back: what it meets and the
    // room it leaves.
    template <int Axis, bool Forward>
    Probe CastAndCount(Vec2 origin) const;
    // The second and the third segment along `Axis`, forwards or back.
    template <int Axis, bool Forward>
    bool CheckLine2(bool checkHint, bool isSearch);
    template <int Axis, bool Forward>
    bool CheckLine3(bool checkHint, bool isSearch);
    // start: the start tile in pick mode, else none; the search casts through `caster`.
    void BeginSearch(OnetItem* start, const RayCaster2D& caster);
    bool Found(OnetItem* other, bool isSearch);
    OnetItem* StartTile() const;

    Animator* anim_ = nullptr;
    BoxCollider2D* collider_ = nullptr;  // owned by this tile, so casts that meet it name it
    std::vector<Vec2> Line1, Line2;
    int pointLine1 = 0, pointLine2 = 0;
    Vec2 point1, point2;

    // While a search runs: the start tile (pick mode), both centres and the world's casts.
    OnetItem* linkStart_ = nullptr;
    Vec2 centre_, startCentre_;
    float searchPitch_ = 1, invD_ = 1;  // the board's pitch and 1 / it
    float edge_[2][2] = {};             // per axis, back and forwards: where the board ends
    const RayCaster2D* caster_ = nullptr;
    Ref<OnetItem> partner_;
    std::vector<Vec2> tries_;
    bool removed_ = false;
};

}  // namespace game
