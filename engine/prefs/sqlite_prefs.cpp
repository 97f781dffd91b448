#include "engine/prefs/player_prefs.h"

namespace engine {

// Placeholder until the SQLite store lands: keeps the settings in memory.
std::unique_ptr<PrefsStore> OpenSqlitePrefs(const std::filesystem::path&) {
    return std::make_unique<MemoryPrefsStore>();
}

}  // namespace engine
