#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "game/services/steam_cloud_prefs.h"

namespace game {

// Writes and reads the key-value store's file in the persistent data folder.
class SaveLoadFile {
public:
    static constexpr std::string_view FILENAME = "/SteamCloud_Vextorin.sav";
    // A store of this size holds hundreds of thousands of entries; larger files are refused
    // unread, which bounds what a hostile file can make the reader allocate.
    static constexpr size_t kMaxFileBytes = 16u << 20;

    // The data folder followed directly by FILENAME.
    static std::string Path();

    // Replaces the file atomically; on failure the old file stays whole and an error is logged.
    // A store that would make a file over kMaxFileBytes is not written, so every file written
    // reads back.
    static bool Save(const SteamCloudPrefs& steamCloudPrefs);
    // None, with a log line, when the file is missing, unreadable or not a store.
    static std::optional<SteamCloudPrefs> Load();
};

}  // namespace game
