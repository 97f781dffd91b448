// The save-file reader on arbitrary bytes. Besides not crashing: whatever it accepts must write
// back and read again to the same entries, and whatever it refuses must say why.

#include <cstddef>
#include <cstdint>
#include <span>

#include "game/services/nrbf.h"
#include "game/services/steam_cloud_prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    game::Nrbf::ReadResult read = game::Nrbf::Read(std::span(data, size));
    if (!read.image) {
        if (read.error.empty()) __builtin_trap();
        return 0;
    }
    game::SteamDictImage image = game::SteamDictionary::FromImage(*read.image).ToImage();
    if (!(image.entries == read.image->entries)) __builtin_trap();
    game::Nrbf::WriteResult written = game::Nrbf::Write(image);
    if (!written.error.empty()) __builtin_trap();
    game::Nrbf::ReadResult again = game::Nrbf::Read(written.bytes);
    if (!again.image || !(again.image->entries == image.entries)) __builtin_trap();
    return 0;
}
