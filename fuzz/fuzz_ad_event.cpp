// The advert event text the platform side sends ("type#state", anything after a second '#'
// ignored): arbitrary bytes never crash the parser, and what it accepts is exactly the two
// numbers written that way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/services/orvane_sdk_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto event = game::OrvaneSdkManager::ParseAdEvent(text);
    if (!event) return 0;
    std::string again = std::to_string(event->first) + "#" + std::to_string(event->second);
    auto reread = game::OrvaneSdkManager::ParseAdEvent(again);
    if (!reread || *reread != *event) __builtin_trap();
    return 0;
}
