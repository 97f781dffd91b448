#include "game/board/onet_item.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "game/board/handle_gameplay.h"
#include "game/rules/game_manager.h"
#include "game/services/sound_manager.h"
#include "game/visuals/moving.h"

namespace game {

namespace {

constexpr Vec2 kRight{1, 0};
constexpr Vec2 kLeft{-1, 0};
constexpr Vec2 kUp{0, 1};
constexpr Vec2 kDown{0, -1};
constexpr int kMaxRoom = 20;
// Cell centres are sums of float pitches; a thousandth of a pitch absorbs that drift and is far
// from ever reaching a neighbouring cell.
constexpr float kEdgeTolerance = 1e-3f;
constexpr Color kScoreYellow{1, 235 / 255.0f, 4 / 255.0f, 1};

bool IsHorizontal(Vec2 u) {
    return u.x != 0;
}

// Whether a direction runs towards growing coordinates.
bool Forward(Vec2 u) {
    return u.x > 0 || u.y > 0;
}

// RoundToEven of a float without the library call: adding 2^23 leaves no fraction bits, so the
// sum rounds (in the current mode, as nearbyint does) and the subtraction is exact.
int RoundCells(float v) {
    constexpr float kNoFraction = 8388608.0f;
    if (!(v >= 0 && v < kNoFraction)) return RoundToEven(v);
    const float whole = (v + kNoFraction) - kNoFraction;
    return static_cast<int>(whole);
}

// RoundCells(dist / d), by a multiplication where the quotient lies clear of a half: there the
// product, a few units in its last place off the quotient, rounds the same.
[[gnu::always_inline]] inline int CellsIn(float dist, float d, float invD) {
    const float q = dist * invD;
    if (q >= 0 && q < 0x1p16f) {
        // Truncation after adding a half: the nearest whole number wherever q is clear of a half,
        // which the next line checks (so the rounding the check warns of never counts).
        const int whole = static_cast<int>(q + 0.5f);  // NOLINT(bugprone-incorrect-roundings)
        if (std::abs(q - static_cast<float>(whole)) < 0.25f) return whole;
    }
    return RoundCells(dist / d);
}

// Vec2::Distance, without the square root along a row or a column, where it is exact anyway.
[[gnu::always_inline]] inline float AxisDistance(Vec2 a, Vec2 b) {
    const float dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    constexpr float kNoUnderflow = 1e-18f;  // squares of smaller values lose bits
    if (dy == 0 && dx > kNoUnderflow) return dx;
    if (dx == 0 && dy > kNoUnderflow) return dy;
    return Vec2::Distance(a, b);
}

// The first k in [0, kMaxRoom - 1] for which atEdge(k) holds, or kMaxRoom - 1: the cell centres
// o + k·d move monotonically with k, so the estimate `steps` (the distance to the edge in
// pitches) needs checking against its neighbours only; should it be further off, the steps are
// walked.
template <class AtEdge>
int FirstStepAtEdge(float steps, AtEdge atEdge) {
    constexpr int kLast = kMaxRoom - 1;
    int s = 0;
    if (steps >= kLast) {
        s = kLast;
    } else if (steps > 0) {
        s = static_cast<int>(steps);
        s += static_cast<float>(s) < steps ? 1 : 0;  // the ceiling
    }
    if (s > 0 && atEdge(s - 1))
        --s;
    else if (s < kLast && !atEdge(s))
        ++s;
    if ((s == 0 || !atEdge(s - 1)) && (s == kLast || atEdge(s))) return s;
    s = 0;
    while (s < kLast && !atEdge(s))
        ++s;
    return s;
}

void PlaySfx(ClipPtr SoundManager::*clip) {
    SoundManager* sound = SoundManager::instance;
    if (sound && sound->*clip) SoundManager::PlaySfx(sound->*clip);
}

}  // namespace

OnetItem::OnetItem() {
    // The removal animation ends by calling this by name.
    DeclareMessage("DisableAnimator", [this](const std::string&) { DisableAnimator(); });
}

void OnetItem::Awake() {
    anim_ = gameObject().GetComponent<Animator>();
    collider_ = gameObject().GetComponent<BoxCollider2D>();
    if (collider_) {
        collider_->SetOwner(this);
        collider_->SetTag(ID);
    }
}

void OnetItem::OnDestroy() {
    if (collider_ && collider_->owner<OnetItem>() == this) {
        collider_->SetOwner<OnetItem>(nullptr);
        collider_->SetTag(BoxCollider2D::kNoTag);
    }
}

void OnetItem::Start() {
    Line1.clear();
    Line2.clear();
    Line1.reserve(kMaxRoom);
    Line2.reserve(kMaxRoom);
    if (imageBox) imageBox->sprite = normalSprite;
    if (pickedEffect) pickedEffect->SetActive(false);
    if (correctEffect) correctEffect->SetActive(false);
}

Vec2 OnetItem::Centre() const {
    return transform().position().xy();
}

// ---- looks -------------------------------------------------------------------------------

void OnetItem::Init(const Sprite& sprite, int id, bool locked, bool explosion) {
    if (itemImage) itemImage->sprite = sprite;
    ID = id;
    if (collider_) collider_->SetTag(id);
    spriteX = sprite;
    if (lockedObj) lockedObj->SetActive(locked);
    if (explosionObject) explosionObject->SetActive(explosion);
}

void OnetItem::ShowUp() {
    if (anim_) anim_->SetTrigger("showup");
}

// Triggers wait unordered until the animator's next step; of a pending reset and hint the one
// asked for last must win (a hint resets every tile and then marks its pair in one go).
void OnetItem::ResetAnim() {
    if (!anim_) return;
    anim_->ResetTrigger("hint");
    anim_->SetTrigger("reset");
    anim_->SetBool("ispicked", false);
}

void OnetItem::Picked() {
    if (anim_) anim_->SetBool("ispicked", true);
    if (imageBox) imageBox->sprite = pickedSprite;
    if (pickedEffect) pickedEffect->SetActive(true);
}

void OnetItem::UnPicked() {
    if (anim_) anim_->SetBool("ispicked", false);
    if (imageBox) imageBox->sprite = normalSprite;
    if (pickedEffect) pickedEffect->SetActive(false);
}

void OnetItem::SetHint() {
    if (!anim_) return;
    // The hint search puts every tile back first; that reset, still pending in this frame,
    // would otherwise take the mark straight back off. The mark is the later request.
    anim_->ResetTrigger("reset");
    anim_->SetTrigger("hint");
}

void OnetItem::ShowWrong() {
    if (anim_) anim_->SetTrigger("wrong");
}

void OnetItem::DisableAnimator() {
    if (anim_) anim_->SetEnabled(false);
    if (auto* button = gameObject().GetComponent<Button>()) button->SetEnabled(false);
    UnPicked();
    if (pickedEffect) pickedEffect->SetActive(false);
    if (correctEffect) correctEffect->SetActive(false);
    if (HandleGameplay* board = HandleGameplay::Instance) {
        OnetItem* h1 = board->hint1.Get();
        OnetItem* h2 = board->hint2.Get();
        // A hint showing on another pair is taken back once a removed tile has gone.
        if (h1 && h2 && h1 != this && h2 != this) {
            h1->ResetAnim();
            board->hint1 = nullptr;
            h2->ResetAnim();
            board->hint2 = nullptr;
        }
    }
    gameObject().engine().Destroy(gameObject());
}

void OnetItem::MoveNewPosition(Vec3 pos) {
    if (auto* mover = gameObject().GetComponent<Moving>()) {
        mover->Init(pos);
        mover->SetEnabled(true);
    }
}

// ---- picking -----------------------------------------------------------------------------

OnetItem* OnetItem::StartTile() const {
    HandleGameplay* board = HandleGameplay::Instance;
    OnetItem* start = board ? board->startItem.Get() : nullptr;
    // A start tile that a sweep took off the board is no longer a pick to answer.
    return start && !start->removed_ ? start : nullptr;
}

void OnetItem::Pick() {
    HandleGameplay* board = HandleGameplay::Instance;
    // A tile on its way out only plays its removal; taps on it are ignored, whatever the start
    // tile. The player sees it vanishing, so a tap on it is no move: picked first, it could
    // never be linked (its collider is off) and the next tap would be a wrong pair, which ends a
    // NoMistake game; tapped second, it would break the run or end that game the same way. And
    // linking it again would score it twice and leave its picture's count odd.
    if (!board || removed_) return;
    GameManager* gm = GameManager::Instance;
    OnetItem* start = StartTile();
    if (!start) {
        board->startItem = this;
        Picked();
        PlaySfx(&SoundManager::pick);
        return;
    }
    if (start == this) {
        UnPicked();
        ShowWrong();
        board->startItem = nullptr;
        if (gm) {
            gm->Combo = 0;
            gm->WrongLink();
        }
        PlaySfx(&SoundManager::wrong);
        return;
    }
    if (start->ID == ID) {
        CheckCollide();
    } else {
        if (gm) gm->Combo = 0;
        start->UnPicked();
        UnPicked();
        start->ShowWrong();
        ShowWrong();
        if (gm) gm->WrongLink();
        PlaySfx(&SoundManager::wrong);
    }
    if (anim_) anim_->SetBool("ispicked", false);
    board->startItem = nullptr;
}

// ---- link search -------------------------------------------------------------------------

// A collider with no owner may still sit on a tile (one added after the tile woke).
OnetItem* OnetItem::UnownedTileOf(const BoxCollider2D& collider) {
    return collider.gameObject().GetComponent<OnetItem>();
}

template <int Axis, bool Forward>
[[gnu::always_inline]] inline OnetItem::Probe OnetItem::CastAndCount(Vec2 origin) const {
    const float d = searchPitch_;
    Probe probe;
    const RayIndexHit hit = caster_->CastAxis<Axis, Forward>(origin);
    if (hit) {
        probe.match = MatchOf(hit);
        // Measured to the centre of what was met (a tile's collider sits centred on it), so the
        // count is whole cells.
        probe.room = CellsIn(AxisDistance(caster_->centre(hit), origin), d, invD_) - 1;
        return probe;
    }
    // The first step s (of d each) at which the cell centre reaches the board's edge, at most
    // kMaxRoom - 1.
    const float o = Axis == 0 ? origin.x : origin.y;
    const float edge = edge_[Axis][Forward ? 1 : 0];
    int s;
    if constexpr (Forward)
        s = FirstStepAtEdge((edge - o) * invD_,
                            [&](int k) { return o + static_cast<float>(k) * d >= edge; });
    else
        s = FirstStepAtEdge((o - edge) * invD_,
                            [&](int k) { return o - static_cast<float>(k) * d <= edge; });
    probe.room = s + 1;
    return probe;
}

void OnetItem::BeginSearch(OnetItem* start, const RayCaster2D& caster) {
    linkStart_ = start;
    centre_ = Centre();
    startCentre_ = start ? start->Centre() : Vec2{};
    assert(HandleGameplay::Instance &&
           "search from CheckCollide() or CheckHint(), which stop without a board");
    const HandleGameplay& board = *HandleGameplay::Instance;
    searchPitch_ = board.distance2items;
    invD_ = 1 / searchPitch_;
    // Where a ray that meets nothing stops counting: just inside the board's edges.
    const float tol = searchPitch_ * kEdgeTolerance;
    edge_[0][0] = board.minPoint.x + tol;
    edge_[0][1] = board.maxPoint.x - tol;
    edge_[1][0] = board.maxPoint.y + tol;
    edge_[1][1] = board.minPoint.y - tol;
    // Nothing changes the world while a search looks; a pick-mode search ends at its link.
    caster_ = &caster;
}

bool OnetItem::Found(OnetItem* other, bool isSearch) {
    partner_ = other;
    if (isSearch) {
        SetHint();
        other->SetHint();
        assert(HandleGameplay::Instance && "search from CheckHint(), which stops without a board");
        HandleGameplay::Instance->hint1 = this;
        HandleGameplay::Instance->hint2 = other;
    }
    return true;
}

void OnetItem::CheckCollide() {
    tries_.clear();
    OnetItem* start = StartTile();
    HandleGameplay* board = HandleGameplay::Instance;
    if (!start || !board) return;
    bool linked = false;
    // Before the board has measured its pitch there is no geometry to search.
    if (board->distance2items > 0) {
        const RayCaster2D caster = Physics2D::Caster(gameObject().engine());
        BeginSearch(start, caster);
        const Vec2 t = centre_, s = startCentre_;
        const float dx = s.x - t.x;
        const float dy = s.y - t.y;
        std::array<Vec2, 4> order{kRight, kLeft, kUp, kDown};
        size_t count = 4;
        if (dx > 0 && dy > 0) {
            order = {kRight, kUp, kLeft, kDown};
        } else if (dx > 0 && dy < 0) {
            order = {kRight, kDown, kLeft, kUp};
        } else if (dx < 0 && dy > 0) {
            order = {kLeft, kUp, kRight, kDown};
        } else if (dx < 0 && dy < 0) {
            order = {kLeft, kDown, kRight, kUp};
        } else if (dx == 0 && dy > 0) {
            order = {kUp, kRight, kLeft};
            count = 3;
        } else if (dx == 0 && dy < 0) {
            order = {kDown, kRight, kLeft};
            count = 3;
        } else if (dx > 0) {
            order = {kRight, kUp, kDown};
            count = 3;
        } else if (dx < 0) {
            order = {kLeft, kUp, kDown};
            count = 3;
        }
        for (size_t k = 0; k < count && !linked; ++k)
            linked = CheckLine1(order[k], false, false);
        linkStart_ = nullptr;
        caster_ = nullptr;
    }
    GameManager* gm = GameManager::Instance;
    if (linked) {
        if (gm) gm->Combo += 1;
        return;
    }
    if (gm) gm->Combo = 0;
    start->UnPicked();
    UnPicked();
    start->ShowWrong();
    ShowWrong();
    if (gm) gm->WrongLink();
    PlaySfx(&SoundManager::wrong);
}

bool OnetItem::CheckHint(bool isSearch) {
    tries_.clear();
    partner_ = nullptr;
    HandleGameplay* board = HandleGameplay::Instance;
    if (!board || board->distance2items <= 0) return false;
    const RayCaster2D caster = Physics2D::Caster(gameObject().engine());
    BeginSearch(nullptr, caster);
    bool found = false;
    for (Vec2 u : {kRight, kLeft, kUp, kDown})
        if ((found = CheckLine1(u, true, isSearch))) break;
    caster_ = nullptr;
    return found;
}

template <int Axis, bool Forward>
[[gnu::always_inline]] inline bool OnetItem::CheckLine3(bool checkHint, bool isSearch) {
    OnetItem* met = nullptr;
    const size_t at = caster_->CastEach<Axis, Forward>(Line2.data(), Line2.size(),
                                                       [&](RayIndexHit hit, size_t k) {
                                                           met = MatchOf(hit);
                                                           if (!met) return false;
                                                           point2 = Line2[k];
                                                           return checkHint || met == linkStart_;
                                                       });
    if (at == Line2.size()) return false;
    if (checkHint) return Found(met, isSearch);
    Correct(3);
    return true;
}

bool OnetItem::CheckLine1(Vec2 direction, bool checkHint, bool isSearch) {
    tries_.push_back(direction);
    const float d = searchPitch_;
    const Vec2 t = centre_;
    Probe probe = WithAxis(IsHorizontal(direction) ? 0 : 1, Forward(direction),
                           [&]<int A, bool F>() { return CastAndCount<A, F>(t); });
    pointLine1 = probe.room;
    if (probe.match) {
        if (checkHint) return Found(probe.match, isSearch);
        if (probe.match == linkStart_) {
            Correct(1);
            return true;
        }
    }
    if (pointLine1 <= 0) return false;
    Line1.clear();
    const Vec2 s = startCentre_;
    if (IsHorizontal(direction)) {
        // Within one row only the straight link can start sideways.
        if (!checkHint && s.y == t.y) return false;
        for (int k = 1; k <= pointLine1; ++k)
            Line1.push_back({t.x + static_cast<float>(k) * d * direction.x, t.y});
        if (checkHint)
            return CheckLine2<1, true>(true, isSearch) || CheckLine2<1, false>(true, isSearch);
        return s.y > t.y ? CheckLine2<1, true>(false, isSearch)
                         : CheckLine2<1, false>(false, isSearch);
    }
    if (!checkHint && s.x == t.x) return false;
    for (int k = 1; k <= pointLine1; ++k)
        Line1.push_back({t.x, t.y + static_cast<float>(k) * d * direction.y});
    if (checkHint)
        return CheckLine2<0, true>(true, isSearch) || CheckLine2<0, false>(true, isSearch);
    return s.x > t.x ? CheckLine2<0, true>(false, isSearch) : CheckLine2<0, false>(false, isSearch);
}

template <int Axis, bool Forward>
bool OnetItem::CheckLine2(bool checkHint, bool isSearch) {
    const float d = searchPitch_;
    const float step1 = Forward ? d : -d;
    for (const Vec2 p : Line1) {
        point1 = p;
        Probe probe = CastAndCount<Axis, Forward>(p);
        pointLine2 = probe.room;
        if (probe.match) {
            if (checkHint) return Found(probe.match, isSearch);
            if (probe.match == linkStart_) {
                Correct(2);
                return true;
            }
        }
        if (pointLine2 < 1) continue;
        Line2.clear();
        for (int k = 1; k <= pointLine2; ++k) {
            const float step = static_cast<float>(k) * step1;
            Line2.push_back(Axis == 0 ? Vec2{p.x + step, p.y} : Vec2{p.x, p.y + step});
        }
        // The third segment runs across the second.
        constexpr int B = 1 - Axis;
        if (checkHint) {
            if (CheckLine3<B, true>(true, isSearch) || CheckLine3<B, false>(true, isSearch))
                return true;
            continue;
        }
        const Vec2 s = startCentre_;
        const bool towards = Axis == 0 ? p.y < s.y : p.x < s.x;
        if (towards ? CheckLine3<B, true>(false, isSearch) : CheckLine3<B, false>(false, isSearch))
            return true;
    }
    return false;
}

// ---- link and removal --------------------------------------------------------------------

void OnetItem::Correct(int numberLine) {
    HandleGameplay& board = *HandleGameplay::Instance;
    OnetItem* start = linkStart_;
    PlaySfx(&SoundManager::correct);
    board.Points.clear();
    board.CheckAvailableItems();
    board.Points.push_back(Centre());
    if (numberLine >= 2) board.Points.push_back(point1);
    if (numberLine >= 3) board.Points.push_back(point2);
    board.Points.push_back(start->Centre());
    board.numberLine = numberLine;
    if (board.LineEffect) gameObject().engine().Instantiate(board.LineEffect, Vec3{0, 0, 0}, 0);
    start->Correct(false);
    Correct(false);
}

void OnetItem::Correct(bool force) {
    HandleGameplay* board = HandleGameplay::Instance;
    if (!force && isLocked()) {
        if (UnlockFX) gameObject().engine().Instantiate(UnlockFX, transform().position(), 0);
        PlaySfx(&SoundManager::unlock);
        lockedObj->SetActive(false);
        ResetAnim();
        UnPicked();
        return;
    }
    removed_ = true;
    if (board) board->RemoveOnet(this);
    if (correctEffect) correctEffect->SetActive(true);
    Picked();
    if (anim_) anim_->SetTrigger("correct");
    if (GameManager* gm = GameManager::Instance)
        gm->ShowFloatingText(std::nullopt, Centre(), kScoreYellow);
    if (auto* box = collider_ ? collider_ : gameObject().GetComponent<BoxCollider2D>())
        box->SetEnabled(false);
    if (isExplosion() && board) board->CheckExplosion(ID, transform().position());
    SetEnabled(false);
}

}  // namespace game
