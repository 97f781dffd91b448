#include "engine/core/object.h"

namespace engine {

Handle ObjectRegistry::Allocate() {
    ++live_;
    if (!freeSlots_.empty()) {
        uint32_t slot = freeSlots_.back();
        freeSlots_.pop_back();
        return {slot, generations_[slot]};
    }
    generations_.push_back(1);
    return {static_cast<uint32_t>(generations_.size() - 1), 1};
}

void ObjectRegistry::Release(Handle h) {
    if (!Alive(h)) return;
    ++generations_[h.slot];
    freeSlots_.push_back(h.slot);
    --live_;
}

}  // namespace engine
