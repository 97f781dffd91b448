#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// The persistent data folder: $XDG_DATA_HOME/NAME, else ~/.local/share/NAME, unless overridden
// (the front end's --data-dir). NAME is the application's (the executable's file name until the
// application sets it). Created on first use.
class DataFolder {
public:
    static std::filesystem::path Path();
    static void Override(const std::filesystem::path& folder);  // empty path: back to default
    static void SetApplicationName(const std::string& name);
};

// The running program's own file (symbolic links resolved); empty when the system cannot say.
std::filesystem::path ExecutablePath();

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
