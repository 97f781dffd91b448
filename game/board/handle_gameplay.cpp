/*
 * Runs one board from the deal to its end. Awake makes the tiles and gathers them in onetItems,
 * Start deals shuffled picture records to them, and Update pops them in and later counts towards
 * an automatic hint. Most later work walks onetItems, which RemoveOnet shrinks until an empty list
 * wins the level. When no link is left, the records can be dealt again among the remaining tiles;
 * if no two tiles share a picture, the delayed check reports the level as lost instead.
 */
#include "game/board/handle_gameplay.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/board/onet_item.h"
#include "game/rules/game_manager.h"
#include "game/rules/global_value.h"
#include "game/screens/menu_manager.h"
#include "game/services/sound_manager.h"

namespace game {

// Points at the board that woke last and is null when that board is gone, so readers such as the
// link effects test it first.
HandleGameplay* HandleGameplay::Instance = nullptr;

namespace {

// Template copies are built at the template's own cell size; this scales a copy's children and
// colliders to the cell it is given, so one template serves every board.
void FitToCell(GameObject& root, Vec2 cell) {
    Transform& t = root.transform();
    Vec2 from = t.size();
    // A 100 unit template put into an 80 unit cell gives 0.8: a 78 unit picture becomes 62.4 and
    // an offset of -25 becomes -20. A side without a size keeps ratio 1, which avoids dividing by
    // zero. Sizes and offsets are changed rather than the local scale, because the tile's animator
    // drives that.
    float rx = from.x > 0 ? cell.x / from.x : 1;
    float ry = from.y > 0 ? cell.y / from.y : 1;
    auto scaleColliders = [&](GameObject& go) {
        for (auto& c : go.components())
            if (auto* box = dynamic_cast<BoxCollider2D*>(c.get())) {
                box->size = {box->size.x * rx, box->size.y * ry};
                box->offset = {box->offset.x * rx, box->offset.y * ry};
            }
    };
    // A std::function, because the lambda has to call itself to reach grandchildren.
    std::function<void(Transform&)> scaleChildren = [&](Transform& parent) {
        for (int k = 0; k < parent.ChildCount(); ++k) {
            Transform& c = parent.GetChild(k);
            Vec3 p = c.localPosition();
            c.SetLocalPosition({p.x * rx, p.y * ry, p.z});
            if (c.isRect()) c.SetSize({c.size().x * rx, c.size().y * ry});
            scaleColliders(c.gameObject());
            scaleChildren(c);
        }
    };
    scaleColliders(root);
    scaleChildren(t);
    // With the new size stored, fitting the same copy to the same cell again yields ratio 1 and
    // changes nothing.
    t.SetSize(cell);
}

}  // namespace

// ---- creation and deal -------------------------------------------------------------------

void HandleGameplay::Awake() {
    Engine& eng = gameObject().engine();
    GlobalValue::isWatchVideoAds(false);
    // Screens wider than 2:1 get tiles 5% smaller: 2400 x 1080 (2.22) shrinks, 1920 x 1080 (1.78)
    // does not. This has to come before GridOf reads sizeOfItem.
    if (eng.screenHeight > 0 &&
        static_cast<double>(eng.screenWidth) / static_cast<double>(eng.screenHeight) > 2.0)
        sizeOfItem *= 0.95f;
    Instance = this;
    gridLayout = gameObject().GetComponent<GridLayoutGroup>();
    if (!gridLayout) {
        Log::Error("board '" + gameObject().name + "' has no grid layout; adding one");
        gridLayout = &gameObject().AddComponent<GridLayoutGroup>();
    }
    // Created before the tiles so that the empty-cell marks it will hold come earlier among the
    // siblings and lie under them.
    emptyHolder = &eng.CreateObject("emptyHolder", &transform());
    emptyHolder->transform().SetLocalScale(Vec3::One());

    if (std::optional<MatrixGeometry> grid =
            GridOf(matrixSize, {columnItem, rowItems, sizeOfItem})) {
        Vec2 cell{grid->cellSize, grid->cellSize};
        int count = grid->TileCount();
        gridLayout->cellSize = cell;
        gridLayout->constraintCount = grid->columns;
        if (!onetObj && count > 0) {
            Log::Error("board '" + gameObject().name + "' has no tile template; no tiles made");
            count = 0;
        }
        for (int n = 0; n < count; ++n) {
            GameObject& tile = eng.Instantiate(onetObj, &transform());
            tile.name = onetObj.name + " " + std::to_string(n);
            tile.transform().SetLocalScale(Vec3::One());
            FitToCell(tile, cell);
        }
    }
    Points.clear();
    listHalf.clear();
    listFull.clear();
    // Must follow the tile loop. The order is relied on later: front and back are taken as the two
    // corners of the grid, and the pop-in runs inwards from both ends.
    onetItems = gameObject().GetComponentsInChildren<OnetItem>();
    EffectContainer = &eng.CreateObject("EffectContainer");
}

void HandleGameplay::Start() {
    // Although started first, this coroutine waits a second before it looks at any tile, so the
    // deal below is done by the time it checks for links.
    StartCoroutine(disable());
    RandomItem();
    RandomPosition();
}

void HandleGameplay::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// Builds one half of the deal and doubles it, so pictures come in pairs. For 60 tiles and 10
// pictures, extra is 30 - 10 = 20, giving 30 records and then 60. In Explosion mode with 2 locked
// couples, extra is 18, doubling gives 56, and 4 locked records bring it to 60.
void HandleGameplay::RandomItem() {
    listHalf.clear();
    listFull.clear();
    std::vector<Sprite> pool = itemSprites;
    const int count = std::min(maxTypeOfItems, static_cast<int>(itemSprites.size()));
    std::vector<Sprite> chosen;
    for (int n = 0; n < count; ++n) {
        int k = Random::Range(0, static_cast<int>(pool.size()));
        chosen.push_back(pool[static_cast<size_t>(k)]);
        // Erasing the drawn picture keeps the chosen ones distinct; the extra records below do
        // repeat them.
        pool.erase(pool.begin() + k);
    }
    for (size_t k = 0; k < chosen.size(); ++k)
        listHalf.push_back({static_cast<int>(k), chosen[k], false, false});
    Log::Info(ToString(Mode));

    int extra = static_cast<int>(onetItems.size()) / 2 - static_cast<int>(listHalf.size());
    if (Mode == GameMode::Explosion) extra -= ArcadeExplosionItemsLockedCouple;
    if (extra > 0 && chosen.empty()) {
        Log::Error("board '" + gameObject().name + "' has no pictures to deal");
        extra = 0;
    }
    for (int n = 0; n < extra; ++n) {
        int k = Random::Range(0, static_cast<int>(chosen.size()));
        listHalf.push_back({k, chosen[static_cast<size_t>(k)], false, false});
    }
    listFull.insert(listFull.end(), listHalf.begin(), listHalf.end());
    listFull.insert(listFull.end(), listHalf.begin(), listHalf.end());

    if (Mode == GameMode::Explosion && ArcadeExplosionItemsLockedCouple >= 1) {
        // Each draw copies a random record, earlier locked copies included, so the picture always
        // exists elsewhere in the deal but its count can become odd.
        for (int n = 0; n < 2 * ArcadeExplosionItemsLockedCouple && !listFull.empty(); ++n) {
            Item locked =
                listFull[static_cast<size_t>(Random::Range(0, static_cast<int>(listFull.size())))];
            locked.isLocked = true;
            locked.isExplosion = false;
            listFull.push_back(locked);
        }
        Log::Info("XXXX" + std::to_string(listFull.size()));
    }
    if (Mode == GameMode::Explosion || Mode == GameMode::TimeChallenge) {
        // Draws may hit the same record twice, so ArcadeExplosionItems is an upper limit. Locked
        // records can be hit as well.
        for (int n = 0; n < ArcadeExplosionItems && !listFull.empty(); ++n)
            listFull[static_cast<size_t>(Random::Range(0, static_cast<int>(listFull.size())))]
                .isExplosion = true;
    }
}

// Moves records one by one from random places in listFull, which ends up empty; another deal
// therefore needs RandomItem first.
void HandleGameplay::RandomPosition() {
    const size_t n = listFull.size();
    std::vector<Item> mixed;
    mixed.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        int pick = Random::Range(0, static_cast<int>(listFull.size()));
        mixed.push_back(listFull[static_cast<size_t>(pick)]);
        listFull.erase(listFull.begin() + pick);
    }
    Log::Info("mixedListOnet size: " + std::to_string(mixed.size()) +
              "onetItem size: " + std::to_string(onetItems.size()));
    if (mixed.size() < onetItems.size())
        Log::Error("board '" + gameObject().name + "' dealt " + std::to_string(mixed.size()) +
                   " records to " + std::to_string(onetItems.size()) +
                   " tiles; the rest show no picture");
    for (size_t k = 0; k < onetItems.size() && k < mixed.size(); ++k) {
        const Item& r = mixed[k];
        onetItems[k]->Init(r.sprite, r.ID, r.isLocked, r.isExplosion);
    }
    // Opens the pop-in in Update, which must not begin before the tiles have their pictures.
    allowShowup = true;
}

// ---- per frame: automatic hint, then show-up ---------------------------------------------

void HandleGameplay::Update() {
    const float dt = gameObject().engine().deltaTime();
    GameManager* gm = GameManager::Instance;
    if (gm && gm->State == GameState::Playing && isAllowSearch) {
        timeSearchCounting += dt;
        if (timeSearchCounting >= timeb4Search) {
            CheckHint();
            // One automatic hint per wait: the count starts again only when RemoveOnet sets this
            // back from isAutoSearch.
            isAllowSearch = false;
        }
    }

    timeShowUp += dt;
    if (!allowShowup || timeShowUp < showUpDelay) return;
    timeShowUp = 0;
    const int size = static_cast<int>(onetItems.size());
    // Shows one tile from each end per step. With 6 tiles the steps are 0 and 5, 1 and 4, 2 and 3,
    // after which i is 3 and the pop-in is finished.
    if (i < size) onetItems[static_cast<size_t>(i)]->ShowUp();
    if (const int mirror = size - 1 - i; mirror >= 0 && mirror < size && mirror != i)
        onetItems[static_cast<size_t>(mirror)]->ShowUp();
    ++i;
    // A board without tiles also gets here on its first step, so FinishInit is still reported.
    if (i >= size / 2) {
        allowShowup = false;
        ++reports_.finishInit;
        if (MenuManager::Instance) MenuManager::Instance->FinishInit();
    }
}

void HandleGameplay::ShowupOnet() {
    for (OnetItem* tile : onetItems) {
        timeShowUp = 0;
        tile->ShowUp();
    }
}

// ---- settling ----------------------------------------------------------------------------

Routine HandleGameplay::disable() {
    // The tiles' places come from the grid layout, so centres are read only after this wait.
    co_await WaitForSeconds{1};
    if (onetItems.size() >= 2)
        distance2items = Vec2::Distance(onetItems[0]->Centre(), onetItems[1]->Centre());
    // With the layout off, the remaining tiles keep their places when one is removed or moved.
    if (gridLayout) gridLayout->SetEnabled(false);
    // The corners are recorded again when play starts; the check below needs them already.
    if (!onetItems.empty()) {
        minPoint = onetItems.front()->Centre();
        maxPoint = onetItems.back()->Centre();
    }
    SpawnEmptyObject();
    if (AnyTileLinkable(true)) co_return;
    // Reached when the deal has no link, so play does not open on a stuck board if a reshuffle can
    // help.
    Swap();
}

void HandleGameplay::SpawnEmptyObject() {
    if (!emptySprite) {
        Log::Error("board '" + gameObject().name + "' has no placeholder template");
        return;
    }
    Engine& eng = gameObject().engine();
    for (OnetItem* tile : onetItems) {
        GameObject& mark = eng.Instantiate(emptySprite, tile->transform().position(), 0,
                                           &emptyHolder->transform());
        mark.transform().SetLocalScale(Vec3::One());
        FitToCell(mark, tile->transform().size());
    }
}

// ---- walks -------------------------------------------------------------------------------

bool HandleGameplay::AnyTileLinkable(bool logNames) {
    for (size_t k = 0; k < onetItems.size(); ++k) {
        OnetItem* tile = onetItems[k];
        if (!tile->enabled()) continue;
        if (logNames) Log::Info(tile->gameObject().name);
        if (tile->CheckHint(false)) return true;
    }
    return false;
}

// Sorting brings equal IDs together: 3, 1, 3 becomes 1, 3, 3 and the neighbours match. Position is
// ignored, so true means that a twin exists, not that it can be linked now.
bool HandleGameplay::AnyPictureShared() const {
    std::vector<int> ids;
    ids.reserve(onetItems.size());
    for (const OnetItem* tile : onetItems)
        if (tile->enabled()) ids.push_back(tile->ID);
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) != ids.end();
}

std::optional<std::pair<OnetItem*, OnetItem*>> HandleGameplay::FindLinkablePair() {
    for (size_t k = 0; k < onetItems.size(); ++k) {
        OnetItem* tile = onetItems[k];
        if (tile->enabled() && tile->CheckHint(false)) return std::pair{tile, tile->lastPartner()};
    }
    return std::nullopt;
}

// Every enabled tile is asked for itself, so the same pair can appear twice, once from each end.
std::vector<std::pair<OnetItem*, OnetItem*>> HandleGameplay::LinkablePairs() {
    std::vector<std::pair<OnetItem*, OnetItem*>> out;
    for (OnetItem* tile : onetItems)
        if (tile->enabled() && tile->CheckHint(false)) out.emplace_back(tile, tile->lastPartner());
    return out;
}

// ---- removal, hints, reshuffle -----------------------------------------------------------

void HandleGameplay::RemoveOnet(OnetItem* item) {
    ++reports_.removals;
    auto it = std::find(onetItems.begin(), onetItems.end(), item);
    const bool wasOnBoard = it != onetItems.end();
    // Erasing invalidates iterators, so no loop over onetItems may lead here while it is still
    // walking.
    if (wasOnBoard) onetItems.erase(it);
    GameManager* gm = GameManager::Instance;
    // Only the removal that empties the board wins the level.
    if (wasOnBoard && onetItems.empty()) {
        ++reports_.success;
        if (gm) gm->Success();
    }
    if (Mode == GameMode::TimeChallenge && gm) gm->time = 0;
    timeSearchCounting = 0;
    isAllowSearch = isAutoSearch;
}

void HandleGameplay::CheckHint() {
    // Clears earlier hints first, so only the tile found below and its partner stand out.
    for (OnetItem* tile : onetItems)
        if (tile->enabled()) tile->ResetAnim();
    for (size_t k = 0; k < onetItems.size(); ++k) {
        OnetItem* tile = onetItems[k];
        if (!tile->enabled()) continue;
        Log::Info(tile->gameObject().name);
        if (tile->CheckHint(true)) return;
    }
    Log::Info("No Item Available, Swap for free");
    Swap();
}

void HandleGameplay::CheckAvailableItems() {
    StartCoroutine(CheckAvailableItemCo());
}

Routine HandleGameplay::CheckAvailableItemCo() {
    co_await WaitForSeconds{1};
    // The last tiles may have gone during the wait; that is a win, already handled in RemoveOnet.
    if (onetItems.empty()) co_return;
    if (AnyTileLinkable(false)) co_return;
    GameManager* gm = GameManager::Instance;
    // A tile whose picture no other tile shows (a locked tile whose twins are all gone) can
    // never leave: a reshuffle cannot help, so none is offered and the level is lost now.
    if (!AnyPictureShared()) {
        ++reports_.unwinnable;
        Log::Info("No two tiles share a picture; the board cannot be finished");
        // Two links within the second each get here; the level is lost once.
        if (gm && gm->State != GameState::GameOver) gm->NoMovesLeft();
        co_return;
    }
    // Twins exist but none can be reached, so unlike the case above a reshuffle may still help.
    ++reports_.cantLink;
    if (gm) gm->CantLink();
}

// Deals the present records again among the same tiles, with lock and bomb marks travelling along
// with their picture. It repeats until a link exists, no picture is shared, or kMaxSwapPasses is
// reached.
void HandleGameplay::Swap() {
    if (SoundManager* sound = SoundManager::instance; sound && sound->swap)
        SoundManager::PlaySfx(sound->swap);
    std::vector<Item> records;
    for (int pass = 1;; ++pass) {
        for (OnetItem* tile : onetItems) {
            if (!tile->enabled()) continue;
            if (Animator* a = tile->anim()) {
                a->SetTrigger("swap");
                // A flag left true would take the tile from "idle" into "picked" as soon as the
                // spin ends.
                a->SetBool("ispicked", false);
            }
        }
        records.clear();
        for (OnetItem* tile : onetItems)
            records.push_back({tile->ID, tile->spriteX, tile->isLocked(), tile->isExplosion()});
        for (OnetItem* tile : onetItems) {
            // There is exactly one record per tile, so the list cannot run out before the last
            // tile is served.
            int k = Random::Range(0, static_cast<int>(records.size()));
            const Item r = records[static_cast<size_t>(k)];
            tile->Init(r.sprite, r.ID, r.isLocked, r.isExplosion);
            records.erase(records.begin() + k);
        }
        if (AnyTileLinkable(true)) break;
        // No arrangement of these pictures can link: reshuffling again would never end.
        if (!AnyPictureShared()) {
            Log::Info("Swap: no two tiles on the board share a picture; nothing to link");
            break;
        }
        if (pass >= kMaxSwapPasses) {
            Log::Info("Swap: no link after " + std::to_string(kMaxSwapPasses) +
                      " reshuffles; giving up");
            break;
        }
    }
    // The picked tile may now show another picture, so the half-made pair is dropped and the next
    // pick starts afresh.
    if (OnetItem* start = startItem.Get()) start->UnPicked();
    startItem = nullptr;
}

void HandleGameplay::CheckExplosion(int id, Vec3 /*pos*/) {
    const uint64_t frame = gameObject().engine().frameCount();
    // Takes in all tiles showing this picture. The work is left to coroutines that wait for a
    // later frame, so no tile leaves onetItems during this loop.
    for (OnetItem* tile : onetItems)
        if (tile->ID == id) StartCoroutine(ExplosionCo(Ref<OnetItem>(tile), frame));
}

Routine HandleGameplay::ExplosionCo(Ref<OnetItem> item, uint64_t requestedFrame) {
    // Goes on at the frame after the request, whether the request came from inside a frame or
    // from a tap between two frames.
    if (gameObject().engine().frameCount() <= requestedFrame) co_await WaitForSeconds{0};
    // The tile may have been destroyed during the wait, hence the Ref.
    OnetItem* tile = item.Get();
    // A tile that the link itself or an earlier sweep took off is not removed a second time.
    if (!tile || tile->isRemoved()) co_return;
    tile->Correct(true);
}

// ---- events ------------------------------------------------------------------------------

void HandleGameplay::IPlay() {
    if (GameManager* gm = GameManager::Instance) gm->Timer = timer;
    // First and last tile mark the corners only while the grid is full, so this belongs before the
    // first removal.
    if (!onetItems.empty()) {
        minPoint = onetItems.front()->Centre();
        maxPoint = onetItems.back()->Centre();
    }
}

}  // namespace game
