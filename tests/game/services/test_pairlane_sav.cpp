/*
 * Runs the pairlane-sav tool as a separate process on a store file and judges it by its exit
 * status, its two output streams and the file it leaves behind. Each test works in a fresh folder
 * where the store does not exist yet, so the first write also covers creating it. Stores are built
 * up by repeated runs, which means each edit goes through a full read and write of the file.
 * Committed vectors serve as the reference for both the dump text and the saved bytes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "nrbf_test_util.h"
#include "shell.h"

namespace {

const std::string kTool = PAIRLANE_BINARY_DIR "/tools/pairlane-sav";

using shell::Quoted;

// The status starts at -1, which none of the tests accept as a result.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class PairlaneSavTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Leaves dir_ empty; TearDown still runs after a skip and uses that to know there is
        // nothing to delete.
        if (!std::filesystem::exists(kTool)) GTEST_SKIP() << kTool << " is not built";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("pairlane_sav_" + std::to_string(::getpid()) + "_" + info->name());
        // An earlier process with the same id may have left a folder behind, and its store would
        // change the results.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        file_ = (dir_ / "store.sav").string();
    }
    void TearDown() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // Each argument is quoted by itself, so empty strings, spaces and the byte 0xFF reach the tool
    // as written. Error output goes to a file in the test's folder, which keeps out purely
    // standard output; the next run overwrites it.
    Result Run(const std::vector<std::string>& args) const {
        std::string command = Quoted(kTool);
        for (const auto& a : args)
            command.append(" ").append(Quoted(a));
        const std::string errFile = (dir_ / "stderr").string();
        command += " 2>" + Quoted(errFile);
        Result r;
        r.status = shell::Run(command, &r.out);
        r.err = nrbf_test::ReadText(errFile);
        return r;
    }

    std::filesystem::path dir_;
    std::string file_;
};

TEST_F(PairlaneSavTest, DumpPrintsTheVectorsSortedByKey) {
    for (const char* name : {"empty", "five", "thousand"}) {
        SCOPED_TRACE(name);
        Result r = Run({"dump", nrbf_test::kVectors + "/" + name + ".sav"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, nrbf_test::ReadText(nrbf_test::kVectors + "/" + name + ".txt"));
    }
}

TEST_F(PairlaneSavTest, SetMakesTheRuntimesFileForTheSameInsertions) {
    EXPECT_EQ(Run({"set", file_, "int", "a", "5"}).status, 0);
    EXPECT_EQ(Run({"set", file_, "float", "b", "1.5"}).status, 0);
    EXPECT_EQ(Run({"set", file_, "string", "c", "hi"}).status, 0);
    EXPECT_EQ(Run({"set", file_, "null", "d"}).status, 0);
    EXPECT_EQ(Run({"set", file_, "int", "coins", "10"}).status, 0);
    // Compares bytes, so the order of the five insertions matters, not just the entries they
    // leave.
    EXPECT_EQ(nrbf_test::ReadBytes(file_), nrbf_test::ReadBytes(nrbf_test::kVectors + "/five.sav"));
}

TEST_F(PairlaneSavTest, SetReplacesDeleteRemovesAndFloatsPrintShortest) {
    EXPECT_EQ(Run({"set", file_, "int", "coins", "10"}).status, 0);
    EXPECT_EQ(Run({"set", file_, "string", "coins", "many"}).status, 0);
    // 0.1 has no exact float value; the dump must print the shortest text that reads back as the
    // same float, so "0.1" and not more digits.
    EXPECT_EQ(Run({"set", file_, "float", "tenth", "0.1"}).status, 0);
    EXPECT_EQ(Run({"set", file_, "float", "zero", "-0"}).status, 0);
    // The "--" ends the options, so the value after it is not taken for one despite its leading
    // dash.
    EXPECT_EQ(Run({"set", file_, "float", "big", "--", "-Infinity"}).status, 0);
    EXPECT_EQ(Run({"set", file_, "null", "none", "ignored"}).status, 0);
    EXPECT_EQ(Run({"set", file_, "string", "金币", ""}).status, 0);
    EXPECT_EQ(Run({"set", file_, "int", "gone", "-1"}).status, 0);
    EXPECT_EQ(Run({"delete", file_, "gone"}).status, 0);
    // Deleting a key that is not there counts as success.
    EXPECT_EQ(Run({"delete", file_, "never there"}).status, 0);
    Result r = Run({"dump", file_});
    EXPECT_EQ(r.status, 0) << r.err;
    // The order is by key bytes, which puts the Chinese key, starting with 0xE9, after the ASCII
    // ones. An empty text and a null both have an empty last field; the first field tells them
    // apart.
    EXPECT_EQ(r.out,
              "float\tbig\t-inf\n"
              "string\tcoins\tmany\n"
              "null\tnone\t\n"
              "float\ttenth\t0.1\n"
              "float\tzero\t-0\n"
              "string\t金币\t\n");
}

TEST_F(PairlaneSavTest, DeleteOnAMissingFileWritesAnEmptyStore) {
    EXPECT_EQ(Run({"delete", file_, "k"}).status, 0);
    ASSERT_TRUE(std::filesystem::exists(file_));
    Result r = Run({"dump", file_});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

TEST_F(PairlaneSavTest, UnreadableFilesAndBadArgumentsFailClearly) {
    Result r = Run({"dump", file_});
    // Status 1 stands for trouble with the file, and 2, further down, for arguments the tool
    // cannot use.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no such file"), std::string::npos) << r.err;

    const std::string junk = "not a save file";
    std::ofstream(file_, std::ios::binary) << junk;
    r = Run({"dump", file_});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot read " + file_ + ": not an MS-NRBF stream"), std::string::npos)
        << r.err;
    r = Run({"set", file_, "int", "a", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(nrbf_test::ReadText(file_), junk);  // left alone

    // The store has to be gone before the loop, so that the last check can show that bad arguments
    // create no file.
    std::filesystem::remove(file_);
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"set", file_, "double", "a", "1"},
                                               {"set", file_, "int", "a", "1.5"},
                                               {"set", file_, "int", "a", "99999999999"},
                                               {"set", file_, "float", "a", "1e50"},
                                               {"set", file_, "int", "a"},
                                               {"set", file_, "string", "a", "\xFF"},
                                               {"frobnicate", file_}}) {
        r = Run(args);
        EXPECT_EQ(r.status, 2) << args[2];
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(file_));
}

// The tool edits a file in place as far as its readers can tell: same permissions, the link
// still a link, no temporaries left by a run that was killed.
TEST_F(PairlaneSavTest, SetKeepsPermissionsLinksAndSweepsDeadTemporaries) {
    for (mode_t mode : {0444, 0600}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(Run({"set", file_, "int", "coins", "1"}).status, 0);
        ASSERT_EQ(::chmod(file_.c_str(), mode), 0);
        Result r = Run({"set", file_, "int", "coins", "2"});
        EXPECT_EQ(r.status, 0) << r.err;
        struct stat st {};
        ASSERT_EQ(::stat(file_.c_str(), &st), 0);
        // The mask drops the file-type bits that st_mode also holds.
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(Run({"dump", file_}).out, "int\tcoins\t2\n");
        // The next mode must start from a newly created file. It also leaves no store behind, so
        // the link made below points at nothing until the tool writes through it.
        std::filesystem::remove(file_);
    }

    std::filesystem::path link = dir_ / "link.sav";
    // The relative target is resolved from the link's own folder, so it names file_.
    std::filesystem::create_symlink("store.sav", link);
    // A temporary of a writer that has gone (a pid that ended) beside the target.
    pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    // Ends the child at once, without running the test program's exit handlers or flushing its
    // buffers a second time. The wait that follows matters too: until it is reaped, an ended child
    // still holds its process id.
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    std::filesystem::path stale = file_ + ".tmp-" + std::to_string(gone);
    std::ofstream(stale) << "half written";

    Result r = Run({"set", link.string(), "int", "coins", "3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Run({"dump", file_}).out, "int\tcoins\t3\n");
    EXPECT_FALSE(std::filesystem::exists(stale));
}

TEST_F(PairlaneSavTest, AFolderAsTheFileIsNamedAsSuch) {
    std::filesystem::create_directories(file_);
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"dump", file_}, {"set", file_, "int", "a", "1"}, {"delete", file_, "a"}}) {
        SCOPED_TRACE(args[0]);
        Result r = Run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "pairlane-sav: cannot read " + file_ + ": " + file_ +
                             " is a folder, not a regular file\n");
    }
    // The folder must still be there after the set and the delete, which could otherwise have put
    // a file in its place.
    EXPECT_TRUE(std::filesystem::is_directory(file_));
}

TEST_F(PairlaneSavTest, VersionIsTheProjects) {
    Result r = Run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "pairlane-sav " PAIRLANE_VERSION "\n");
}

}  // namespace
