// Any bytes given to the level data parser come back as checked data or as a message, never as
// a crash; accepted data must keep the board limits the deal relies on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/scenes/level_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    game::LevelDataResult r = game::ParseLevelData(text);
    if (!r) {
        if (r.error.empty()) std::abort();
        return 0;
    }
    for (const game::ModeData& m : r.data->modes) {
        if (m.Levels.empty() || m.GameModeName.empty()) std::abort();
        for (const game::BoardData& b : m.Levels) {
            int tiles = b.TileCount();
            int pairs =
                tiles / 2 -
                (b.Mode == game::GameMode::Explosion ? b.ArcadeExplosionItemsLockedCouple : 0);
            if (tiles < 2 || tiles % 2 != 0 || b.maxTypeOfItems < 1) std::abort();
            if (std::min(b.maxTypeOfItems, game::BoardLimits::kPictures) > pairs) std::abort();
            if (!(b.timer > 0) || b.timeb4Search < 0) std::abort();
        }
    }
    return 0;
}
