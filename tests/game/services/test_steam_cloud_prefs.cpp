/*
 * Tests a typed key-value store and the file it is saved in, from defaults and type errors to
 * damaged, oversized and unwritable files. The static SteamCloudPrefs calls work on one shared
 * store, SteamStorage(), and a change that is accepted is normally written at once to
 * SaveLoadFile::Path(). Load returns a separate store read from disk, so comparing its dict with
 * the shared one shows whether memory and file agree. Failures to read or write are logged and not
 * thrown, while a getter of the wrong type does throw. The store and the data folder are shared by
 * the process, so the fixture sets both up anew before each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/files.h"
#include "game/services/save_load_file.h"
#include "game/services/steam_cloud_prefs.h"
#include "nrbf_test_util.h"

using game::SaveLoadFile;
using game::SteamCloudPrefs;
using game::SteamTypeError;
using Text = std::optional<std::string>;

namespace {

class SteamCloudPrefsTest : public ::testing::Test {
protected:
    // The process id and test name keep folders apart, so test processes running side by side do
    // not delete each other's files. The override has to be in place before a store call, since
    // those write to disk. The shared store is emptied because values from an earlier test in the
    // same process would otherwise remain.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("pairlane_steam_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::DataFolder::Override(dir_);
        game::SteamStorage().dict = game::SteamDictionary();
    }
    // The override is lifted before the folder is deleted, so the data folder does not point at a
    // directory that is gone.
    void TearDown() override {
        engine::DataFolder::Override({});
        std::filesystem::remove_all(dir_);
    }
    // Asks for the path on each call, so it follows the folder in force at that moment.
    static std::filesystem::path File() { return SaveLoadFile::Path(); }
    // The temporary stream closes at the end of the statement, so the contents have left its
    // buffer before a caller loads the file. Binary mode keeps the bytes as given.
    static void Put(const std::string& contents) {
        std::ofstream(File(), std::ios::binary) << contents;
    }

    std::filesystem::path dir_;
    engine::Engine engine_{{.echoLogToStderr = false}};  // whose log the captures listen to
};

TEST_F(SteamCloudPrefsTest, PathIsTheDataFolderFollowedByTheFileName) {
    EXPECT_EQ(SaveLoadFile::Path(), dir_.string() + "/SteamCloud_Vextorin.sav");
}

TEST_F(SteamCloudPrefsTest, EmptyStoreGivesDefaults) {
    EXPECT_EQ(SteamCloudPrefs::GetInt("x"), 0);
    EXPECT_EQ(SteamCloudPrefs::GetFloat("x"), 0.0f);
    // With no default passed, a missing string comes back as empty text, which is not the same as
    // no text; nullopt is returned when it is itself the default, as below.
    EXPECT_EQ(SteamCloudPrefs::GetString("x"), Text(""));
    EXPECT_FALSE(SteamCloudPrefs::HasKey("x"));
    EXPECT_EQ(SteamCloudPrefs::GetInt("x", 7), 7);
    EXPECT_EQ(SteamCloudPrefs::GetFloat("x", 2.5f), 2.5f);
    EXPECT_EQ(SteamCloudPrefs::GetString("x", std::nullopt), std::nullopt);
}

TEST_F(SteamCloudPrefsTest, GettersOfAnotherTypeFailWithoutConverting) {
    struct Case {
        const char* what;
        std::function<void()> set;
        bool intOk, floatOk, stringOk;
    };
    // The cases share the key "k", so each one also replaces a value of another type. A string set
    // to nullopt still counts as a string: the number getters throw and GetString does not.
    const Case cases[] = {
        {"int", [] { SteamCloudPrefs::SetInt("k", 5); }, true, false, false},
        {"float", [] { SteamCloudPrefs::SetFloat("k", 5.0f); }, false, true, false},
        {"text", [] { SteamCloudPrefs::SetString("k", "5"); }, false, false, true},
        {"none", [] { SteamCloudPrefs::SetString("k", std::nullopt); }, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        EXPECT_TRUE(SteamCloudPrefs::HasKey("k"));
        if (c.intOk) {
            // The default of 1 differs from the stored 5, so falling back to it would be noticed.
            // In the other branch the default must not hide the type error.
            EXPECT_EQ(SteamCloudPrefs::GetInt("k", 1), 5);
        } else {
            EXPECT_THROW(SteamCloudPrefs::GetInt("k", 1), SteamTypeError);
        }
        if (c.floatOk) {
            EXPECT_EQ(SteamCloudPrefs::GetFloat("k"), 5.0f);
        } else {
            EXPECT_THROW(SteamCloudPrefs::GetFloat("k"), SteamTypeError);
        }
        if (c.stringOk) {
            EXPECT_NO_THROW(SteamCloudPrefs::GetString("k"));
        } else {
            EXPECT_THROW(SteamCloudPrefs::GetString("k", "d"), SteamTypeError);
        }
    }
}

TEST_F(SteamCloudPrefsTest, SetOfAnotherTypeReplacesTheValue) {
    SteamCloudPrefs::SetInt("coins", 5);
    SteamCloudPrefs::SetString("coins", "many");
    EXPECT_EQ(SteamCloudPrefs::GetString("coins"), Text("many"));
    // Caught by hand because the message itself is checked: it has to name the key, the type held
    // and the type asked for.
    try {
        SteamCloudPrefs::GetInt("coins");
        FAIL() << "no type error";
    } catch (const SteamTypeError& e) {
        EXPECT_STREQ(e.what(), "SteamCloudPrefs: key \"coins\" holds a string, not an int");
    }
    auto loaded = SaveLoadFile::Load();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->dict == game::SteamStorage().dict);
}

TEST_F(SteamCloudPrefsTest, NoneTextIsReturnedRatherThanTheDefault) {
    SteamCloudPrefs::SetString("name", std::nullopt);
    EXPECT_EQ(SteamCloudPrefs::GetString("name", "fallback"), std::nullopt);
    EXPECT_EQ(SteamCloudPrefs::GetString("name"), std::nullopt);
    auto loaded = SaveLoadFile::Load();
    ASSERT_TRUE(loaded);
    // Find gives a null pointer for an absent key, so this tells a key saved without text from one
    // that was lost, and it guards the dereference that follows.
    ASSERT_NE(loaded->dict.Find("name"), nullptr);
    EXPECT_EQ(*loaded->dict.Find("name"), game::SteamValue(Text()));
}

TEST_F(SteamCloudPrefsTest, EveryChangeRewritesTheFile) {
    // The steps build on each other: the first DeleteKey removes the "a" of the first step, and
    // DeleteAll still finds "b" and "c" to clear. Changing the order changes what each step shows.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"SetInt", [] { SteamCloudPrefs::SetInt("a", 1); }},
        {"SetFloat", [] { SteamCloudPrefs::SetFloat("b", 0.25f); }},
        {"SetString", [] { SteamCloudPrefs::SetString("c", "x"); }},
        {"DeleteKey", [] { SteamCloudPrefs::DeleteKey("a"); }},
        {"DeleteKey of an absent key", [] { SteamCloudPrefs::DeleteKey("absent"); }},
        {"Save2", [] { SteamCloudPrefs::Save2(); }},
        {"DeleteAll", [] { SteamCloudPrefs::DeleteAll(); }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        // With the file removed first, one found afterwards was written by this very step, even
        // when the step changes nothing, as in deleting an absent key.
        std::filesystem::remove(File());
        step();
        ASSERT_TRUE(std::filesystem::exists(File()));
        auto loaded = SaveLoadFile::Load();
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(loaded->dict == game::SteamStorage().dict);
    }
    EXPECT_EQ(game::SteamStorage().dict.Count(), 0u);

    std::filesystem::remove(File());
    SteamCloudPrefs::Save();  // does nothing
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(SteamCloudPrefsTest, FileIsTheRuntimesFileForTheSameCalls) {
    // The five entries cover an int, a float, text and no text. The file is compared byte for byte
    // with the stored one, so a changed key, value or order of calls here breaks the match.
    SteamCloudPrefs::SetInt("a", 5);
    SteamCloudPrefs::SetFloat("b", 1.5f);
    SteamCloudPrefs::SetString("c", "hi");
    SteamCloudPrefs::SetString("d", std::nullopt);
    SteamCloudPrefs::SetInt("coins", 10);
    EXPECT_EQ(nrbf_test::ReadBytes(File().string()),
              nrbf_test::ReadBytes(nrbf_test::kVectors + "/five.sav"));
}

TEST_F(SteamCloudPrefsTest, SaveThenLoadGivesAnEqualStore) {
    SteamCloudPrefs prefs;
    prefs.dict.Set("int", -7);
    prefs.dict.Set("float", -0.0f);
    prefs.dict.Set("text", Text("金币"));
    prefs.dict.Set("none", Text());
    // Removing a key and then adding another gives the table a past that its contents alone do not
    // show. The images compared below must carry that through the file as well.
    prefs.dict.Set("gone", 1);
    prefs.dict.Remove("gone");
    prefs.dict.Set("reused", 2);
    ASSERT_TRUE(SaveLoadFile::Save(prefs));
    auto loaded = SaveLoadFile::Load();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->dict == prefs.dict);
    auto again = loaded->dict.ToImage();
    auto before = prefs.dict.ToImage();
    EXPECT_EQ(again.entries, before.entries);  // same order, so the same file
    EXPECT_EQ(again.version, before.version);
    EXPECT_EQ(again.hashSize, before.hashSize);
}

TEST_F(SteamCloudPrefsTest, LoadOfAMissingFileSaysFileNotFound) {
    // The capture has to exist before Load to receive its line. A missing file gives this fixed
    // text, while the unreadable files in the next test give a line with "Cannot " and the path.
    engine::LogCapture log;
    EXPECT_EQ(SaveLoadFile::Load(), std::nullopt);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"File not found."});
}

TEST_F(SteamCloudPrefsTest, LoadOfABadFileLogsWhyAndGivesNone) {
    auto five = nrbf_test::ReadBytes(nrbf_test::kVectors + "/five.sav");
    // Each function leaves something at the path that exists but is not a readable store. The last
    // one grows an empty file to one byte past the limit, so its length alone is too much.
    const std::pair<const char*, std::function<void()>> files[] = {
        {"empty", [] { Put(""); }},
        {"text", [] { Put("coins=10\n"); }},
        {"truncated", [&] { Put(std::string(five.begin(), five.begin() + 1000)); }},
        {"directory", [] { std::filesystem::create_directory(File()); }},
        {"too large",
         [] {
             Put("");
             std::filesystem::resize_file(File(), SaveLoadFile::kMaxFileBytes + 1);
         }},
    };
    for (const auto& [what, make] : files) {
        SCOPED_TRACE(what);
        // What the previous case left has to go first: create_directory, for one, would fail with
        // a file in its place.
        std::filesystem::remove_all(File());
        make();
        // Opened after make(), so the single line expected below comes from Load.
        engine::LogCapture log;
        std::optional<SteamCloudPrefs> loaded;
        EXPECT_NO_THROW(loaded = SaveLoadFile::Load());
        EXPECT_FALSE(loaded);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Lines()[0].starts_with("Cannot ")) << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find(File().string()), std::string::npos);
    }
    engine::LogCapture log;
    std::filesystem::remove_all(File());
    // The first 1000 bytes of a good file start out well formed, so the logged reason must be the
    // specific one about data that ends too soon.
    Put(std::string(five.begin(), five.begin() + 1000));
    SaveLoadFile::Load();
    EXPECT_TRUE(log.ContainsSubstring("runs past the end")) << log.Lines()[0];
}

TEST_F(SteamCloudPrefsTest, KeyOrTextThatIsNotUtf8IsRefused) {
    engine::LogCapture log;
    // The byte FF never occurs in UTF-8, and C3 opens a two-byte sequence that is not finished
    // here. Each refused call logs one line and leaves neither an entry nor a file.
    SteamCloudPrefs::SetInt("\xFF", 1);
    SteamCloudPrefs::SetString("ok", "\xC3");
    EXPECT_FALSE(SteamCloudPrefs::HasKey("\xFF"));
    EXPECT_FALSE(SteamCloudPrefs::HasKey("ok"));
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(SteamCloudPrefsTest, AFailedWriteIsLoggedAndTheStoreKeepsTheValue) {
    // A plain file where a parent folder is needed makes the data path impossible to create.
    // Unlike permission bits, this also holds when the tests run as root.
    std::ofstream(dir_ / "blocker") << "a file where a folder should be";
    engine::DataFolder::Override(dir_ / "blocker" / "data");
    engine::LogCapture log;
    EXPECT_NO_THROW(SteamCloudPrefs::SetInt("a", 1));
    EXPECT_EQ(SteamCloudPrefs::GetInt("a"), 1);
    EXPECT_TRUE(log.ContainsSubstring("Cannot save "));
    EXPECT_FALSE(SaveLoadFile::Save(game::SteamStorage()));
}

// A store too big to be read back is not written: the file on disk stays the last readable one
// and the value lives on in memory for this run.
TEST_F(SteamCloudPrefsTest, AStoreTooBigToReadBackIsNotWritten) {
    SteamCloudPrefs::SetInt("a", 1);
    const auto before = std::filesystem::file_size(File());
    engine::LogCapture log;
    // The text alone is as long as the largest file allowed, so together with the rest of the
    // saved data it must go over the limit.
    const std::string big(SaveLoadFile::kMaxFileBytes, 'x');
    SteamCloudPrefs::SetString("big", big);
    EXPECT_EQ(SteamCloudPrefs::GetString("big"), big);
    EXPECT_TRUE(log.ContainsSubstring("Cannot save "));
    EXPECT_EQ(std::filesystem::file_size(File()), before);
    auto loaded = SaveLoadFile::Load();
    ASSERT_TRUE(loaded);
    // Memory holds two entries and the disk one: "big" was not written, and the file with "a" can
    // still be read.
    EXPECT_EQ(loaded->dict.Count(), 1u);
    // Once the store is small again it is written as before.
    SteamCloudPrefs::DeleteKey("big");
    loaded = SaveLoadFile::Load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->dict.Count(), 1u);
}

}  // namespace
