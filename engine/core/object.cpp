#include "engine/core/object.h"

#include <mutex>

namespace engine {
namespace {

struct Registry {
    std::vector<uint32_t> generations{0};  // slot 0 is a sentinel
    std::vector<uint32_t> freeSlots;
    size_t live = 0;
};

Registry& Reg() {
    static Registry r;
    return r;
}

}  // namespace

Handle ObjectRegistry::Allocate() {
    auto& r = Reg();
    ++r.live;
    if (!r.freeSlots.empty()) {
        uint32_t slot = r.freeSlots.back();
        r.freeSlots.pop_back();
        return {slot, r.generations[slot]};
    }
    r.generations.push_back(1);
    return {static_cast<uint32_t>(r.generations.size() - 1), 1};
}

void ObjectRegistry::Release(Handle h) {
    auto& r = Reg();
    if (!Alive(h)) return;
    ++r.generations[h.slot];
    r.freeSlots.push_back(h.slot);
    --r.live;
}

bool ObjectRegistry::Alive(Handle h) {
    auto& r = Reg();
    return h.slot != 0 && h.slot < r.generations.size() && r.generations[h.slot] == h.generation;
}

size_t ObjectRegistry::LiveCount() {
    return Reg().live;
}

}  // namespace engine
