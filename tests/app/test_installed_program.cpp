// The pairlane program itself, run as a separate process the way an installation runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app_test_support.h"
#include "shell.h"

namespace frontend {
namespace {

namespace fs = std::filesystem;

const fs::path kProgram = PAIRLANE_BINARY_DIR "/app/pairlane";

struct Output {
    int status = -1;
    std::string out;
};

Output RunProgram(const fs::path& program, const std::string& args) {
    Output r;
    r.status = shell::Run(shell::Quoted(program.string()) + " " + args + " 2>/dev/null", &r.out);
    return r;
}

std::string ReadText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(InstalledProgram, VersionIsTheProjects) {
    Output r = RunProgram(kProgram, "--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "pairlane " PAIRLANE_VERSION "\n");
}

// A copy of the program in a prefix of its own reads bin/../share/pairlane/levels.json, and
// without one the built-in levels; never the build tree's copy, which exists meanwhile.
TEST(InstalledProgram, LevelDataComesFromBesideTheProgramElseTheBuiltInCopy) {
    ASSERT_TRUE(fs::exists(PAIRLANE_BINARY_DIR "/share/pairlane/levels.json"));
    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "with share/pairlane" : "without");
        testing::ScratchDir dir;
        const fs::path prefix = dir.path() / "prefix";
        fs::create_directories(prefix / "bin");
        fs::copy_file(kProgram, prefix / "bin/pairlane");
        const fs::path levels = prefix / "share/pairlane/levels.json";
        if (installed) {
            fs::create_directories(levels.parent_path());
            fs::copy_file(PAIRLANE_SOURCE_DIR "/game/data/levels.json", levels);
        }
        const fs::path data = dir.path() / "data";
        Output r = RunProgram(
            prefix / "bin/pairlane",
            "--headless --mode ClassicEasy --frames 3 --data-dir " + shell::Quoted(data.string()));
        EXPECT_EQ(r.status, 0);
        std::string log = ReadText(data / "pairlane.log");
        std::string expected = installed
                                   ? "level data: " + levels.string() + "\n"
                                   : "level data: no levels.json found; using the built-in levels";
        EXPECT_NE(log.find(expected), std::string::npos) << log;
    }
}

}  // namespace
}  // namespace frontend
