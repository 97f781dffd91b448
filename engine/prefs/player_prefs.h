#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace engine {

// Where the settings live. Implementations: in memory (tests) and SQLite (the game).
class PrefsStore {
public:
    virtual ~PrefsStore() = default;
    virtual std::optional<int32_t> Get(const std::string& key) = 0;
    virtual void Set(const std::string& key, int32_t value) = 0;
    virtual void Delete(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    virtual void Flush() = 0;
};

class MemoryPrefsStore : public PrefsStore {
public:
    std::optional<int32_t> Get(const std::string& key) override;
    void Set(const std::string& key, int32_t value) override;
    void Delete(const std::string& key) override;
    void DeleteAll() override;
    void Flush() override {}
    std::map<std::string, int32_t> values;
};

// The persistent key-value settings store: 32-bit integers under text keys.
class PlayerPrefs {
public:
    static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    static void SetInt(const std::string& key, int32_t value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Save();  // flush to disk at once

    // Backs the store with a SQLite file. A file that cannot be opened or read is moved aside
    // (a clear log line names the new name) and a fresh store is started. Returns false, and keeps
    // this run's settings in memory, when even a fresh file cannot be made or when the file is
    // only unavailable for now (locked by another program, I/O error): such a file is left as it
    // is. Every write is durable once it returns; Save() also folds the log into the main file.
    static bool Open(const std::filesystem::path& file);
    // Backs the store with memory only (tests, or when no file can be used).
    static MemoryPrefsStore& UseMemory();
    static void Close();  // back to an empty in-memory store
    static PrefsStore& store();
};

// The settings file in a data folder.
std::unique_ptr<PrefsStore> OpenSqlitePrefs(const std::filesystem::path& file);

}  // namespace engine
