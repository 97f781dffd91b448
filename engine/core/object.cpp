/*
 * Hands out slot-and-generation handles, reusing the most recently released slot before growing
 * the table.
 */
#include "engine/core/object.h"

namespace engine {

Handle ObjectRegistry::Allocate() {
    detail::RegistryTable& t = *table_;
    ++t.live;
    if (!t.freeSlots.empty()) {
        uint32_t slot = t.freeSlots.back();
        t.freeSlots.pop_back();
        return {slot, t.generations[slot]};
    }
    t.generations.push_back(1);
    return {static_cast<uint32_t>(t.generations.size() - 1), 1};
}

void ObjectRegistry::Release(Handle h) {
    detail::RegistryTable& t = *table_;
    if (!t.Alive(h)) return;
    // A handle {3, 1} reads as dead from here on; slot 3 is next given out as {3, 2}.
    ++t.generations[h.slot];
    t.freeSlots.push_back(h.slot);
    --t.live;
}

}  // namespace engine
