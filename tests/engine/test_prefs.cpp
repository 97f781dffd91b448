#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/prefs/player_prefs.h"
#include "temp_dir.h"

using namespace engine;

namespace {

// A file that cannot be opened ends the test with its path: an empty text would compare equal
// to another missing file's.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return {std::istreambuf_iterator<char>(in), {}};
}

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

class SqlitePrefs : public testing::Test {
protected:
    void SetUp() override { Log::SetEchoToStderr(false); }
    void TearDown() override {
        PlayerPrefs::Close();
        Log::SetEchoToStderr(true);
    }
    TempDir dir;
    std::filesystem::path file = dir / "settings.sqlite3";
};

TEST_F(SqlitePrefs, ValuesSurviveCloseAndReopen) {
    {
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
    EXPECT_EQ(store->Get("ClassicEasyreach"), std::nullopt);  // keys are case-sensitive
    EXPECT_EQ(store->Get("nul"), std::nullopt);
    EXPECT_EQ(std::filesystem::exists(dir / "settings.sqlite3.corrupt-1"), false);
}

TEST_F(SqlitePrefs, PlayerPrefsOverTheFile) {
    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_EQ(PlayerPrefs::GetInt("coins", 10), 10);
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
    PlayerPrefs::SetInt("coins", 13);
    PlayerPrefs::SetInt("firstStartApp", 0);
    PlayerPrefs::SetInt("agreePrivacyPolicy", 1);
    PlayerPrefs::Save();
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
    PlayerPrefs::SetInt("after", 1);
    PlayerPrefs::Close();

    ASSERT_TRUE(PlayerPrefs::Open(file));
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
    EXPECT_FALSE(PlayerPrefs::HasKey("firstStartApp"));
    EXPECT_EQ(PlayerPrefs::GetInt("after"), 1);
}

// A write that returned survives the game dying at once, before any flush or close.
TEST_F(SqlitePrefs, WritesSurviveACrash) {
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = OpenSqlitePrefs(file);
        if (!store) _exit(2);
        store->Set("coins", 99);
        store->Set("金币", 1);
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
    std::filesystem::copy_file(file, copy);
    auto other = OpenSqlitePrefs(copy);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Get("coins"), 4);
}

struct CorruptCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    bool compareBytes;  // the moved file is byte for byte the original
};

std::string ValidDatabaseBytes(const std::filesystem::path& scratch) {
    {
        auto store = OpenSqlitePrefs(scratch);
        // Long keys, so the table spans many pages.
        for (int i = 0; i < 400; ++i)
            store->Set(std::string(150, 'k') + std::to_string(i), i);
    }
    return ReadAll(scratch);
}

const std::vector<CorruptCase>& CorruptCases() {
    static const std::vector<CorruptCase> cases = {
        {"random bytes",
         [](const std::filesystem::path& p) {
             Random::InitState(7);
             std::string bytes;
             for (int i = 0; i < 4096; ++i)
                 bytes.push_back(static_cast<char>(Random::Range(0, 256)));
             WriteAll(p, bytes);
         },
         true},
        {"text file", [](const std::filesystem::path& p) { WriteAll(p, "coins=10\n"); }, true},
        {"truncated database",
         [](const std::filesystem::path& p) {
             std::string bytes = ValidDatabaseBytes(p.parent_path() / "scratch.sqlite3");
             ASSERT_GT(bytes.size(), 40000u);
             WriteAll(p, bytes.substr(0, bytes.size() / 2));
         },
         true},
        {"database missing the end of its last page",
         [](const std::filesystem::path& p) {
             std::string bytes = ValidDatabaseBytes(p.parent_path() / "scratch.sqlite3");
             WriteAll(p, bytes.substr(0, bytes.size() - 100));
         },
         true},
        {"database with another schema",
         [](const std::filesystem::path& p) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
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
             ASSERT_EQ(sqlite3_exec(db,
                                    "CREATE TABLE prefs(k TEXT, v TEXT, extra BLOB);"
                                    "PRAGMA application_id=1347178067; PRAGMA user_version=1;",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
         },
         true},
        {"a folder in its place",
         [](const std::filesystem::path& p) {
             std::filesystem::create_directories(p);
             WriteAll(p / "inside.txt", "x");
         },
         false},
    };
    return cases;
}

TEST_F(SqlitePrefs, UnreadableFileIsMovedAsideAndAFreshStoreStarts) {
    for (const CorruptCase& c : CorruptCases()) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        c.make(file);
        if (HasFatalFailure()) return;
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

        log.Clear();
        auto again = OpenSqlitePrefs(file);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->Get("coins"), 21);
        EXPECT_TRUE(log.Lines().empty());
    }
}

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
    OpenSqlitePrefs(file)->Set("coins", 3);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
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
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.sqlite3.corrupt-1"));
    auto store = OpenSqlitePrefs(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Get("coins"), 3);
}

TEST(MemoryPrefs, DefaultsAndDeleteAll) {
    PlayerPrefs::Close();
    EXPECT_EQ(PlayerPrefs::GetInt("coins", 10), 10);
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 0);
    PlayerPrefs::SetInt("coins", -3);
    EXPECT_EQ(PlayerPrefs::GetInt("coins", 10), -3);
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
}

}  // namespace
