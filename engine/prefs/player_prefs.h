#pragma once

#include <chrono>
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
    // The last save of a run: may wait up to `limit` for a file another program holds, then
    // says in the log what could not be stored. False when something was not.
    virtual bool SaveBeforeExit(std::chrono::milliseconds limit) {
        Flush();
        return true;
    }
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

class Engine;

// One engine's persistent key-value settings store: 32-bit integers under text keys. In memory
// until a file is opened.
class Preferences {
public:
    static Preferences& Of(Engine& engine);

    int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    void SetInt(const std::string& key, int32_t value);
    bool HasKey(const std::string& key);
    void DeleteKey(const std::string& key);
    void DeleteAll();
    void Save();  // flush to disk at once
    // At exit: waits at most `limit` for a busy file, then logs what could not be stored.
    bool SaveBeforeExit(std::chrono::milliseconds limit);

    // Backs the store with a SQLite file. Only a file that was read and found damaged is moved
    // aside (a clear log line names the new name) and a fresh store started. A file that cannot
    // be used for now (no permission, read-only, locked, no room, I/O error) or that a newer
    // version of the game wrote is left exactly as it is: Open() returns false and this run
    // keeps its settings in memory, after one log line that says why. A write is durable once it
    // returns, unless another program holds the file: then it is kept in memory and retried at
    // the next save, without waiting. Save() also folds the log into the main file.
    bool Open(const std::filesystem::path& file);
    // Backs the store with memory only (tests, or when no file can be used).
    MemoryPrefsStore& UseMemory();
    void Close();  // back to an empty in-memory store
    PrefsStore& store() { return *store_; }

private:
    std::unique_ptr<PrefsStore> store_ = std::make_unique<MemoryPrefsStore>();
};

// Static view of the current engine's settings store, as the scene framework spells it.
class PlayerPrefs {
public:
    static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    static void SetInt(const std::string& key, int32_t value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Save();
    static bool SaveBeforeExit(std::chrono::milliseconds limit);
    static bool Open(const std::filesystem::path& file);
    static MemoryPrefsStore& UseMemory();
    static void Close();
    static PrefsStore& store();
};

// The settings file in a data folder.
std::unique_ptr<PrefsStore> OpenSqlitePrefs(const std::filesystem::path& file);

}  // namespace engine
