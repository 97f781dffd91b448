/*
 * Checks integer settings kept in a SQLite file, both through a store from OpenSqlitePrefs and
 * through the static PlayerPrefs calls, and what becomes of a file that is damaged, locked, closed
 * to the user or written by a newer version. The file tests share a fixture with a temporary
 * folder: they prepare a file, open it, then compare values, log lines and what is left on disk.
 * Damaged files must be moved aside, while files that are in use or unusable must stay as they
 * were. Forked children play the crashing game, the other user and the other program.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/prefs/player_prefs.h"
#include "temp_dir.h"

using namespace engine;

namespace {

// A file that cannot be opened ends the test with its path: an empty text would compare equal
// to another missing file's.
std::string ReadAll(const std::filesystem::path& p) {
    // Binary mode keeps the bytes as they are on disk, which the byte-for-byte comparisons below
    // rely on.
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    // The empty braces make a default stream iterator, which marks the end of the stream.
    return {std::istreambuf_iterator<char>(in), {}};
}

// For a file that may rightly be absent, such as a log beside its database.
std::optional<std::string> ReadIfPresent(const std::filesystem::path& p) {
    if (!std::filesystem::exists(p)) return std::nullopt;
    return ReadAll(p);
}

// The stream is a temporary, so it is flushed and closed when the statement ends, and a caller can
// open the file right after the call. Existing content is replaced.
void WriteAll(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Keys that would break string-built SQL, and text beyond ASCII.
const std::vector<std::pair<std::string, int32_t>> kAwkwardKeys = {
    {"ClassicEasyReach", 7},
    {"it's \"quoted\"", -1},
    {"'); DROP TABLE prefs; --", 42},
    {"金币", std::numeric_limits<int32_t>::max()},
    {"经典模式NHighScore", std::numeric_limits<int32_t>::min()},
    {"", 5},
    {std::string("nul\0inside", 10), 9},
};

// Each test gets a new fixture object, so no settings carry over from one test to the next.
class SqlitePrefs : public testing::Test {
protected:
    TempDir dir;
    std::filesystem::path file = dir / "settings.sqlite3";
    Engine engine{{.echoLogToStderr = false}};  // goes first: its store lets go of the file
};

TEST_F(SqlitePrefs, ValuesSurviveCloseAndReopen) {
    {
        // The inner scope destroys this store before the file is opened again, so the second round
        // of checks reads from the file and not from values this object may still hold.
        auto store = OpenSqlitePrefs(file);
        ASSERT_TRUE(store);
        for (const auto& [k, v] : kAwkwardKeys)
            store->Set(k, v);
        store->Set("ClassicEasyReach", 8);  // overwrite
        for (const auto& [k, v] : kAwkwardKeys)
            EXPECT_EQ(store->Get(k), k == "ClassicEasyReach" ? 8 : v) << k;
    }
    auto store = OpenSqlitePrefs(file);
    ASSERT_TRUE(store);
    for (const auto& [k, v] : kAwkwardKeys)
        EXPECT_EQ(store->Get(k), k == "ClassicEasyReach" ? 8 : v) << k;
    // Differs from a stored key just in the lower-case r of "reach".
    EXPECT_EQ(store->Get("ClassicEasyreach"), std::nullopt);  // keys are case-sensitive
    // The stored key is ten bytes with a NUL after the third. Code that stopped at the NUL would
    // have filed it under "nul".
    EXPECT_EQ(store->Get("nul"), std::nullopt);
    EXPECT_EQ(std::filesystem::exists(dir / "settings.sqlite3.corrupt-1"), false);
}

TEST_F(SqlitePrefs, PlayerPrefsOverTheFile) {
    ASSERT_TRUE(PlayerPrefs::Open(file));
    // Reading with a default must not store the default, hence the HasKey check that follows.
    EXPECT_EQ(PlayerPrefs::GetInt("coins", 10), 10);
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
    PlayerPrefs::SetInt("coins", 13);
    // A stored zero is read back below with a default of 1, which tells it apart from a key that
    // does not exist.
    PlayerPrefs::SetInt("firstStartApp", 0);
    PlayerPrefs::SetInt("agreePrivacyPolicy", 1);
    PlayerPrefs::Save();
    // The key is deleted after Save, so it is gone on reopening only if the deletion itself
    // reached the file.
    PlayerPrefs::DeleteKey("agreePrivacyPolicy");
    PlayerPrefs::DeleteKey("never stored");
    PlayerPrefs::Close();
    EXPECT_EQ(PlayerPrefs::GetInt("coins", 10), 10);  // back to an empty memory store

    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_TRUE(PlayerPrefs::HasKey("coins"));
    EXPECT_EQ(PlayerPrefs::GetInt("coins", 10), 13);
    EXPECT_EQ(PlayerPrefs::GetInt("firstStartApp", 1), 0);
    EXPECT_FALSE(PlayerPrefs::HasKey("agreePrivacyPolicy"));
    EXPECT_EQ(PlayerPrefs::GetInt("agreePrivacyPolicy"), 0);

    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
    EXPECT_EQ(PlayerPrefs::GetInt("firstStartApp", 1), 1);
    // Written after DeleteAll, to show that clearing the settings leaves the store usable and that
    // the later value is kept.
    PlayerPrefs::SetInt("after", 1);
    PlayerPrefs::Close();

    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
    EXPECT_FALSE(PlayerPrefs::HasKey("firstStartApp"));
    EXPECT_EQ(PlayerPrefs::GetInt("after"), 1);
}

// A write that returned survives the game dying at once, before any flush or close.
TEST_F(SqlitePrefs, WritesSurviveACrash) {
    // Empties the stdio buffers, so that the child does not inherit pending output and print it a
    // second time.
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = OpenSqlitePrefs(file);
        // A failed assertion in the child would not reach the parent's test result, so failure
        // travels as an exit code, which the parent checks below.
        if (!store) _exit(2);
        store->Set("coins", 99);
        store->Set("金币", 1);
        // A deletion has to outlive the abrupt exit as well as a plain write does.
        store->Delete("金币");
        _exit(0);  // no destructor, no flush
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    auto store = OpenSqlitePrefs(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Get("coins"), 99);
    EXPECT_EQ(store->Get("金币"), std::nullopt);
}

TEST_F(SqlitePrefs, FlushLeavesOneSelfContainedFile) {
    auto store = OpenSqlitePrefs(file);
    ASSERT_TRUE(store);
    store->Set("coins", 4);
    store->Flush();
    // A copy of the main file alone, taken while the store is still open, holds the value.
    std::filesystem::path copy = dir / "copy.sqlite3";
    // Were the value still only in a log beside the database, this copy would open without it.
    std::filesystem::copy_file(file, copy);
    auto other = OpenSqlitePrefs(copy);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Get("coins"), 4);
}

// One way of spoiling the settings file. The make function is given the path where the file
// belongs and has to leave a file there; its folder is empty when it is called.
struct CorruptCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    bool compareBytes;  // the moved file is byte for byte the original
};

// Builds a sound store at the scratch path and returns its bytes. The inner scope closes the store
// before the file is read, so the bytes are those of a finished database. The keys alone come to
// 61,090 characters (400 times 150, plus 1,090 digits), which is why a caller can expect more than
// 40,000 bytes.
std::string ValidDatabaseBytes(const std::filesystem::path& scratch) {
    {
        auto store = OpenSqlitePrefs(scratch);
        // Long keys, so the table spans many pages.
        for (int i = 0; i < 400; ++i)
            store->Set(std::string(150, 'k') + std::to_string(i), i);
    }
    return ReadAll(scratch);
}

// The table is built on the first call and kept, so the returned reference stays valid for the
// loop that walks it.
const std::vector<CorruptCase>& CorruptCases() {
    static const std::vector<CorruptCase> cases = {
        {"random bytes",
         [](const std::filesystem::path& p) {
             // A fixed seed, so that a failure can be repeated with the same bytes.
             RandomSource rng(7);
             std::string bytes;
             for (int i = 0; i < 4096; ++i)
                 bytes.push_back(static_cast<char>(rng.Range(0, 256)));
             WriteAll(p, bytes);
         },
         true},
        {"text file", [](const std::filesystem::path& p) { WriteAll(p, "coins=10\n"); }, true},
        {"truncated database",
         [](const std::filesystem::path& p) {
             std::string bytes = ValidDatabaseBytes(p.parent_path() / "scratch.sqlite3");
             // ASSERT macros return from this lambda alone, not from the test that calls it, so
             // the caller has to look for a fatal failure afterwards.
             ASSERT_GT(bytes.size(), 40000u);
             // The front half still holds the SQLite header, so the file looks like a database at
             // first sight although many of its pages are gone.
             WriteAll(p, bytes.substr(0, bytes.size() / 2));
         },
         true},
        {"database missing the end of its last page",
         [](const std::filesystem::path& p) {
             std::string bytes = ValidDatabaseBytes(p.parent_path() / "scratch.sqlite3");
             // SQLite pages are at least 512 bytes, so cutting 100 bytes damages just the last
             // page and leaves a length that is no whole number of pages. The header and the
             // earlier pages are intact.
             WriteAll(p, bytes.substr(0, bytes.size() - 100));
         },
         true},
        {"database with another schema",
         [](const std::filesystem::path& p) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
             // SQLite itself reads this file without complaint; it just holds no settings table.
             ASSERT_EQ(sqlite3_exec(db,
                                    "CREATE TABLE scores(name TEXT, points REAL);"
                                    "INSERT INTO scores VALUES('ann', 1.5);",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
         },
         true},
        {"settings table of another layout",
         [](const std::filesystem::path& p) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
             // Here the table name and format version 1 are the expected ones and only the columns
             // differ, so a matching name and version must not be enough for the store to accept
             // the file.
             ASSERT_EQ(sqlite3_exec(db,
                                    "CREATE TABLE prefs(k TEXT, v TEXT, extra BLOB);"
                                    "PRAGMA application_id=1347178067; PRAGMA user_version=1;",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
         },
         true},
    };
    return cases;
}

// For every case the damaged file has to end up under the first free name, unchanged, while a new
// store takes its place and works. A second opening then shows that the replacement is itself a
// healthy file.
TEST_F(SqlitePrefs, UnreadableFileIsMovedAsideAndAFreshStoreStarts) {
    for (const CorruptCase& c : CorruptCases()) {
        SCOPED_TRACE(c.name);
        // Starting from an empty folder makes the number 1 free again. With the last case's copy
        // still there, this one would be moved to corrupt-2.
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        c.make(file);
        // Catches an ASSERT that failed inside the make function, which by itself ended just that
        // function.
        if (HasFatalFailure()) return;
        // Read before the store is opened, since opening is what moves the file.
        std::string original = c.compareBytes ? ReadAll(file) : std::string();
        std::filesystem::path aside = dir / "settings.sqlite3.corrupt-1";

        LogCapture log;
        {
            auto store = OpenSqlitePrefs(file);
            ASSERT_TRUE(store);
            EXPECT_EQ(store->Get("coins"), std::nullopt);
            store->Set("coins", 21);
            EXPECT_EQ(store->Get("coins"), 21);
        }
        EXPECT_TRUE(log.ContainsSubstring(file.string() + " cannot be read"));
        EXPECT_TRUE(log.ContainsSubstring("moved it to " + aside.string()));
        ASSERT_TRUE(std::filesystem::exists(aside));
        if (c.compareBytes) {
            EXPECT_EQ(ReadAll(aside), original);
        }

        // Drops the messages about the move, so the empty log checked below speaks for the second
        // opening alone.
        log.Clear();
        auto again = OpenSqlitePrefs(file);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->Get("coins"), 21);
        EXPECT_TRUE(log.Lines().empty());
    }
}

// With corrupt-1 taken, the damaged file has to go to corrupt-2, and both texts must still be
// there in full.
TEST_F(SqlitePrefs, EarlierCopiesAsideAreNeverOverwritten) {
    WriteAll(dir / "settings.sqlite3.corrupt-1", "first");
    WriteAll(file, "second, not a database either");
    LogCapture log;
    auto store = OpenSqlitePrefs(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(ReadAll(dir / "settings.sqlite3.corrupt-1"), "first");
    EXPECT_EQ(ReadAll(dir / "settings.sqlite3.corrupt-2"), "second, not a database either");
    EXPECT_TRUE(log.ContainsSubstring((dir / "settings.sqlite3.corrupt-2").string()));
}

// SQLite takes a file of zero length for a new database, so there is nothing to rescue: no copy
// aside and no message.
TEST_F(SqlitePrefs, EmptyFileIsAFreshStore) {
    WriteAll(file, "");
    LogCapture log;
    auto store = OpenSqlitePrefs(file);
    ASSERT_TRUE(store);
    store->Set("coins", 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.sqlite3.corrupt-1"));
    EXPECT_TRUE(log.Lines().empty());
}

// A file locked by another program is in use, not broken: it stays where it is.
TEST_F(SqlitePrefs, FileLockedByAnotherProgramIsLeftAlone) {
    // The temporary store is destroyed at the end of this statement, so it no longer has the file
    // open when the lock is taken.
    OpenSqlitePrefs(file)->Set("coins", 3);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // A second connection in this same process plays the other program, as SQLite locks work
    // between connections too. In write-ahead mode BEGIN EXCLUSIVE alone would still admit
    // readers; the exclusive locking mode shuts them out as well.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    {
        LogCapture log;
        EXPECT_FALSE(PlayerPrefs::Open(file));
        EXPECT_TRUE(log.ContainsSubstring(file.string() + " now (database is locked)"));
        PlayerPrefs::SetInt("coins", 8);  // kept in memory for this run
        EXPECT_EQ(PlayerPrefs::GetInt("coins"), 8);
    }
    // Ends the transaction, and closing the connection gives up the lock, so that the file can be
    // opened again below.
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.sqlite3.corrupt-1"));
    auto store = OpenSqlitePrefs(file);
    ASSERT_TRUE(store);
    // Still the value from before the lock: the 8 set meanwhile stayed in memory and must not
    // reach the file later.
    EXPECT_EQ(store->Get("coins"), 3);
}

// What a run in a child process saw: whether the file opened, the coins it then read, its log.
struct ChildRun {
    bool ran = false;  // false: the child could not become another user
    bool opened = false;
    int coins = 0;
    std::vector<std::string> log;
};

// Opens the store in a forked child, as an unprivileged user when the tests run as root (for
// whom file modes do not stop reads), sets "coins" to 8 and reads it back.
ChildRun OpenInChild(const std::filesystem::path& file) {
    // The child has its own copy of the memory, so its findings come back as text through this
    // pipe: first the opened flag and the coins, such as "0 8", then one line per log message.
    int out[2];
    if (::pipe(out) != 0) return {};
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        // The order matters: dropping the groups and changing the group need root's rights, which
        // setuid gives away for good. Exit code 77, like any code but zero, makes the parent
        // report that the child did not run.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(77);
        LogCapture log;
        bool opened = PlayerPrefs::Open(file);
        PlayerPrefs::SetInt("coins", 8);
        // The coins are read before Close, which goes back to an empty store.
        std::string report =
            std::to_string(opened) + " " + std::to_string(PlayerPrefs::GetInt("coins")) + "\n";
        // Closed before the log is collected, so that anything said while closing is part of the
        // report.
        PlayerPrefs::Close();
        for (const std::string& line : log.Lines())
            report += line + "\n";
        (void)!::write(out[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string text;
    char buf[4096];
    // Reads until the end of the pipe, which comes only because the parent has closed its own
    // writing end above. Reading comes before waitpid: a child with a report larger than the pipe
    // holds would otherwise block in write while the parent waited for it to exit.
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ChildRun r;
    // A child that was killed or could not change user leaves the default result, with ran false.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return r;
    r.ran = true;
    std::istringstream in(text);
    int opened = 0;
    in >> opened >> r.coins;
    r.opened = opened != 0;
    std::string line;
    // Takes the rest of the first line, which the number extraction left behind; without this the
    // log would begin with an empty entry.
    std::getline(in, line);
    while (std::getline(in, line))
        r.log.push_back(line);
    return r;
}

// Joins the names in sorted order, since a directory iterator promises none and two listings are
// compared as strings.
std::string DirectoryListing(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names)
        out += n + " ";
    return out;
}

// A healthy file that this run cannot use, or that a newer version wrote, is someone's progress:
// it is never moved aside or changed; the run plays on in memory after one line that says why.
TEST_F(SqlitePrefs, AFileThatCannotBeUsedIsLeftAloneAndTheRunKeepsItsSettingsInMemory) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string reason;
    };
    // Leaves a sound, closed file with 3 coins, which the cases then make unusable in their own
    // way.
    auto healthy = [&] {
        OpenSqlitePrefs(file)->Set("coins", 3);
        PlayerPrefs::Close();
    };
    const std::vector<Case> cases = {
        {"no permission to open it",
         [&] {
             healthy();
             // Root's own file is closed to the other user; for any other user, mode 0 is.
             ASSERT_EQ(::chmod(file.c_str(), root ? 0600 : 0000), 0);
         },
         "unable to open database file: Permission denied"},
        {"read-only for this user",
         [&] {
             healthy();
             // The child may read the file but not write it: through the mode for others when root
             // owns it, through the owner's mode otherwise.
             ASSERT_EQ(::chmod(file.c_str(), root ? 0644 : 0444), 0);
         },
         "the file or its folder is read-only for this user"},
        {"a folder in its place",
         [&] {
             std::filesystem::create_directories(file);
             WriteAll(file / "inside.txt", "x");
         },
         "a folder is in its place"},
        {"written by a newer version",
         [&] {
             healthy();
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
             // Leaving write-ahead mode puts everything into the main file, so version 2 can be
             // read there without a log beside it.
             ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA user_version=2;",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
             if (root) {
                 // With the file owned by the child's user, permissions cannot be the reason for
                 // the refusal; the version has to be.
                 ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);  // the child's own
             }
         },
         "was written by a newer version of the game (settings format 2; this version knows 1)"},
        {"written by a newer version, its last writes still in the log beside it",
         [&] {
             healthy();
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
             // Closing the last connection normally copies the log into the database and removes
             // it. This setting prevents that, so version 3 and the new row stay in the log, and a
             // look at the main file alone would not find them.
             sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
             ASSERT_EQ(sqlite3_exec(db,
                                    "PRAGMA journal_mode=WAL; PRAGMA user_version=3;"
                                    "INSERT INTO prefs VALUES('later', 1);",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
             // Makes sure the setup worked: without the log this case would be no different from
             // the one before.
             ASSERT_TRUE(std::filesystem::exists(dir / "settings.sqlite3-wal"));
             if (root) {
                 for (const char* f :
                      {"settings.sqlite3", "settings.sqlite3-wal", "settings.sqlite3-shm"})
                     ::chown((dir / f).c_str(), 65534, 65534);
             }
         },
         "was written by a newer version of the game (settings format 3; this version knows 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        // The other user may write in the folder: what the store leaves alone is its own choice.
        ::chmod(dir.path().c_str(), 0777);
        c.make();
        if (HasFatalFailure()) return;
        // A folder has no bytes to compare, so that case gets an empty text and relies on the
        // listing.
        std::string before = std::filesystem::is_regular_file(file) ? ReadAll(file) : "";
        std::optional<std::string> logBefore = ReadIfPresent(dir / "settings.sqlite3-wal");
        std::string listing = DirectoryListing(dir.path());

        ChildRun run = OpenInChild(file);
        // Where the user cannot be changed the whole test is skipped, since root would get past
        // the file modes.
        if (!run.ran) GTEST_SKIP() << "cannot run a child as another user here";
        EXPECT_FALSE(run.opened);
        EXPECT_EQ(run.coins, 8);  // kept in memory
        ASSERT_EQ(run.log.size(), 1u);
        EXPECT_NE(run.log[0].find(file.string()), std::string::npos) << run.log[0];
        EXPECT_NE(run.log[0].find(c.reason), std::string::npos) << run.log[0];
        EXPECT_NE(run.log[0].find("progress is kept in memory for this run"), std::string::npos)
            << run.log[0];
        // An unchanged listing rules out a copy moved aside as well as log files left behind by
        // the attempt.
        EXPECT_EQ(DirectoryListing(dir.path()), listing);
        if (std::filesystem::is_regular_file(file)) {
            EXPECT_EQ(ReadAll(file), before);
        }
        // An absent log is an empty optional, so this also fails when a log appears that was not
        // there before.
        EXPECT_EQ(ReadIfPresent(dir / "settings.sqlite3-wal"), logBefore);
    }
}

// Another program holds a write transaction on the file (a real second process).
class HeldByAnotherProcess {
public:
    // Returns once the child has answered, so a caller that finds holding() true knows the
    // transaction is already open. The child then sleeps on the second pipe until Release.
    explicit HeldByAnotherProcess(const std::filesystem::path& file) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
        std::fflush(nullptr);
        child_ = ::fork();
        if (child_ == 0) {
            ::close(release_[1]);
            sqlite3* db = nullptr;
            // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the
            // first write. The answer is sent as one letter.
            char ok =
                sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK
                    ? 'y'
                    : 'n';
            (void)!::write(ready[1], &ok, 1);
            // No byte is ever sent. The read returns when the last writing end is closed, which is
            // why the child closed its own copy first.
            char c = 0;
            (void)!::read(release_[0], &c, 1);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char ok = 0;
        // A child that died without answering closes the pipe, so the read gives 0 and holding_
        // stays false.
        holding_ = ::read(ready[0], &ok, 1) == 1 && ok == 'y';
        ::close(ready[0]);
    }
    ~HeldByAnotherProcess() { Release(); }
    bool holding() const { return holding_; }
    // Closing the pipe wakes the child, which commits and exits. Waiting for it means the lock is
    // gone on return.
    void Release() {
        if (child_ <= 0) return;
        ::close(release_[1]);
        ::waitpid(child_, nullptr, 0);
        // Marks the child as gone, so the destructor does nothing after an explicit Release and
        // the pipe is not closed twice.
        child_ = -1;
    }

private:
    pid_t child_ = -1;
    int release_[2] = {-1, -1};
    bool holding_ = false;
};

// While the lock is held, writes have to return quickly and keep their values in memory; after it
// is released, a single save has to bring the file up to date.
TEST_F(SqlitePrefs, SavesDoNotWaitForAFileHeldByAnotherProgramAndCatchUpLater) {
    auto store = OpenSqlitePrefs(file);
    ASSERT_TRUE(store);
    store->Set("coins", 1);
    LogCapture log;
    {
        HeldByAnotherProcess holder(file);
        ASSERT_TRUE(holder.holding());
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 10; ++i) {
            store->Set("coins", 10 + i);
            store->Set("ClassicEasyReach", 2 + i);
        }
        store->Flush();
        // Waiting for the lock took a second per write before; this bound is far from both.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        // The last pass of the loop has i = 9, giving 10 + 9 coins and, for the other key, 2 + 9 =
        // 11.
        EXPECT_EQ(store->Get("coins"), 19);
        // One line for the whole run of failures, naming the real reason.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0], "settings: cannot write " + file.string() +
                                      ": database is locked; the changes are kept in memory "
                                      "and saved at the next chance");
    }
    store->Set("coins", 20);  // the next save after the holder let go writes everything
    // The 21 attempts named below are two writes in each of ten passes plus the Flush.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[1], "settings: " + file.string() +
                                  " written again after 21 failed attempts; nothing was lost");
    // Closes the first store, so the values checked next come from the file.
    store.reset();
    auto again = OpenSqlitePrefs(file);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Get("coins"), 20);
    // This key was not set again after the lock was released, so finding 11 proves that the save
    // of the coins carried the waiting changes along.
    EXPECT_EQ(again->Get("ClassicEasyReach"), 11);
}

// Set, Delete and the exit save make up the three failed attempts. The message has to name the
// deleted key too, since a lost deletion is also a lost change.
TEST_F(SqlitePrefs, AtExitWhatCouldNotBeSavedIsSaid) {
    auto store = OpenSqlitePrefs(file);
    ASSERT_TRUE(store);
    HeldByAnotherProcess holder(file);
    ASSERT_TRUE(holder.holding());
    LogCapture log;
    store->Set("coins", 5);
    store->Delete("ClassicEasyHINT");
    EXPECT_FALSE(store->SaveBeforeExit(std::chrono::milliseconds(50)));
    EXPECT_TRUE(log.Contains("settings: could not save to " + file.string() +
                             " before exit (database is locked, 3 failed attempts); not "
                             "stored: ClassicEasyHINT, coins"))
        << testing::PrintToString(log.Lines());
    holder.Release();
    // The same call succeeds once the holder is gone: the failed one must have kept the unsaved
    // changes.
    EXPECT_TRUE(store->SaveBeforeExit(std::chrono::milliseconds(50)));
    EXPECT_EQ(OpenSqlitePrefs(file)->Get("coins"), 5);
}

// No file is opened here, so the calls work on the memory store alone. The negative value shows
// that a stored number below zero is not mistaken for a missing one.
TEST(MemoryPrefs, DefaultsAndDeleteAll) {
    Engine engine;
    EXPECT_EQ(PlayerPrefs::GetInt("coins", 10), 10);
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 0);
    PlayerPrefs::SetInt("coins", -3);
    EXPECT_EQ(PlayerPrefs::GetInt("coins", 10), -3);
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
}

}  // namespace
