#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// The persistent data folder: $XDG_DATA_HOME/pairlane, else ~/.local/share/pairlane, unless
// overridden (the front end's --data-dir). Created on first use.
class DataFolder {
public:
    static std::filesystem::path Path();
    static void Override(const std::filesystem::path& folder);  // empty path: back to default
};

// Replaces `path` atomically: writes a temporary file beside it, flushes it to disk, renames it
// over the old file. On failure the old file is left whole and `error` says why.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                     std::string* error = nullptr);
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text,
                     std::string* error = nullptr);

// The whole file, or nullopt when it cannot be read. `maxBytes` bounds what is accepted.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path,
                                                  size_t maxBytes = 64u << 20,
                                                  std::string* error = nullptr);

}  // namespace engine
