#include "game/board/handle_gameplay.h"

#include "game/board/onet_item.h"

namespace game {

// Contract stubs: the board work fills these in.
HandleGameplay* HandleGameplay::Instance = nullptr;

void HandleGameplay::Awake() {
    Instance = this;
}
void HandleGameplay::Start() {}
void HandleGameplay::Update() {}
void HandleGameplay::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}
void HandleGameplay::RandomItem() {}
void HandleGameplay::RandomPosition() {}
void HandleGameplay::SpawnEmptyObject() {}
void HandleGameplay::ShowupOnet() {}
void HandleGameplay::RemoveOnet(OnetItem*) {}
void HandleGameplay::CheckHint() {}
void HandleGameplay::CheckAvailableItems() {}
void HandleGameplay::Swap() {}
void HandleGameplay::CheckExplosion(int, Vec3) {}
void HandleGameplay::IPlay() {}
Routine HandleGameplay::disable() {
    co_return;
}
Routine HandleGameplay::CheckAvailableItemCo() {
    co_return;
}
Routine HandleGameplay::ExplosionCo(Ref<OnetItem>) {
    co_return;
}

}  // namespace game
