/*
 * Tests atomic file replacement, bounded reads, the lock file, the log file and the data folder on
 * a real file system. Each test works in its own TempDir and checks both what a call returns and
 * what is left on disk, since a stray temporary or a half-written target is as much a failure as a
 * wrong result. Cases that could block on a pipe run in a child process, where a wait shows up as
 * a missing exit status. Some tests change state of the whole process, such as limits, signal
 * handlers, the environment and DataFolder's settings, and put it back at the end because later
 * tests share it.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "child_process.h"
#include "engine/core/log.h"
#include "engine/platform/files.h"
#include "temp_dir.h"

using namespace engine;

namespace {

std::string ReadText(const std::filesystem::path& p) {
    auto bytes = ReadFileBytes(p);
    // The marker text keeps an unreadable file apart from an empty one, so comparing with ""
    // really proves that the file exists and is empty.
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<unreadable>";
}

// Only the target file itself, no temporaries left beside it.
std::vector<std::string> Entries(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted here and the expected lists
    // have to be in sorted order too.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Files, AtomicReplaceWritesTheWholeFile) {
    TempDir dir;
    auto file = dir / "SteamCloud_Vextorin.sav";
    ASSERT_TRUE(WriteFileAtomic(file, std::string_view("first version")));
    // Shorter than the first text on purpose: writing 6 bytes over the old 13 without replacing
    // the file would leave a tail of "first version" behind.
    ASSERT_TRUE(WriteFileAtomic(file, std::string_view("second")));
    EXPECT_EQ(ReadText(file), "second");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"SteamCloud_Vextorin.sav"});
    // Neither a nor a/b exists yet, so the write has to create the parent folders, and empty
    // contents must still produce a file.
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
    // Going over RLIMIT_FSIZE raises SIGXFSZ, which by default kills the process. With the signal
    // ignored, the write call fails with an error instead, and WriteFileAtomic gets to report it.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so an unprivileged process may raise
    // the soft one again afterwards. 64 bytes against 100000 makes sure the data cannot fit.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    bool ok = WriteFileAtomic(file, std::string(100000, 'x'), &error);
    // The limit covers every file this process writes, a test report included, so it is lifted
    // before the first expectation can print or fail.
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
    // Besides the two blockers being intact, the listing shows that neither failed write left a
    // temporary beside them.
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"folder", "notadir"}));
}

TEST(Files, ReadBoundsAndMissingFiles) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(ReadFileBytes(dir / "missing", 100, &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    ASSERT_TRUE(WriteFileAtomic(dir / "big", std::string(200, 'b')));
    // The limit is inclusive: the 200-byte file is refused at 100 and read in full at exactly 200.
    EXPECT_FALSE(ReadFileBytes(dir / "big", 100, &error));
    EXPECT_EQ(ReadFileBytes(dir / "big", 200)->size(), 200u);
}

// A pipe must not hold the reader until a writer comes; a folder is not "too large".
TEST(Files, ReadRefusesWhatIsNotARegularFileAtOnce) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    std::filesystem::create_directories(dir / "folder");
    struct Case {
        std::filesystem::path path;
        std::string said;
    };
    const std::vector<Case> cases = {
        {dir / "pipe", (dir / "pipe").string() + " is a pipe, not a regular file"},
        {dir / "folder", (dir / "folder").string() + " is a folder, not a regular file"},
        {"/dev/null", "/dev/null is a device, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        // In a child, so a read that waits fails the test instead of hanging it.
        auto status = RunInChild([&] {
            std::string error;
            // The exit code tells the failures apart: 1 means the read succeeded, 2 means it was
            // refused with another message, 0 means it was refused with the expected text.
            if (ReadFileBytes(c.path, 1 << 20, &error)) return 1;
            return error == c.said ? 0 : 2;
        });
        ASSERT_TRUE(status.has_value()) << "the read waited";
        EXPECT_EQ(*status, 0);
        std::string error;
        // Repeated in the test process so that a wrong message is printed in full, which the exit
        // code cannot do. The pipe is left out because a read that waits here would hang the whole
        // suite.
        if (c.path != dir / "pipe") {
            EXPECT_FALSE(ReadFileBytes(c.path, 1 << 20, &error));
            EXPECT_EQ(error, c.said);
        }
    }
}

mode_t ModeOf(const std::filesystem::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    // Drops the file type bits and keeps the permissions with setuid, setgid and sticky: a regular
    // file's 0100640 becomes 0640.
    return st.st_mode & 07777;
}

TEST(Files, ReplacementKeepsThePermissions) {
    TempDir dir;
    // 0444 is the telling case: the file itself has no write permission, yet replacing it must
    // work and leave it read-only.
    for (mode_t mode : {0444, 0600, 0640, 0755}) {
        SCOPED_TRACE(mode);
        // Appended: GCC 12 at -O3 falsely warns (-Wrestrict) on "m" + std::to_string().
        auto file = dir / std::string("m").append(std::to_string(mode));
        ASSERT_TRUE(WriteFileAtomic(file, std::string_view("one")));
        // chmod is not filtered by the umask, so the file has exactly this mode before the second
        // write.
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        std::string error;
        ASSERT_TRUE(WriteFileAtomic(file, std::string_view("two"), &error)) << error;
        EXPECT_EQ(ModeOf(file), mode);
        EXPECT_EQ(ReadText(file), "two");
    }
}

TEST(Files, WriteThroughALinkReplacesItsTarget) {
    TempDir dir;
    std::filesystem::create_directories(dir / "real");
    auto target = dir / "real/store.sav";
    ASSERT_TRUE(WriteFileAtomic(target, std::string_view("old")));
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    // A relative link is resolved from the folder that holds the link, not from the working
    // directory. chain.sav takes two hops to reach store.sav, dangling.sav names a file that does
    // not exist yet, and loop.sav names itself.
    std::filesystem::create_symlink("real/store.sav", dir / "relative.sav");
    std::filesystem::create_symlink(dir / "relative.sav", dir / "chain.sav");
    std::filesystem::create_symlink("real/new.sav", dir / "dangling.sav");
    std::filesystem::create_symlink("loop.sav", dir / "loop.sav");

    for (const char* link : {"relative.sav", "chain.sav"}) {
        SCOPED_TRACE(link);
        std::string error;
        ASSERT_TRUE(WriteFileAtomic(dir / link, std::string_view(link), &error)) << error;
        EXPECT_TRUE(std::filesystem::is_symlink(dir / link));
        // The link's own name is the contents, so each pass writes something new and cannot
        // succeed on what the pass before left.
        EXPECT_EQ(ReadText(target), link);
        EXPECT_EQ(ModeOf(target), 0600u);
    }
    ASSERT_TRUE(WriteFileAtomic(dir / "dangling.sav", std::string_view("made")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling.sav"));
    EXPECT_EQ(ReadText(dir / "real/new.sav"), "made");

    // A link to a pipe or a device is refused; neither is replaced by a file.
    ASSERT_EQ(::mkfifo((dir / "real/pipe").c_str(), 0644), 0);
    std::filesystem::create_symlink("real/pipe", dir / "to-pipe.sav");
    std::string error;
    EXPECT_FALSE(WriteFileAtomic(dir / "to-pipe.sav", std::string_view("x"), &error));
    // The message names the pipe that the link leads to, while the loop below has no final target
    // and is reported under the link's name.
    EXPECT_EQ(error, (dir / "real/pipe").string() + " is a pipe, not a regular file");
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "real/pipe"));

    EXPECT_FALSE(WriteFileAtomic(dir / "loop.sav", std::string_view("x"), &error));
    EXPECT_EQ(error, "cannot follow the link " + (dir / "loop.sav").string() + ": it loops");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "loop.sav"));
    EXPECT_EQ(Entries(dir / "real"), (std::vector<std::string>{"new.sav", "pipe", "store.sav"}));
}

// A writer killed between creating its temporary and the rename leaves "FILE.tmp-PID".
TEST(Files, TemporariesOfDeadWritersAreRemovedByTheNextWrite) {
    TempDir dir;
    auto file = dir / "store.sav";
    // A child that exits at once gives a pid that was real and is now unused. It has to be waited
    // for first, since an unreaped process still occupies its pid.
    pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) ::_exit(0);
    ASSERT_EQ(WaitForExit(dead, std::chrono::seconds(20)), 0);
    const std::string stale = "store.sav.tmp-" + std::to_string(dead);
    const std::string alive = "store.sav.tmp-" + std::to_string(::getppid());  // still running
    // Only the first of these may be removed. The others belong to a live process, carry a suffix
    // that is no pid, or are temporaries of a different target.
    for (const std::string& name : {stale, alive, std::string("store.sav.tmp-notapid"),
                                    std::string("other.sav.tmp-") + std::to_string(dead)})
        std::ofstream(dir / name) << "half";

    ASSERT_TRUE(WriteFileAtomic(file, std::string_view("whole")));
    std::vector<std::string> expected = {"other.sav.tmp-" + std::to_string(dead), "store.sav",
                                         alive, "store.sav.tmp-notapid"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(dir.path()), expected);
}

// The lock of a running game, seen from a second process, and gone with its holder.
TEST(Files, FileLockIsExclusiveBetweenProcessesAndDiesWithItsHolder) {
    TempDir dir;
    auto lockFile = dir / "pairlane.lock";
    // fromChild reports whether the child got the lock; toChild keeps the child alive until the
    // parent closes its end.
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    std::fflush(nullptr);
    pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    // The child closes its copy of toChild's write end because its read sees end of file only once
    // every copy is closed. It leaves by _exit, which runs no destructors, so the lock is released
    // by the end of the process and not by FileLock.
    if (holder == 0) {
        ::close(toChild[1]);
        std::string error;
        auto lock = FileLock::TryTake(lockFile, &error);
        char ok = lock ? 'y' : 'n';
        (void)!::write(fromChild[1], &ok, 1);
        char go = 0;
        (void)!::read(toChild[0], &go, 1);  // holds the lock until told
        ::_exit(0);
    }
    char ok = 0;
    // Blocks until the child has reported, so the attempt below is sure to meet a lock already
    // held.
    ASSERT_EQ(::read(fromChild[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');

    std::string error;
    bool held = false;
    long pid = 0;
    EXPECT_FALSE(FileLock::TryTake(lockFile, &error, &held, &pid));
    EXPECT_TRUE(held);
    EXPECT_EQ(pid, holder);
    EXPECT_EQ(error, lockFile.string() + " is held by process " + std::to_string(holder));

    ::close(toChild[1]);  // the holder ends
    EXPECT_EQ(WaitForExit(holder, std::chrono::seconds(20)), 0);
    auto lock = FileLock::TryTake(lockFile, &error, &held, &pid);
    EXPECT_TRUE(lock) << error;
    // held is still true from the refused attempt, so this also checks that a successful take
    // resets it.
    EXPECT_FALSE(held);
    ::close(toChild[0]);
    ::close(fromChild[0]);
    ::close(fromChild[1]);
}

// Appending to a pipe would wait for a reader that never comes, before the first frame.
TEST(Files, APipeAsTheLogFileIsNotOpened) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pairlane.log").c_str(), 0644), 0);
    auto status = RunInChild([&] {
        Logger log(false);
        log.OpenFile(dir / "pairlane.log");
        log.Info("still here");
        log.CloseFile();
        return 0;
    });
    // An empty status, meaning the child did not finish, compares unequal to 0 and fails here too.
    EXPECT_EQ(status, 0) << "opening the log waited";
}

TEST(Files, DataFolderOverride) {
    TempDir dir;
    DataFolder::Override(dir / "data");
    EXPECT_EQ(DataFolder::Path(), dir / "data");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data"));
    // Clears the override, which the next test needs in order to see the folder chosen from
    // XDG_DATA_HOME.
    DataFolder::Override({});
}

// Without an override the folder is under $XDG_DATA_HOME, named by the application, or by the
// executable while the application has not named itself.
TEST(Files, DataFolderIsNamedByTheApplication) {
    TempDir dir;
    const char* old = std::getenv("XDG_DATA_HOME");
    // The text is copied because setenv may invalidate the pointer from getenv, and the optional
    // keeps an unset variable apart from one set to an empty string.
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    // This is the name of the test executable, expected only while no application name is set. The
    // name is cleared again below for the same reason.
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
