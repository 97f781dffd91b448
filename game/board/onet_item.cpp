#include "game/board/onet_item.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "game/board/handle_gameplay.h"
#include "game/rules/game_manager.h"
#include "game/services/sound_manager.h"
#include "game/visuals/moving.h"

namespace game {

uint64_t OnetItem::raysCast = 0;
uint64_t OnetItem::physicsCasts = 0;
bool OnetItem::rememberRays = true;
std::function<void(Vec2, Vec2)> OnetItem::rayObserver;

namespace {

constexpr Vec2 kRight{1, 0};
constexpr Vec2 kLeft{-1, 0};
constexpr Vec2 kUp{0, 1};
constexpr Vec2 kDown{0, -1};
constexpr int kMaxRoom = 20;
constexpr int kUnknownRoom = -1000000;  // a remembered probe not cast yet
// Cell centres are sums of float pitches; a thousandth of a pitch absorbs that drift and is far
// from ever reaching a neighbouring cell.
constexpr float kEdgeTolerance = 1e-3f;
constexpr Color kScoreYellow{1, 235 / 255.0f, 4 / 255.0f, 1};

// Tiles by their collider. A walk meets colliders thousands of times; a component lookup (or a
// general-purpose hash map) per hit would cost as much as the cast itself. Open addressing,
// linear probing, power-of-two capacity, deletion by backward shift.
class TileIndex {
public:
    void Insert(const BoxCollider2D* key, OnetItem* tile) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        size_t k = Home(key);
        while (slots_[k].key && slots_[k].key != key)
            k = (k + 1) & mask_;
        if (!slots_[k].key) ++count_;
        slots_[k] = {key, tile};
    }
    OnetItem* Find(const BoxCollider2D* key) const {
        if (slots_.empty()) return nullptr;
        for (size_t k = Home(key);; k = (k + 1) & mask_) {
            if (slots_[k].key == key) return slots_[k].tile;
            if (!slots_[k].key) return nullptr;
        }
    }
    void Erase(const BoxCollider2D* key, const OnetItem* tile) {
        if (slots_.empty()) return;
        size_t k = Home(key);
        while (slots_[k].key != key) {
            if (!slots_[k].key) return;
            k = (k + 1) & mask_;
        }
        if (slots_[k].tile != tile) return;
        slots_[k] = {};
        --count_;
        // Pull later members of the run back so every lookup still ends at its first hole.
        for (size_t j = (k + 1) & mask_; slots_[j].key; j = (j + 1) & mask_) {
            size_t home = Home(slots_[j].key);
            if (((j - home) & mask_) >= ((j - k) & mask_)) {
                slots_[k] = slots_[j];
                slots_[j] = {};
                k = j;
            }
        }
    }

private:
    struct Slot {
        const BoxCollider2D* key = nullptr;
        OnetItem* tile = nullptr;
    };
    size_t Home(const BoxCollider2D* key) const {
        uint64_t x = reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(x >> 32) & mask_;
    }
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 256 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        count_ = 0;
        for (const Slot& s : old)
            if (s.key) Insert(s.key, s.tile);
    }
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

// Moves on whenever a tile is made or goes, so remembered probes never outlive a tile they name
// (nor a world that a later engine happens to number the same).
uint64_t g_tileGeneration = 0;

TileIndex& TilesByCollider() {
    static auto* tiles = new TileIndex;
    return *tiles;
}

bool IsHorizontal(Vec2 u) {
    return u.x != 0;
}

// The memo's index of an axis direction: right 0, left 1, up 2, down 3, without branches (the
// searches alternate directions).
int DirIndex(Vec2 u) {
    return static_cast<int>(u.x < 0) | (static_cast<int>(u.x == 0) << 1) |
           static_cast<int>(u.y < 0);
}

// Steps of one cell along an axis direction in memo columns and rows (rows run downwards).
int ColumnStep(Vec2 u) {
    return u.x > 0 ? 1 : u.x < 0 ? -1 : 0;
}
int RowStep(Vec2 u) {
    return u.y > 0 ? -1 : u.y < 0 ? 1 : 0;
}

// RoundToEven of a float without the library call: adding 2^23 leaves no fraction bits, so the
// sum rounds (in the current mode, as nearbyint does) and the subtraction is exact.
int RoundCells(float v) {
    constexpr float kNoFraction = 8388608.0f;
    if (!(v >= 0 && v < kNoFraction)) return RoundToEven(v);
    const float whole = (v + kNoFraction) - kNoFraction;
    return static_cast<int>(whole);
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
    if (collider_) TilesByCollider().Insert(collider_, this);
    ++g_tileGeneration;
}

void OnetItem::OnDestroy() {
    if (collider_) TilesByCollider().Erase(collider_, this);
    ++g_tileGeneration;
}

void OnetItem::Start() {
    Line1.clear();
    Line2.clear();
    Line1.reserve(kMaxRoom);
    Line2.reserve(kMaxRoom);
    cells1_.reserve(kMaxRoom);
    cells2_.reserve(kMaxRoom);
    if (imageBox) imageBox->sprite = normalSprite;
    if (pickedEffect) pickedEffect->SetActive(false);
    if (correctEffect) correctEffect->SetActive(false);
}

Vec2 OnetItem::Centre() const {
    return CentreAt(gameObject().engine().worldStamp());
}

Vec2 OnetItem::CentreAt(uint64_t stamp) const {
    if (stamp != centreStamp_) {
        centre_ = transform().position().xy();
        centreStamp_ = stamp;
    }
    return centre_;
}

// ---- looks -------------------------------------------------------------------------------

void OnetItem::Init(const Sprite& sprite, int id, bool locked, bool explosion) {
    if (itemImage) itemImage->sprite = sprite;
    ID = id;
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

OnetItem* OnetItem::TileOf(const RaycastHit2D& hit) {
    if (!hit) return nullptr;
    OnetItem* tile = TilesByCollider().Find(hit.collider);
    if (tile && &tile->gameObject() == &hit.collider->gameObject()) return tile;
    return hit.collider->gameObject().GetComponent<OnetItem>();
}

// Probes by cell (lanes included) and direction, for one state of the world and one board
// geometry. A walk over a dead 16 x 9 board asks each of its 792 rays a dozen times.
struct OnetItem::ProbeMemo {
    const Engine* engine = nullptr;
    uint64_t stamp = 0;
    uint64_t tiles = 0;
    float d = 0, invD = 0;
    Vec2 minP, maxP;
    int cols = 0, rows = 0;
    std::vector<Probe> probes;  // room kUnknownRoom: not cast yet

    bool Matches(const Engine& e, const HandleGameplay& b) const {
        return engine == &e && stamp == e.worldStamp() && tiles == g_tileGeneration &&
               d == b.distance2items && minP == b.minPoint && maxP == b.maxPoint;
    }
    void Reset(const Engine& e, const HandleGameplay& b) {
        engine = &e;
        stamp = e.worldStamp();
        tiles = g_tileGeneration;
        d = b.distance2items;
        invD = 1 / d;
        minP = b.minPoint;
        maxP = b.maxPoint;
        cols = static_cast<int>(std::lround((maxP.x - minP.x) / d)) + 3;
        rows = static_cast<int>(std::lround((minP.y - maxP.y) / d)) + 3;
        if (cols < 3 || rows < 3 || cols > 4096 || rows > 4096) cols = rows = 0;
        const size_t n = static_cast<size_t>(cols) * static_cast<size_t>(rows) * 4;
        probes.assign(n, Probe{nullptr, kUnknownRoom});
    }
    // Whether `o` is a cell centre of this board (its lanes included).
    bool OnLattice(Vec2 o) const {
        const float fc = (o.x - minP.x) * invD + 1, fr = (minP.y - o.y) * invD + 1;
        const long c = std::lround(fc), r = std::lround(fr);
        return c >= 0 && c < cols && r >= 0 && r < rows &&
               std::abs(fc - static_cast<float>(c)) < 0.01f &&
               std::abs(fr - static_cast<float>(r)) < 0.01f;
    }
    // The cell of a lattice point (see OnLattice).
    Cell CellOf(Vec2 o) const {
        return {static_cast<int>(std::lround((o.x - minP.x) * invD + 1)),
                static_cast<int>(std::lround((minP.y - o.y) * invD + 1))};
    }
    // The remembered probe of a ray from a cell centre, or null off the board and its lanes.
    // Searches step their cells from the tile's own, a whole cell at a time, the same cells
    // their points' coordinates round to.
    Probe* At(Cell cell, int dir) {
        if (static_cast<unsigned>(cell.c) >= static_cast<unsigned>(cols) ||
            static_cast<unsigned>(cell.r) >= static_cast<unsigned>(rows))
            return nullptr;
        const size_t k =
            static_cast<size_t>(cell.r) * static_cast<size_t>(cols) + static_cast<size_t>(cell.c);
        return &probes[k * 4 + static_cast<size_t>(dir)];
    }
};

OnetItem::ProbeMemo& OnetItem::Memo() {
    static auto* memo = new ProbeMemo;
    return *memo;
}

OnetItem::ProbeMemo* OnetItem::PrepareMemo() const {
    if (!rememberRays) return nullptr;
    const Engine& eng = gameObject().engine();
    const HandleGameplay& board = *HandleGameplay::Instance;
    ProbeMemo& memo = Memo();
    if (!memo.Matches(eng, board)) memo.Reset(eng, board);
    // Every ray of a search starts a whole number of pitches from this tile's centre, so one
    // check here covers them all (a tile glided off its cell searches without the memo).
    return memo.cols > 0 && memo.OnLattice(Centre()) ? &memo : nullptr;
}

void OnetItem::BeginSearch() {
    memo_ = PrepareMemo();
    if (memo_) centreCell_ = memo_->CellOf(Centre());
}

inline OnetItem::Probe OnetItem::Room(Vec2 origin, Vec2 direction, Cell cell, int dir) const {
    ++raysCast;
    if (rayObserver) [[unlikely]]
        rayObserver(origin, direction);
    Probe* probe = memo_ ? memo_->At(cell, dir) : nullptr;
    if (!probe) [[unlikely]]
        return CastAndCount(origin, direction);
    if (probe->room == kUnknownRoom) [[unlikely]]
        *probe = CastAndCount(origin, direction);
    return *probe;
}

OnetItem::Probe OnetItem::CastAndCount(Vec2 origin, Vec2 direction) const {
    const HandleGameplay& board = *HandleGameplay::Instance;
    const float d = board.distance2items;
    ++physicsCasts;
    Probe probe;
    const Engine& engine = gameObject().engine();
    RaycastHit2D hit = Physics2D::Raycast(engine, origin, direction);
    if (hit) {
        probe.tile = TileOf(hit);
        // Measured to the centre of what was met, so the count is whole cells. A tile met lives
        // in this engine, its collider's.
        Vec2 centre = probe.tile ? probe.tile->CentreAt(engine.worldStamp())
                                 : hit.transform()->position().xy();
        probe.room = RoundCells(Vec2::Distance(centre, origin) / d) - 1;
        return probe;
    }
    const float tol = d * kEdgeTolerance;
    // The first step s (of d each) that reaches the board's edge, at most kMaxRoom - 1; one
    // loop per direction.
    auto firstAtEdge = [d](auto atEdge) {
        int s = 0;
        while (s < kMaxRoom - 1 && !atEdge(static_cast<float>(s) * d))
            ++s;
        return s;
    };
    int s;
    if (direction.y > 0) {
        const float edge = board.minPoint.y - tol;
        s = firstAtEdge([&](float k) { return origin.y + k >= edge; });
    } else if (direction.y < 0) {
        const float edge = board.maxPoint.y + tol;
        s = firstAtEdge([&](float k) { return origin.y - k <= edge; });
    } else if (direction.x > 0) {
        const float edge = board.maxPoint.x - tol;
        s = firstAtEdge([&](float k) { return origin.x + k >= edge; });
    } else {
        const float edge = board.minPoint.x + tol;
        s = firstAtEdge([&](float k) { return origin.x - k <= edge; });
    }
    probe.room = s + 1;
    return probe;
}

bool OnetItem::Found(OnetItem* other, bool isSearch) {
    partner_ = other;
    if (isSearch) {
        SetHint();
        other->SetHint();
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
        const Vec2 t = Centre();
        const Vec2 s = start->Centre();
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
        linkStart_ = start;
        BeginSearch();
        for (size_t k = 0; k < count && !linked; ++k)
            linked = CheckLine1(order[k], false, false);
        memo_ = nullptr;
        linkStart_ = nullptr;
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
    BeginSearch();
    bool found = false;
    for (Vec2 u : {kRight, kLeft, kUp, kDown})
        if ((found = CheckLine1(u, true, isSearch))) break;
    memo_ = nullptr;
    return found;
}

bool OnetItem::CheckLine1(Vec2 direction, bool checkHint, bool isSearch) {
    tries_.push_back(direction);
    const float d = HandleGameplay::Instance->distance2items;
    const Vec2 t = Centre();
    Probe probe = Room(t, direction, centreCell_, DirIndex(direction));
    pointLine1 = probe.room;
    if (probe.tile && probe.tile->ID == ID) {
        if (checkHint) return Found(probe.tile, isSearch);
        if (probe.tile == linkStart_) {
            Correct(1);
            return true;
        }
    }
    if (pointLine1 <= 0) return false;
    Line1.clear();
    cells1_.clear();
    const Vec2 s = checkHint ? Vec2{} : linkStart_->Centre();
    const Cell c0 = centreCell_;
    if (IsHorizontal(direction)) {
        // Within one row only the straight link can start sideways.
        if (!checkHint && s.y == t.y) return false;
        const int sc = ColumnStep(direction);
        for (int k = 1; k <= pointLine1; ++k) {
            Line1.push_back({t.x + static_cast<float>(k) * d * direction.x, t.y});
            cells1_.push_back({c0.c + k * sc, c0.r});
        }
        if (checkHint) return CheckLine2(kUp, true, isSearch) || CheckLine2(kDown, true, isSearch);
        return CheckLine2(s.y > t.y ? kUp : kDown, false, isSearch);
    }
    if (!checkHint && s.x == t.x) return false;
    const int sr = RowStep(direction);
    for (int k = 1; k <= pointLine1; ++k) {
        Line1.push_back({t.x, t.y + static_cast<float>(k) * d * direction.y});
        cells1_.push_back({c0.c, c0.r + k * sr});
    }
    if (checkHint) return CheckLine2(kRight, true, isSearch) || CheckLine2(kLeft, true, isSearch);
    return CheckLine2(s.x > t.x ? kRight : kLeft, false, isSearch);
}

bool OnetItem::CheckLine2(Vec2 direction, bool checkHint, bool isSearch) {
    const float d = HandleGameplay::Instance->distance2items;
    const int dir = DirIndex(direction), sc = ColumnStep(direction), sr = RowStep(direction);
    for (size_t a = 0; a < Line1.size(); ++a) {
        const Vec2 p = Line1[a];
        const Cell pc = cells1_[a];
        point1 = p;
        Probe probe = Room(p, direction, pc, dir);
        pointLine2 = probe.room;
        if (probe.tile && probe.tile->ID == ID) {
            if (checkHint) return Found(probe.tile, isSearch);
            if (probe.tile == linkStart_) {
                Correct(2);
                return true;
            }
        }
        if (pointLine2 < 1) continue;
        Line2.clear();
        cells2_.clear();
        for (int k = 1; k <= pointLine2; ++k) {
            const float step = static_cast<float>(k) * d;
            Line2.push_back({p.x + step * direction.x, p.y + step * direction.y});
            cells2_.push_back({pc.c + k * sc, pc.r + k * sr});
        }
        if (checkHint) {
            bool found =
                IsHorizontal(direction)
                    ? CheckLine3(kUp, true, isSearch) || CheckLine3(kDown, true, isSearch)
                    : CheckLine3(kRight, true, isSearch) || CheckLine3(kLeft, true, isSearch);
            if (found) return true;
            continue;
        }
        const Vec2 s = linkStart_->Centre();
        Vec2 w = IsHorizontal(direction) ? (p.y < s.y ? kUp : kDown) : (p.x < s.x ? kRight : kLeft);
        if (CheckLine3(w, false, isSearch)) return true;
    }
    return false;
}

bool OnetItem::CheckLine3(Vec2 direction, bool checkHint, bool isSearch) {
    const int dir = DirIndex(direction);
    for (size_t b = 0; b < Line2.size(); ++b) {
        const Vec2 q = Line2[b];
        point2 = q;
        OnetItem* met = Room(q, direction, cells2_[b], dir).tile;
        if (met && met->ID == ID) {
            if (checkHint) return Found(met, isSearch);
            if (met == linkStart_) {
                Correct(3);
                return true;
            }
        }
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
