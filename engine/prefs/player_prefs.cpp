#include "engine/prefs/player_prefs.h"

#include "engine/core/log.h"

namespace engine {
namespace {
std::unique_ptr<PrefsStore>& Current() {
    static std::unique_ptr<PrefsStore> store = std::make_unique<MemoryPrefsStore>();
    return store;
}
}  // namespace

std::optional<int32_t> MemoryPrefsStore::Get(const std::string& key) {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}
void MemoryPrefsStore::Set(const std::string& key, int32_t value) {
    values[key] = value;
}
void MemoryPrefsStore::Delete(const std::string& key) {
    values.erase(key);
}
void MemoryPrefsStore::DeleteAll() {
    values.clear();
}

int32_t PlayerPrefs::GetInt(const std::string& key, int32_t defaultValue) {
    return Current()->Get(key).value_or(defaultValue);
}
void PlayerPrefs::SetInt(const std::string& key, int32_t value) {
    Current()->Set(key, value);
}
bool PlayerPrefs::HasKey(const std::string& key) {
    return Current()->Get(key).has_value();
}
void PlayerPrefs::DeleteKey(const std::string& key) {
    Current()->Delete(key);
}
void PlayerPrefs::DeleteAll() {
    Current()->DeleteAll();
}
void PlayerPrefs::Save() {
    Current()->Flush();
}

bool PlayerPrefs::SaveBeforeExit(std::chrono::milliseconds limit) {
    return Current()->SaveBeforeExit(limit);
}

bool PlayerPrefs::Open(const std::filesystem::path& file) {
    auto store = OpenSqlitePrefs(file);  // a failure has said why in the log
    if (!store) {
        UseMemory();
        return false;
    }
    Current() = std::move(store);
    return true;
}

MemoryPrefsStore& PlayerPrefs::UseMemory() {
    auto mem = std::make_unique<MemoryPrefsStore>();
    MemoryPrefsStore& ref = *mem;
    Current() = std::move(mem);
    return ref;
}

void PlayerPrefs::Close() {
    UseMemory();
}

PrefsStore& PlayerPrefs::store() {
    return *Current();
}

}  // namespace engine
