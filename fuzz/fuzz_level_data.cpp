// Any board given to the level data parser comes back as checked data or as a message, never as
// a crash; accepted data must keep the board limits the deal relies on.
//
// An input is one board: its first byte picks the mode object it is filed under, the rest is the
// board's JSON, set into a small file whose other boards are fixed and valid. Small inputs keep
// the fuzzer fast while every input still goes through the whole file's parser.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/scenes/level_data.h"

namespace {

void CheckAccepted(const game::LevelData& data) {
    for (const game::ModeData& m : data.modes) {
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t slot = data[0] % std::size(game::kModeObjects);
    std::string_view board(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string text = "{\"format\":1,\"modes\":{";
    for (size_t i = 0; i < std::size(game::kModeObjects); ++i) {
        const game::ModeObjectInfo& info = game::kModeObjects[i];
        if (i) text += ',';
        text += "\"" + std::string(info.objectName) + "\":{\"GameModeName\":\"" + info.objectName +
                "\",\"levels\":[";
        if (i == slot)
            text += board;
        else
            text += std::string("{\"Mode\":\"") + game::ToString(info.mode) +
                    "\",\"matrixSize\":\"Small\",\"maxTypeOfItems\":4,\"timer\":60}";
        text += "]}";
    }
    text += "}}";

    game::LevelDataResult r = game::ParseLevelData(text);
    if (!r) {
        if (r.error.empty()) std::abort();
        return 0;
    }
    CheckAccepted(*r.data);
    return 0;
}
