#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "game/board/matrix_size.h"
#include "game/common/types.h"

namespace game {

class OnetItem;

enum class ArcadeGravityDirection { Up = 0, Down = 1, Right = 2, Left = 3, None = 4 };

// The board controller of a level: grid, deck, deal, show-up, geometry, removal, hints,
// reshuffle and the arcade sweep.
//
// The board object is a UI element under a canvas, carrying a GridLayoutGroup; the tiles are
// copies of `onetObj` made as its children when it is first switched on. Every field below must
// be set before then (inside Engine::Build, or while the object is inactive).
class HandleGameplay : public Behaviour, public IListener {
public:
    struct Item {
        int ID = 0;
        Sprite sprite;
        bool isLocked = false;
        bool isExplosion = false;
    };

    static HandleGameplay* Instance;

    GameMode Mode = GameMode::ClassicEasy;
    ArcadeGravityDirection _ArcadeGravityDirection = ArcadeGravityDirection::Up;
    int ArcadeExplosionItems = 2;
    int ArcadeExplosionItemsLockedCouple = 1;
    MatrixSize matrixSize = MatrixSize::Custom;
    int maxTypeOfItems = 30;
    Template onetObj;  // the tile
    float timer = 300;
    float sizeOfItem = 35;
    bool isAutoSearch = true;
    float timeb4Search = 10;
    int rowItems = 7;
    int columnItem = 12;
    Vec2 minPoint{0, 0};
    Vec2 maxPoint{0, 0};
    GridLayoutGroup* gridLayout = nullptr;
    Template emptySprite;  // the placeholder
    std::vector<Sprite> itemSprites;
    std::vector<OnetItem*> onetItems;
    float showUpDelay = 0.1f;
    std::vector<Vec2> Points;
    Template LineEffect;
    Ref<OnetItem> hint1, hint2;

    Ref<OnetItem> startItem;  // none while no tile is picked
    int numberLine = 0;
    GameObject* EffectContainer = nullptr;
    float distance2items = 0;  // grid pitch, world units

    void RandomItem();
    void RandomPosition();
    void SpawnEmptyObject();
    void ShowupOnet();
    void RemoveOnet(OnetItem* item);
    void CheckHint();
    void CheckAvailableItems();
    void Swap();
    void CheckExplosion(int id, Vec3 pos);

    // A pair that can be linked now, found with the hint search in the same walk order as
    // CheckHint() (so it names the pair a hint would mark), but marking nothing and logging
    // nothing: no hint look, hint1/hint2 untouched. First = the tile the walk reached, second =
    // the partner its search met. None when no pair can be linked. For tests; tapping first
    // then second links them.
    std::optional<std::pair<OnetItem*, OnetItem*>> FindLinkablePair();
    // Every such pair the walk meets, one per tile (the first partner its search finds), in walk
    // order; as quiet as FindLinkablePair(). For players outside the game that choose among them.
    std::vector<std::pair<OnetItem*, OnetItem*>> LinkablePairs();

    // Most reshuffle passes one Swap() makes before it gives up on a board whose tiles share
    // pictures but never link.
    static constexpr int kMaxSwapPasses = 1000;

    // What this board has reported to the panels and the game controller so far (the calls it
    // made, whether or not anyone was there to hear them).
    struct Reports {
        int finishInit = 0;  // MenuManager::FinishInit()
        int success = 0;     // GameManager::Success()
        int cantLink = 0;    // GameManager::CantLink()
        int unwinnable = 0;  // GameManager::NoMovesLeft(): no two tiles left share a picture
        int removals = 0;    // tiles taken off (RemoveOnet calls)
    };
    const Reports& reports() const { return reports_; }
    bool isShowingUp() const { return allowShowup; }
    int showUpStep() const { return i; }
    size_t undealtRecords() const { return listFull.size(); }
    GameObject* placeholderHolder() const { return emptyHolder; }

    void IPlay() override;
    void ISuccess() override {}
    void IPause() override {}
    void IUnPause() override {}
    void IGameOver() override {}

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Routine disable();
    Routine CheckAvailableItemCo();
    Routine ExplosionCo(Ref<OnetItem> item, uint64_t requestedFrame);
    bool AnyTileLinkable(bool logNames);
    bool AnyPictureShared() const;

    bool isAllowSearch = false;
    float timeSearchCounting = 0;
    GameObject* emptyHolder = nullptr;
    std::vector<Item> listHalf;
    std::vector<Item> listFull;
    float timeShowUp = 0;
    int i = 0;
    bool allowShowup = false;
    Reports reports_;
};

}  // namespace game
