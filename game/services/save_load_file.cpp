/*
 * Moves the key-value store between memory and one file. Saving turns the dictionary into an
 * image, encodes it with Nrbf and hands the bytes to an atomic write; loading runs the matching
 * steps backwards. Both directions apply the same size limit and report failure through the return
 * value and a log line. Loading builds a new store and leaves the process-wide one as it is.
 */
#include "game/services/save_load_file.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/files.h"
#include "game/services/nrbf.h"

namespace game {

std::string SaveLoadFile::Path() {
    // FILENAME brings its own leading slash, so plain joining gives a full path; without it the
    // name would fuse with the folder's last part.
    return engine::DataFolder::Path().string() + std::string(FILENAME);
}

bool SaveLoadFile::Save(const SteamCloudPrefs& steamCloudPrefs) {
    const std::string path = Path();
    Nrbf::WriteResult written = Nrbf::Write(steamCloudPrefs.dict.ToImage());
    if (!written.error.empty()) {
        engine::Log::Error("Cannot save " + path + ": " + written.error);
        return false;
    }
    // A file that Load would refuse is lost progress; the readable file on disk is kept instead.
    if (written.bytes.size() > kMaxFileBytes) {
        engine::Log::Error("Cannot save " + path + ": the store takes " +
                           std::to_string(written.bytes.size()) + " bytes, more than the " +
                           std::to_string(kMaxFileBytes) + " a store file may hold");
        return false;
    }
    std::string error;
    if (!engine::WriteFileAtomic(path, written.bytes, &error)) {
        engine::Log::Error("Cannot save " + path + ": " + error);
        return false;
    }
    return true;
}

std::optional<SteamCloudPrefs> SaveLoadFile::Load() {
    const std::string path = Path();
    // The error code keeps status from throwing. A failed query yields a type that is neither
    // not_found nor regular, so it ends in the second refusal below.
    std::error_code ec;
    const auto type = std::filesystem::status(path, ec).type();
    if (type == std::filesystem::file_type::not_found) {
        engine::Log::Error("File not found.");
        return std::nullopt;
    }
    if (type != std::filesystem::file_type::regular) {
        engine::Log::Error("Cannot load " + path + ": not a regular file");
        return std::nullopt;
    }
    std::string error;
    auto bytes = engine::ReadFileBytes(path, kMaxFileBytes, &error);
    if (!bytes) {
        engine::Log::Error("Cannot load the store file: " + error);
        return std::nullopt;
    }
    Nrbf::ReadResult read = Nrbf::Read(*bytes);
    if (!read.image) {
        engine::Log::Error("Cannot load " + path + ": " + read.error);
        return std::nullopt;
    }
    SteamCloudPrefs prefs;
    prefs.dict = SteamDictionary::FromImage(*read.image);
    return prefs;
}

}  // namespace game
