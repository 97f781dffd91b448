// The game as a real process: what a second game on the same data folder does, and how stop
// signals end a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app_test_support.h"
#include "engine/child_process.h"

namespace frontend {
namespace {

const std::string kGame = PAIRLANE_BINARY_DIR "/app/pairlane";

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A run of the game binary with its stderr in a file.
class GameProcess {
public:
    GameProcess(const std::vector<std::string>& args, const std::string& errFile) {
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, 2);
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            std::vector<char*> argv{const_cast<char*>(kGame.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(kGame.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~GameProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The exit status, or nullopt when the process has not ended within a guard far longer
    // than any run here takes.
    std::optional<int> Wait() {
        std::optional<int> status = WaitForExit(pid_, std::chrono::seconds(30));
        pid_ = -1;  // ended, or killed by WaitForExit
        return status;
    }

private:
    pid_t pid_ = -1;
};

size_t Occurrences(const std::string& haystack, const std::string& needle) {
    size_t n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

// Waits until the file holds `text` `times` times (a game has got that far), with the same guard.
bool WaitForText(const std::string& file, const std::string& text, size_t times = 1) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Occurrences(ReadText(file), text) < times) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class GameProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kGame)) GTEST_SKIP() << kGame << " is not built";
    }
    std::vector<std::string> Playing(const std::string& data) const {
        // Plays on its own with no end but a signal.
        return {"--headless", "--autoplay", "--mode",  "ClassicEasy", "--seed",
                "3",          "--ads",      "instant", "--data-dir",  data};
    }
    testing::ScratchDir dir;
};

TEST_F(GameProcessTest, ASecondGameOnTheSameDataFolderSaysSoAndEnds) {
    const std::string data = dir / "data";
    GameProcess first(Playing(data), dir / "first.err");
    ASSERT_TRUE(WaitForText(data + "/pairlane.log", "pairlane: seed 3"))
        << ReadText(dir / "first.err");

    GameProcess second(Playing(data), dir / "second.err");
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_EQ(ReadText(dir / "second.err"),
              "pairlane: another game is already using the data folder " + data + " (" + data +
                  "/pairlane.lock is held by process " + std::to_string(first.pid()) +
                  "); close it first, or start with --data-dir OTHER_FOLDER\n");

    ASSERT_EQ(::kill(first.pid(), SIGTERM), 0);
    EXPECT_EQ(first.Wait(), 0);

    // With the first gone, the folder is free again.
    GameProcess third(Playing(data), dir / "third.err");
    ASSERT_TRUE(WaitForText(data + "/pairlane.log", "pairlane: seed 3", 2));
    ASSERT_EQ(::kill(third.pid(), SIGINT), 0);
    EXPECT_EQ(third.Wait(), 0) << ReadText(dir / "third.err");
}

// A pipe as the level file used to hold the game before its first frame, where no signal
// reached the frame loop.
TEST_F(GameProcessTest, APipeAsTheLevelFileIsRefusedAndAStopSignalEndsTheRun) {
    const std::string data = dir / "data";
    const std::string pipe = dir / "levels.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    std::vector<std::string> args = Playing(data);
    args.insert(args.end(), {"--level-data", pipe});
    GameProcess game(args, dir / "game.err");
    ASSERT_TRUE(WaitForText(data + "/pairlane.log",
                            "level data: cannot read " + pipe + " (" + pipe +
                                " is a pipe, not a regular file); using the built-in levels"))
        << ReadText(dir / "game.err");
    ASSERT_EQ(::kill(game.pid(), SIGTERM), 0);
    EXPECT_EQ(game.Wait(), 0) << ReadText(dir / "game.err");
    EXPECT_TRUE(std::filesystem::exists(data + "/settings.sqlite3"));
}

}  // namespace
}  // namespace frontend
