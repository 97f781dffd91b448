// What a run prints to the terminal and what it keeps in its log file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app_test_support.h"
#include "engine/core/log.h"

namespace frontend {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Sends stderr to a file while alive.
class StderrToFile {
public:
    explicit StderrToFile(std::string path) : path_(std::move(path)) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StderrToFile() { Text(); }
    // Ends the capture; what was written.
    std::string Text() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
        }
        return ReadAll(path_);
    }

private:
    std::string path_;
    int saved_ = -1;
};

// The program, as started from a terminal; what it printed there.
std::string TerminalOfMain(std::vector<std::string> args, const testing::ScratchDir& dir) {
    std::vector<char*> argv;
    std::string program = "pairlane";
    argv.push_back(program.data());
    for (std::string& a : args)
        argv.push_back(a.data());
    StderrToFile terminal(dir / "stderr.txt");
    EXPECT_EQ(Main(static_cast<int>(argv.size()), argv.data()), 0);
    return terminal.Text();
}

TEST(TerminalLog, TheGamesDiagnosticsGoToTheFileAndOnlyWithVerboseToTheTerminal) {
    for (bool verbose : {false, true}) {
        testing::ScratchDir dir;
        std::vector<std::string> args = {"--headless", "--mode",     "ClassicEasy",
                                         "--seed",     "3",          "--frames",
                                         "120",        "--data-dir", dir.path().string()};
        if (verbose) args.push_back("--verbose");
        const std::string terminal = TerminalOfMain(args, dir);
        const std::string file = ReadAll(dir / "pairlane.log");
        // The board logs the size of its deal and the names of the tiles it deals.
        for (const char* line : {"\nTile 0\n", "\nmixedListOnet size: "}) {
            EXPECT_NE(file.find(line), std::string::npos) << line;
            EXPECT_EQ(terminal.find(line) != std::string::npos, verbose)
                << line << " verbose " << verbose << ":\n"
                << terminal;
        }
    }
}

TEST(TerminalLog, WarningsAndErrorsStillReachTheTerminal) {
    testing::ScratchDir dir;
    StderrToFile terminal(dir / "stderr.txt");
    engine::Logger log;  // as a run without --verbose sets it
    log.SetStderrLevel(engine::LogLevel::Warning);
    log.Info("an info line");
    log.Warning("a warning line");
    log.Error("an error line");
    EXPECT_EQ(terminal.Text(), "warning: a warning line\nerror: an error line\n");
}

}  // namespace
}  // namespace frontend
