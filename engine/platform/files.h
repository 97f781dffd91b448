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
// over the old file. On failure the old file is left whole and `error` says why. The new file
// keeps the old one's permissions (and owner, where allowed); a symbolic link is followed and its
// target replaced, so the link stays; a folder, pipe or device in the file's place is refused.
// Temporaries "FILE.tmp-PID" that a process killed while writing left behind are removed on the
// next write.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                     std::string* error = nullptr);
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text,
                     std::string* error = nullptr);

// The whole file, or nullopt when it cannot be read. `maxBytes` bounds what is accepted. The file
// is opened without waiting: a pipe, device or folder in its place is refused at once, by name.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path,
                                                  size_t maxBytes = 64u << 20,
                                                  std::string* error = nullptr);

// An exclusive advisory lock on a file (made if absent), held while the object lives. The system
// drops it when the process ends in any way, so a crash never leaves a folder locked.
class FileLock {
public:
    // The lock, or nullopt with `error` saying why: held by another process (`heldByOther` set,
    // the holder's process id in `holder` when it wrote one) or the file cannot be made.
    static std::optional<FileLock> TryTake(const std::filesystem::path& file, std::string* error,
                                           bool* heldByOther = nullptr, long* holder = nullptr);
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace engine
