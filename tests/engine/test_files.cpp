#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "engine/platform/files.h"
#include "temp_dir.h"

using namespace engine;

namespace {

std::string ReadText(const std::filesystem::path& p) {
    auto bytes = ReadFileBytes(p);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<unreadable>";
}

// Only the target file itself, no temporaries left beside it.
std::vector<std::string> Entries(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Files, AtomicReplaceWritesTheWholeFile) {
    TempDir dir;
    auto file = dir / "SteamCloud_Vextorin.sav";
    ASSERT_TRUE(WriteFileAtomic(file, std::string_view("first version")));
    ASSERT_TRUE(WriteFileAtomic(file, std::string_view("second")));
    EXPECT_EQ(ReadText(file), "second");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"SteamCloud_Vextorin.sav"});
    auto nested = dir / "a/b/c.bin";
    EXPECT_TRUE(WriteFileAtomic(nested, std::string_view("")));
    EXPECT_EQ(ReadText(nested), "");
}

TEST(Files, FailedWriteLeavesTheOldFileWhole) {
    TempDir dir;
    auto file = dir / "save.sav";
    ASSERT_TRUE(WriteFileAtomic(file, std::string_view("old contents")));

    // The write runs out of room half way (a file size limit works even for root).
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    bool ok = WriteFileAtomic(file, std::string(100000, 'x'), &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(ReadText(file), "old contents");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"save.sav"});
}

TEST(Files, WriteUnderARegularFileFailsCleanly) {
    TempDir dir;
    auto blocker = dir / "notadir";
    ASSERT_TRUE(WriteFileAtomic(blocker, std::string_view("plain file")));
    std::string error;
    EXPECT_FALSE(WriteFileAtomic(blocker / "save.sav", std::string_view("x"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadText(blocker), "plain file");

    // A folder in the way of the target: the rename fails, the folder stays.
    std::filesystem::create_directories(dir / "folder/inside");
    EXPECT_FALSE(WriteFileAtomic(dir / "folder", std::string_view("x"), &error));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder/inside"));
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"folder", "notadir"}));
}

TEST(Files, ReadBoundsAndMissingFiles) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(ReadFileBytes(dir / "missing", 100, &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    ASSERT_TRUE(WriteFileAtomic(dir / "big", std::string(200, 'b')));
    EXPECT_FALSE(ReadFileBytes(dir / "big", 100, &error));
    EXPECT_EQ(ReadFileBytes(dir / "big", 200)->size(), 200u);
}

TEST(Files, DataFolderOverride) {
    TempDir dir;
    DataFolder::Override(dir / "data");
    EXPECT_EQ(DataFolder::Path(), dir / "data");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data"));
    DataFolder::Override({});
}

// Without an override the folder is under $XDG_DATA_HOME, named by the application, or by the
// executable while the application has not named itself.
TEST(Files, DataFolderIsNamedByTheApplication) {
    TempDir dir;
    const char* old = std::getenv("XDG_DATA_HOME");
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(DataFolder::Path(), dir / "engine_tests");
    DataFolder::SetApplicationName("somegame");
    EXPECT_EQ(DataFolder::Path(), dir / "somegame");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "somegame"));
    DataFolder::SetApplicationName({});
    if (saved)
        ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
