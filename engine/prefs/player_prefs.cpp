/*
 * Forwards integer settings calls to whichever store is in place: memory or a SQLite file.
 * Preferences owns that store through one pointer, which starts as an empty memory store and is
 * replaced only by another non-null store, so its methods use it without a check. The static
 * PlayerPrefs calls find the current engine's Preferences on each call and pass their arguments on
 * unchanged.
 */
#include "engine/prefs/player_prefs.h"

#include "engine/core/engine.h"

namespace engine {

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

Preferences& Preferences::Of(Engine& engine) {
    return engine.Service<Preferences>();
}

int32_t Preferences::GetInt(const std::string& key, int32_t defaultValue) {
    // The default is returned but not stored: with no entry, GetInt(key, 5) gives 5 and
    // HasKey(key) stays false. A stored 0 counts as present.
    return store_->Get(key).value_or(defaultValue);
}
void Preferences::SetInt(const std::string& key, int32_t value) {
    store_->Set(key, value);
}
bool Preferences::HasKey(const std::string& key) {
    return store_->Get(key).has_value();
}
void Preferences::DeleteKey(const std::string& key) {
    store_->Delete(key);
}
void Preferences::DeleteAll() {
    store_->DeleteAll();
}
void Preferences::Save() {
    store_->Flush();
}

bool Preferences::SaveBeforeExit(std::chrono::milliseconds limit) {
    return store_->SaveBeforeExit(limit);
}

bool Preferences::Open(const std::filesystem::path& file) {
    auto store = OpenSqlitePrefs(file);  // a failure has said why in the log
    if (!store) {
        // A failed open also drops the previous store, so its values are not carried into the new
        // memory store.
        UseMemory();
        return false;
    }
    store_ = std::move(store);
    return true;
}

MemoryPrefsStore& Preferences::UseMemory() {
    auto mem = std::make_unique<MemoryPrefsStore>();
    MemoryPrefsStore& ref = *mem;
    store_ = std::move(mem);
    // Moving the pointer leaves the object where it is, so the reference holds until the next
    // Open(), UseMemory() or Close().
    return ref;
}

void Preferences::Close() {
    UseMemory();
}

namespace {
Preferences& Current() {
    return Preferences::Of(Engine::Current());
}
}  // namespace

int32_t PlayerPrefs::GetInt(const std::string& key, int32_t defaultValue) {
    return Current().GetInt(key, defaultValue);
}
void PlayerPrefs::SetInt(const std::string& key, int32_t value) {
    Current().SetInt(key, value);
}
bool PlayerPrefs::HasKey(const std::string& key) {
    return Current().HasKey(key);
}
void PlayerPrefs::DeleteKey(const std::string& key) {
    Current().DeleteKey(key);
}
void PlayerPrefs::DeleteAll() {
    Current().DeleteAll();
}
void PlayerPrefs::Save() {
    Current().Save();
}
bool PlayerPrefs::SaveBeforeExit(std::chrono::milliseconds limit) {
    return Current().SaveBeforeExit(limit);
}
bool PlayerPrefs::Open(const std::filesystem::path& file) {
    return Current().Open(file);
}
MemoryPrefsStore& PlayerPrefs::UseMemory() {
    return Current().UseMemory();
}
void PlayerPrefs::Close() {
    Current().Close();
}
PrefsStore& PlayerPrefs::store() {
    return Current().store();
}

}  // namespace engine
