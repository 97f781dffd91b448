#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <chrono>
#include <limits>
#include <set>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"

namespace engine {
namespace {

// Marks a settings file as ours, so a database of another program is never mistaken for one.
constexpr int kApplicationId = 0x504c4e53;  // "PLNS"
constexpr int kSchemaVersion = 1;

// The file is kept in write-ahead-log mode with synchronous=FULL: each committed write costs one
// fsync of the log (writes are rare: end of a level, consent, coins), and a committed write
// survives a crash of the game and a power loss alike. Flush() also checkpoints the log into the
// main file, so settings at rest are one self-contained file.
constexpr const char* kSetup =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=FULL;";

// Only a file that was read and found damaged is moved aside. Everything else is the file of
// someone who may still want it: left exactly as it is while this run keeps its settings in
// memory.
enum class OpenFailure {
    None,
    Damaged,      // not a database, malformed, failed its integrity check, another layout
    Unavailable,  // no permission, read-only, locked, out of memory or disk, I/O error
    Newer,        // written by a later version of the game, which this one must not touch
};

struct OpenResult {
    sqlite3* db = nullptr;
    std::unordered_map<std::string, int32_t> values;
    OpenFailure failure = OpenFailure::None;
    std::string reason;
};

OpenFailure Classify(int code) {
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
            return OpenFailure::Damaged;
        default:  // CANTOPEN, PERM, READONLY, AUTH, BUSY, LOCKED, NOMEM, IOERR, FULL, ...
            return OpenFailure::Unavailable;
    }
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        code_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return code_ == SQLITE_OK && stmt_; }
    int code() const { return code_; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int code_ = SQLITE_OK;
};

std::string ErrorText(sqlite3* db, int code) {
    const char* msg = db ? sqlite3_errmsg(db) : nullptr;
    return msg && *msg ? msg : sqlite3_errstr(code);
}

// Runs statements that return nothing the caller needs.
int Exec(sqlite3* db, const char* sql, std::string* reason) {
    char* err = nullptr;
    int code = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (code != SQLITE_OK && reason) *reason = err ? err : sqlite3_errstr(code);
    sqlite3_free(err);
    return code;
}

// The single integer a pragma answers, or nullopt with `code` set.
std::optional<int64_t> PragmaInt(sqlite3* db, const char* sql, int& code) {
    Statement st(db, sql);
    code = st.code();
    if (!st.ok()) return std::nullopt;
    code = sqlite3_step(st.get());
    if (code != SQLITE_ROW) return std::nullopt;
    code = SQLITE_OK;
    return sqlite3_column_int64(st.get(), 0);
}

// Reads the file through to its end and checks that it holds our table and nothing else.
OpenFailure Validate(sqlite3* db, const std::filesystem::path& file, bool& fresh,
                     std::string& reason) {
    {
        Statement check(db, "PRAGMA quick_check");
        if (!check.ok()) {
            reason = ErrorText(db, check.code());
            return Classify(check.code());
        }
        int code = sqlite3_step(check.get());
        if (code != SQLITE_ROW) {
            reason = ErrorText(db, code);
            return Classify(code);
        }
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (!text || std::string_view(text) != "ok") {
            reason = std::string("integrity check: ") + (text ? text : "no answer");
            return OpenFailure::Damaged;
        }
    }
    int code = SQLITE_OK;
    {
        // SQLite reads a page cut short as zeros, which the check above can take for free space.
        // Pages are always written whole; only a log beside the file may hold pages beyond it.
        std::error_code ec;
        auto size = static_cast<int64_t>(std::filesystem::file_size(file, ec));
        auto pageSize = PragmaInt(db, "PRAGMA page_size", code);
        auto pageCount = pageSize ? PragmaInt(db, "PRAGMA page_count", code) : std::nullopt;
        if (!pageCount) {
            reason = ErrorText(db, code);
            return Classify(code);
        }
        std::filesystem::path log = file;
        log += "-wal";
        bool logged = std::filesystem::exists(log, ec);
        if (size > 0 && *pageSize > 0 &&
            (size % *pageSize != 0 || (!logged && size < *pageSize * *pageCount))) {
            reason = "the file is cut short";
            return OpenFailure::Damaged;
        }
    }
    auto appId = PragmaInt(db, "PRAGMA application_id", code);
    auto version = appId ? PragmaInt(db, "PRAGMA user_version", code) : std::nullopt;
    auto tables =
        version ? PragmaInt(db, "SELECT count(*) FROM sqlite_schema", code) : std::nullopt;
    if (!tables) {
        reason = ErrorText(db, code);
        return Classify(code);
    }
    if (*appId == 0 && *version == 0 && *tables == 0) {
        fresh = true;
        return OpenFailure::None;
    }
    if (*appId != kApplicationId) {
        reason = "not a settings file of this game";
        return OpenFailure::Damaged;
    }
    if (*version > kSchemaVersion) {
        reason = "settings format " + std::to_string(*version) + "; this version knows " +
                 std::to_string(kSchemaVersion);
        return OpenFailure::Newer;
    }
    if (*version != kSchemaVersion) {
        reason = "settings format " + std::to_string(*version) + " is not known";
        return OpenFailure::Damaged;
    }
    Statement cols(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid");
    if (!cols.ok()) {
        reason = ErrorText(db, cols.code());
        return Classify(cols.code());
    }
    std::vector<std::string> names;
    while ((code = sqlite3_step(cols.get())) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(cols.get(), 0)));
    if (code != SQLITE_DONE) {
        reason = ErrorText(db, code);
        return Classify(code);
    }
    if (names != std::vector<std::string>{"key", "value"}) {
        reason = "the settings table has another layout";
        return OpenFailure::Damaged;
    }
    return OpenFailure::None;
}

OpenResult TryOpen(const std::filesystem::path& file) {
    OpenResult r;
    if (struct stat st{}; ::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        r.failure = OpenFailure::Unavailable;
        r.reason = S_ISDIR(st.st_mode) ? "a folder is in its place" : "it is not a regular file";
        return r;
    }
    int code =
        sqlite3_open_v2(file.c_str(), &r.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int c, std::string reason) {
        r.failure = Classify(c);
        r.reason = std::move(reason);
        // A file refused is left as it was found: its log is not merged into it on the way out.
        if (r.db) sqlite3_db_config(r.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close_v2(r.db);
        r.db = nullptr;
        return std::move(r);
    };
    if (code != SQLITE_OK) {
        std::string reason = ErrorText(r.db, code);
        // SQLite's text does not say why; the system does.
        if (::access(file.c_str(), R_OK | W_OK) != 0)
            reason += std::string(": ") + std::strerror(errno);
        return fail(code, reason);
    }
    sqlite3_extended_result_codes(r.db, 1);
    // Opening is not in a frame: a program that holds the file briefly is waited for, but only
    // briefly, so that a stop signal still ends a start-up within a second.
    sqlite3_busy_timeout(r.db, 250);
    if (sqlite3_db_readonly(r.db, "main") == 1) {
        // SQLite falls back to reading when it may not write; a store that cannot keep progress
        // is not one to play on.
        return fail(SQLITE_READONLY, "the file or its folder is read-only for this user");
    }

    bool fresh = false;
    std::string reason;
    // The checks read one state of the file, under one shared lock rather than one per query.
    Exec(r.db, "BEGIN", nullptr);
    OpenFailure checked = Validate(r.db, file, fresh, reason);
    if (!sqlite3_get_autocommit(r.db)) Exec(r.db, "COMMIT", nullptr);
    if (checked != OpenFailure::None) {
        OpenResult out = fail(SQLITE_OK, reason);
        out.failure = checked;
        return out;
    }
    if ((code = Exec(r.db, kSetup, &reason)) != SQLITE_OK) return fail(code, reason);
    {
        // journal_mode answers with the mode it ended up in rather than failing.
        Statement mode(r.db, "PRAGMA journal_mode");
        if (mode.ok() && sqlite3_step(mode.get()) == SQLITE_ROW) {
            auto* m = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
            if (!m || std::string_view(m) != "wal")
                Log::Error("settings: " + file.string() + " is not in write-ahead-log mode (" +
                           (m ? m : "?") + "); writes stay durable, only slower");
        }
    }
    if (fresh) {
        std::string create =
            "BEGIN IMMEDIATE;"
            "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL,"
            " value INTEGER NOT NULL) STRICT, WITHOUT ROWID;"
            "PRAGMA application_id=" +
            std::to_string(kApplicationId) +
            ";"
            "PRAGMA user_version=" +
            std::to_string(kSchemaVersion) +
            ";"
            "COMMIT;";
        if ((code = Exec(r.db, create.c_str(), &reason)) != SQLITE_OK) {
            Exec(r.db, "ROLLBACK", nullptr);
            return fail(code, reason);
        }
    }
    Statement all(r.db, "SELECT key, value FROM prefs");
    if (!all.ok()) return fail(all.code(), ErrorText(r.db, all.code()));
    while ((code = sqlite3_step(all.get())) == SQLITE_ROW) {
        const void* k = sqlite3_column_blob(all.get(), 0);
        int klen = sqlite3_column_bytes(all.get(), 0);
        std::string key(k ? static_cast<const char*>(k) : "", static_cast<size_t>(klen));
        int64_t v = sqlite3_column_int64(all.get(), 1);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
            // Left in the file; the next write of the key replaces it.
            Log::Error("settings: the value of '" + key + "' in " + file.string() +
                       " is out of range and is ignored");
            continue;
        }
        r.values[key] = static_cast<int32_t>(v);
    }
    if (code != SQLITE_DONE) return fail(code, ErrorText(r.db, code));
    return r;
}

// First free "<file>.corrupt-<n>".
std::filesystem::path AsideName(const std::filesystem::path& file) {
    for (int n = 1;; ++n) {
        std::filesystem::path p = file;
        p += ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return p;
    }
}

// Moves the file and its log companions aside. A stale log must never be replayed into the
// fresh file that takes the old one's place.
bool MoveAside(const std::filesystem::path& file, const std::filesystem::path& aside,
               std::string& error) {
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-journal"}) {
        std::filesystem::path from = file, to = aside;
        from += suffix;
        to += suffix;
        if (std::filesystem::exists(std::filesystem::symlink_status(from, ec)))
            std::filesystem::rename(from, to, ec);
    }
    std::filesystem::path shm = file;
    shm += "-shm";
    std::filesystem::remove(shm, ec);
    return true;
}

// Every change goes to the cache at once and to the file in the same call when the file is
// free. Writes never wait for a lock another program holds: a frame must not stall on it. A
// failed write leaves the changes in the cache; the whole table is written again at the next
// save, and SaveBeforeExit() waits a bounded time for a last chance.
class SqlitePrefsStore : public PrefsStore {
public:
    SqlitePrefsStore(std::filesystem::path file, OpenResult r)
        : file_(std::move(file)), db_(r.db), cache_(std::move(r.values)) {
        sqlite3_busy_timeout(db_, 0);
    }
    // Closing the last connection checkpoints the log by itself. No logging here: the store may
    // go at program exit, after the log; what could not be saved is said by SaveBeforeExit().
    ~SqlitePrefsStore() override {
        quiet_ = true;
        if (needsRewrite_) Rewrite();
        sqlite3_close_v2(db_);
    }
    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

    std::optional<int32_t> Get(const std::string& key) override {
        auto it = cache_.find(key);
        if (it == cache_.end()) return std::nullopt;
        return it->second;
    }

    void Set(const std::string& key, int32_t value) override {
        cache_[key] = value;
        Changed(key);
        Write(
            "INSERT INTO prefs(key, value) VALUES(?1, ?2)"
            " ON CONFLICT(key) DO UPDATE SET value = excluded.value",
            &key, value);
    }

    void Delete(const std::string& key) override {
        cache_.erase(key);
        Changed(key);
        Write("DELETE FROM prefs WHERE key = ?1", &key, 0);
    }

    void DeleteAll() override {
        cache_.clear();
        Changed("every key (deleted)");
        Write("DELETE FROM prefs", nullptr, 0);
    }

    void Flush() override {
        if (needsRewrite_ && !Rewrite()) return;
        int logFrames = 0, copied = 0;
        int code = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames,
                                             &copied);
        // A checkpoint that another reader holds back is harmless: the log itself is durable.
        if (code != SQLITE_OK && (code & 0xff) != SQLITE_BUSY)
            Log::Error("settings: cannot flush " + file_.string() + ": " + ErrorText(db_, code));
    }

    bool SaveBeforeExit(std::chrono::milliseconds limit) override {
        if (needsRewrite_) {
            sqlite3_busy_timeout(db_, static_cast<int>(limit.count()));
            Rewrite();
            sqlite3_busy_timeout(db_, 0);
        }
        if (needsRewrite_) {
            std::string keys;
            for (const std::string& k : unsaved_)
                keys += (keys.empty() ? "" : ", ") + k;
            if (moreUnsaved_) keys += " and more";
            Log::Error("settings: could not save to " + file_.string() + " before exit (" +
                       lastReason_ + ", " + std::to_string(failures_) +
                       " failed attempts); not stored: " + keys);
            return false;
        }
        Flush();
        return true;
    }

private:
    void Changed(const std::string& key) {
        if (unsaved_.size() < kUnsavedShown)
            unsaved_.insert(key);
        else
            moreUnsaved_ = true;
    }

    void Write(const char* sql, const std::string* key, int32_t value) {
        if (needsRewrite_) {
            Rewrite();
            return;
        }
        Statement st(db_, sql);
        int code = st.code();
        if (st.ok()) {
            if (key)
                sqlite3_bind_text(st.get(), 1, key->data(), static_cast<int>(key->size()),
                                  SQLITE_TRANSIENT);
            if (sqlite3_bind_parameter_count(st.get()) >= 2) sqlite3_bind_int(st.get(), 2, value);
            code = sqlite3_step(st.get());
            if (code == SQLITE_DONE) return Written();
        }
        // The file no longer matches the cache; the whole table is written again next time.
        needsRewrite_ = true;
        Failed(ErrorText(db_, code));
    }

    bool Rewrite() {
        std::string reason;
        int code = Exec(db_, "BEGIN IMMEDIATE; DELETE FROM prefs;", &reason);
        if (code == SQLITE_OK) {
            Statement ins(db_, "INSERT INTO prefs(key, value) VALUES(?1, ?2)");
            code = ins.code();
            if (!ins.ok()) reason = ErrorText(db_, code);
            for (auto it = cache_.begin(); ins.ok() && it != cache_.end(); ++it) {
                sqlite3_bind_text(ins.get(), 1, it->first.data(),
                                  static_cast<int>(it->first.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int(ins.get(), 2, it->second);
                code = sqlite3_step(ins.get());
                if (code != SQLITE_DONE) {
                    reason = ErrorText(db_, code);  // before the rollback replaces it
                    break;
                }
                sqlite3_reset(ins.get());
                code = SQLITE_OK;
            }
        }
        if (code == SQLITE_OK) code = Exec(db_, "COMMIT", &reason);
        if (code == SQLITE_OK) {
            needsRewrite_ = false;
            Written();
            return true;
        }
        if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK", nullptr);
        Failed(reason);
        return false;
    }

    // A run of failures is said once when it starts and once when it ends.
    void Failed(const std::string& reason) {
        lastReason_ = reason;
        if (failures_++ == 0 && !quiet_)
            Log::Error("settings: cannot write " + file_.string() + ": " + reason +
                       "; the changes are kept in memory and saved at the next chance");
    }

    void Written() {
        if (failures_ > 0 && !quiet_)
            Log::Info("settings: " + file_.string() + " written again after " +
                      std::to_string(failures_) + " failed attempts; nothing was lost");
        failures_ = 0;
        unsaved_.clear();
        moreUnsaved_ = false;
    }

    std::filesystem::path file_;
    sqlite3* db_;
    std::unordered_map<std::string, int32_t> cache_;
    bool needsRewrite_ = false;
    int failures_ = 0;
    std::string lastReason_;
    static constexpr size_t kUnsavedShown = 50;
    std::set<std::string> unsaved_;  // keys changed since the file last matched the cache
    bool moreUnsaved_ = false;
    bool quiet_ = false;  // at destruction the log may be gone
};

}  // namespace

std::unique_ptr<PrefsStore> OpenSqlitePrefs(const std::filesystem::path& file) {
    const std::string inMemory = "; progress is kept in memory for this run";
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    OpenResult r = TryOpen(file);
    if (r.failure == OpenFailure::Unavailable) {
        Log::Error("settings: cannot use " + file.string() + " now (" + r.reason +
                   "); it is left as it is" + inMemory);
        return nullptr;
    }
    if (r.failure == OpenFailure::Newer) {
        Log::Error("settings: " + file.string() + " was written by a newer version of the game (" +
                   r.reason + "); it is left unchanged" + inMemory);
        return nullptr;
    }
    if (r.failure == OpenFailure::Damaged) {
        std::filesystem::path aside = AsideName(file);
        std::string error;
        if (!MoveAside(file, aside, error)) {
            Log::Error("settings: " + file.string() + " cannot be read (" + r.reason +
                       ") and cannot be moved to " + aside.string() + ": " + error + inMemory);
            return nullptr;
        }
        Log::Error("settings: " + file.string() + " cannot be read (" + r.reason +
                   "); moved it to " + aside.string() + " and started fresh settings");
        r = TryOpen(file);
        if (r.failure != OpenFailure::None) {
            Log::Error("settings: cannot create " + file.string() + ": " + r.reason + inMemory);
            return nullptr;
        }
    }
    return std::make_unique<SqlitePrefsStore>(file, std::move(r));
}

}  // namespace engine
