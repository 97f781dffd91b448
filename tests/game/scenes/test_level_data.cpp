/*
 * Checks the level table: the copy compiled into the program, the parser that refuses data
 * breaking the board limits, and the loader that falls back to the compiled copy. The refusal
 * tests parse the built-in JSON, change it in one place, dump it and parse it again, so the error
 * can only come from that change. The file tests write real files into a folder of their own and
 * read the captured log to see why a file was turned down. The built-in data is the reference
 * throughout, which is why its own validity is tested as well.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/child_process.h"
#include "engine/core/engine.h"
#include "game/scenes/level_data.h"

namespace scenes_test {
namespace {

using game::BoardData;
using game::LevelData;
using game::ModeData;
using nlohmann::json;

// A fixture that cannot be opened ends the test with its path, not with a parse error.
std::string ReadText(const std::filesystem::path& p) {
    // Binary mode keeps line ends as they are, which the byte for byte comparison needs.
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("test fixture missing or unreadable: " + p.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Parses anew on each call, so a caller may edit the result without changing what the next one
// gets.
json Builtin() {
    return json::parse(game::BuiltinLevelDataJson());
}

TEST(LevelData, ShippedFileAndCompiledCopyAreTheSame) {
    // Reads from the source tree whose path was fixed at build time, not from the working
    // directory.
    std::string file =
        ReadText(std::filesystem::path(PAIRLANE_SOURCE_DIR) / "game/data/levels.json");
    EXPECT_EQ(file, game::BuiltinLevelDataJson()) << "the build embeds the file byte for byte";
}

TEST(LevelData, CompiledCopyHoldsSixModesOfFifteenBoardsThatFitTheScreen) {
    game::LevelDataResult r = game::ParseLevelData(game::BuiltinLevelDataJson());
    // Stops here on failure, because the next line dereferences the data.
    ASSERT_TRUE(r) << r.error;
    const LevelData& d = *r.data;
    ASSERT_EQ(d.modes.size(), 6u);
    for (size_t k = 0; k < 6; ++k) {
        const ModeData& m = d.modes[k];
        SCOPED_TRACE(m.objectName);
        // The modes must come in the same order as kModeObjects, not merely have the same names.
        EXPECT_EQ(m.objectName, game::kModeObjects[k].objectName);
        EXPECT_EQ(m.Levels.size(), 15u);
        for (const BoardData& b : m.Levels) {
            EXPECT_EQ(b.Mode, m.mode);
            // The 2 adds one free cell on each side of the tiles: a board of 8 columns needs the
            // width of 10 cells.
            EXPECT_LE((b.Columns() + 2) * b.CellSize(), game::BoardLimits::kPlayWidth);
            EXPECT_LE((b.Rows() + 2) * b.CellSize(), game::BoardLimits::kPlayHeight);
        }
    }
    // The ready-made table must equal a fresh parse of the text it comes from.
    EXPECT_EQ(game::BuiltinLevelData(), d);
}

// Guards the balance of the shipped levels, so an edit to the numbers that makes a later board or
// a harder mode easier fails here.
TEST(LevelData, DifficultyRisesWithinAndAcrossTheModes) {
    const LevelData& d = game::BuiltinLevelData();
    auto tiles = [](const ModeData* m, size_t level) { return m->Levels[level].TileCount(); };
    const ModeData* easy = d.Find("_ClassicEasy");
    const ModeData* medium = d.Find("_ClassicMedium");
    const ModeData* hard = d.Find("_ClassicHard");
    for (size_t n = 0; n < 15; ++n) {
        // Equal tile counts are allowed between modes; only a drop is an error.
        EXPECT_LE(tiles(easy, n), tiles(medium, n));
        EXPECT_LE(tiles(medium, n), tiles(hard, n));
        EXPECT_EQ(hard->Levels[n].matrixSize, game::MatrixSize::Large);
        EXPECT_EQ(hard->Levels[n].maxTypeOfItems, 30);
        // Seconds per tile: the easy mode is the most generous.
        EXPECT_GT(easy->Levels[n].timer / tiles(easy, n), hard->Levels[n].timer / tiles(hard, n));
    }
    const ModeData* boom = d.Find("ArcadeExplosion");
    const ModeData* rush = d.Find("ArcadeTimeChallenge");
    EXPECT_TRUE(rush->isTimeChallenge);
    // Starts at the second board because each one is compared with the board before it.
    for (size_t n = 1; n < 15; ++n) {
        EXPECT_GE(boom->Levels[n].ArcadeExplosionItems, boom->Levels[n - 1].ArcadeExplosionItems);
        EXPECT_GE(boom->Levels[n].ArcadeExplosionItemsLockedCouple,
                  boom->Levels[n - 1].ArcadeExplosionItemsLockedCouple);
        EXPECT_LE(rush->Levels[n].timer, rush->Levels[n - 1].timer);
    }
    // The loop accepts equal neighbours, so a flat series would pass it. These two checks demand a
    // real change from first board to last.
    EXPECT_GT(boom->Levels[14].ArcadeExplosionItems, boom->Levels[0].ArcadeExplosionItems);
    EXPECT_LT(rush->Levels[14].timer, rush->Levels[0].timer);
}

// One way to break valid data: the edit changes a fresh copy of the built-in JSON, and the label
// names the case when it fails.
struct BadCase {
    const char* label;
    std::function<void(json&)> edit;
    std::string expected;  // a part of the message
};

// Boards count from 1, as in the error messages, so board 15 is index 14. The result is a
// reference into the root, so assigning to it edits the document. A misspelt mode name would be
// inserted as a new entry, not reported.
json& Board(json& root, const char* mode, int board) {
    return root["modes"][mode]["levels"][static_cast<size_t>(board - 1)];
}

TEST(LevelData, RefusesDataThatBreaksTheBoardLimitsNamingModeBoardAndField) {
    // Expected texts include the mode, board or field where that matters, since a refusal for
    // another reason must not pass. Several cases go just one past a limit, such as 17 pictures
    // for 16 pairs.
    const BadCase cases[] = {
        {"odd tiles",
         [](json& j) {
             // 7 x 5 is 35 tiles, an odd number, so one tile could never have a partner.
             Board(j, "_ClassicEasy", 1)["columnItem"] = 7;
             Board(j, "_ClassicEasy", 1)["rowItems"] = 5;
         },
         "mode \"_ClassicEasy\", board 1, field \"rowItems\""},
        {"no pictures", [](json& j) { Board(j, "_ClassicMedium", 4)["maxTypeOfItems"] = 0; },
         "mode \"_ClassicMedium\", board 4, field \"maxTypeOfItems\""},
        {"more pictures than pairs",
         [](json& j) { Board(j, "_ClassicEasy", 1)["maxTypeOfItems"] = 17; },
         "board 1, field \"maxTypeOfItems\": 17 pictures do not fit in 16 pairs"},
        {"locked couples take pairs",
         [](json& j) {
             // Each locked couple takes a pair away from the pictures. Three couples leave 39
             // pairs here, one too few for 40 pictures.
             auto& b = Board(j, "ArcadeExplosion", 1);
             b["maxTypeOfItems"] = 40;
             b["ArcadeExplosionItemsLockedCouple"] = 3;
         },
         "40 pictures do not fit in 39 pairs"},
        {"more pictures than there are, on a small board",
         [](json& j) { Board(j, "_ClassicEasy", 1)["maxTypeOfItems"] = 41; },
         "field \"maxTypeOfItems\": 41 pictures do not fit in 16 pairs"},
        {"locked couple on an Explosion board without room, field absent",
         [](json& j) {
             // The whole board is replaced, which leaves the couple field out. Explosion then
             // assumes one couple, and a board of 1 x 2 has no room for it. The message points at
             // rowItems, a field that is in the file, and mentions the absent one.
             auto& b = Board(j, "ArcadeExplosion", 1);
             b = {{"Mode", "Explosion"}, {"matrixSize", "Custom"}, {"rowItems", 1},
                  {"columnItem", 2},     {"sizeOfItem", 1},        {"maxTypeOfItems", 1},
                  {"timer", 60}};
         },
         "board 1, field \"rowItems\": the board has 2 tiles, too few for the default of 1 "
         "locked couple (\"ArcadeExplosionItemsLockedCouple\" is not in the file)"},
        {"locked couple given on a Classic board without room",
         [](json& j) {
             // The same two tiles in a Classic mode, but with the couple field given. Now that
             // field itself is blamed, even though Classic deals no locked couples.
             auto& b = Board(j, "_ClassicEasy", 1);
             b = {{"Mode", "ClassicEasy"}, {"matrixSize", "Custom"},
                  {"rowItems", 1},         {"columnItem", 2},
                  {"sizeOfItem", 1},       {"maxTypeOfItems", 1},
                  {"timer", 60},           {"ArcadeExplosionItemsLockedCouple", 1}};
         },
         "board 1, field \"ArcadeExplosionItemsLockedCouple\": must be 0 to less than half"},
        {"negative time", [](json& j) { Board(j, "_ClassicHard", 15)["timer"] = -5; },
         "mode \"_ClassicHard\", board 15, field \"timer\""},
        {"negative search", [](json& j) { Board(j, "ArcadeNoMistake", 2)["timeb4Search"] = -1; },
         "field \"timeb4Search\""},
        {"unknown mode", [](json& j) { Board(j, "_ClassicEasy", 3)["Mode"] = "Gravityy"; },
         "field \"Mode\": \"Gravityy\" is not a mode"},
        {"mode of another object",
         [](json& j) { Board(j, "_ClassicEasy", 3)["Mode"] = "ClassicHard"; },
         "does not match its mode object"},
        {"unknown size", [](json& j) { Board(j, "_ClassicEasy", 5)["matrixSize"] = "Huge"; },
         "field \"matrixSize\": \"Huge\""},
        {"custom fields on a preset", [](json& j) { Board(j, "_ClassicEasy", 5)["rowItems"] = 4; },
         "only for a Custom board"},
        {"too wide", [](json& j) { Board(j, "_ClassicEasy", 1)["columnItem"] = 20; },
         "does not fit the play area"},
        {"text for a number", [](json& j) { Board(j, "_ClassicEasy", 2)["timer"] = "300"; },
         "field \"timer\": must be a number, not string"},
        {"number for a flag", [](json& j) { Board(j, "_ClassicEasy", 2)["isAutoSearch"] = 1; },
         "field \"isAutoSearch\": must be true or false"},
        {"fraction for a count", [](json& j) { j["modes"]["_ClassicEasy"]["Hint"] = 1.5; },
         "mode \"_ClassicEasy\", field \"Hint\": must be a whole number"},
        {"huge count", [](json& j) { j["modes"]["_ClassicEasy"]["Swap"] = 1e12; },
         "field \"Swap\""},
        {"typo", [](json& j) { Board(j, "_ClassicEasy", 2)["timmer"] = 3; },
         "field \"timmer\": is not a known field"},
        {"missing field", [](json& j) { Board(j, "_ClassicEasy", 2).erase("timer"); },
         "board 2, field \"timer\": is missing"},
        {"missing mode", [](json& j) { j["modes"].erase("ArcadeExplosion"); },
         "mode \"ArcadeExplosion\" is missing"},
        {"extra mode", [](json& j) { j["modes"]["Gravity"] = json::object(); },
         "\"Gravity\" is not a mode object"},
        {"shared name",
         [](json& j) { j["modes"]["_ClassicHard"]["GameModeName"] = "Classic Easy"; },
         "mode \"_ClassicHard\", field \"GameModeName\""},
        {"empty name", [](json& j) { j["modes"]["_ClassicHard"]["GameModeName"] = ""; },
         "field \"GameModeName\": must be 1 to 64 characters"},
        {"no boards", [](json& j) { j["modes"]["_ClassicHard"]["levels"] = json::array(); },
         "field \"levels\": must hold 1 to"},
        {"board not an object", [](json& j) { j["modes"]["_ClassicHard"]["levels"][0] = 5; },
         "mode \"_ClassicHard\", board 1: must be an object"},
        {"root not an object", [](json& j) { j = json::array(); }, "the file must hold one object"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new copy for each case, or the first edit would make all later cases fail for its
        // reason.
        json j = Builtin();
        c.edit(j);
        // Goes back to text, so the edit passes through the same entry point as a real file.
        game::LevelDataResult r = game::ParseLevelData(j.dump());
        EXPECT_FALSE(r);
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
        // Searching backwards from position 0 matches only at the start, so this checks the prefix
        // of the message.
        EXPECT_EQ(r.error.rfind("level data", 0), 0u) << r.error;
    }
}

// Locked couples are dealt only in Explosion, so the smallest board is fine in every other mode.
TEST(LevelData, OnePairBoardOutsideExplosionNeedsNoLockedCoupleRoom) {
    json j = Builtin();
    // Replaces the whole board so that no field of the built-in one is left. The same 1 x 2 layout
    // is refused in Explosion.
    Board(j, "_ClassicEasy", 1) = {
        {"Mode", "ClassicEasy"}, {"matrixSize", "Custom"}, {"rowItems", 1}, {"columnItem", 2},
        {"sizeOfItem", 1},       {"maxTypeOfItems", 1},    {"timer", 60}};
    game::LevelDataResult r = game::ParseLevelData(j.dump());
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.data->Find("_ClassicEasy")->Levels[0].TileCount(), 2);
}

TEST(LevelData, RefusesTextThatIsNotJson) {
    // Covers empty text, text cut short, extra text after a complete value, and bytes that cannot
    // occur in UTF-8. Each must come back as an error with a message, not as an exception.
    for (const char* text : {"", "{", "[1,2", "{\"modes\": {}} trailing", "\xff\xfe"}) {
        game::LevelDataResult r = game::ParseLevelData(text);
        EXPECT_FALSE(r) << text;
        EXPECT_FALSE(r.error.empty());
    }
    EXPECT_NE(game::ParseLevelData("{").error.find("not valid JSON"), std::string::npos);
}

// Gives each test its own folder for level files and an engine whose log can be captured.
class LevelFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id separates programs running at once, and the test name separates the tests
        // within one program.
        dir = std::filesystem::temp_directory_path() /
              ("pairlane_levels_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // The path is kept outside the fixture. Left set, it would send later tests to a file that
        // the next line deletes.
        game::SetLevelDataPath({});
        std::filesystem::remove_all(dir);
    }
    // Always writes the same name, so a second call in one test replaces the first file.
    std::filesystem::path Write(const std::string& text) {
        auto p = dir / "levels.json";
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before the path is returned.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    std::filesystem::path dir;
    engine::Engine engine{{.echoLogToStderr = false}};  // whose log the captures listen to
};

TEST_F(LevelFileTest, AGoodFileIsUsed) {
    json j = Builtin();
    // A message unlike the built-in one shows which source was used; an unchanged file would look
    // the same as the fallback.
    j["modes"]["_ClassicEasy"]["Message"] = "From the file";
    auto path = Write(j.dump());
    engine::LogCapture log;
    LevelData d = game::LoadLevelData(path);
    EXPECT_EQ(d.Find("_ClassicEasy")->Message, "From the file");
    // The second way in: the path is set once and CurrentLevelData finds the file through it.
    game::SetLevelDataPath(path);
    EXPECT_EQ(game::CurrentLevelData().Find("_ClassicEasy")->Message, "From the file");
}

TEST_F(LevelFileTest, ABadOrMissingFileIsLoggedAndTheCompiledCopyUsed) {
    json j = Builtin();
    // One bad board rejects the whole file. The result must equal the built-in table, with nothing
    // taken over from the other boards.
    Board(j, "_ClassicMedium", 7)["timer"] = -1;
    auto path = Write(j.dump());
    {
        engine::LogCapture log;
        EXPECT_EQ(game::LoadLevelData(path), game::BuiltinLevelData());
        EXPECT_TRUE(log.ContainsSubstring("mode \"_ClassicMedium\", board 7, field \"timer\""));
        EXPECT_TRUE(log.ContainsSubstring("using the built-in levels"));
    }
    {
        // A new capture, so the lines of the first load cannot satisfy this check.
        engine::LogCapture log;
        EXPECT_EQ(game::LoadLevelData(dir / "absent.json"), game::BuiltinLevelData());
        EXPECT_TRUE(log.ContainsSubstring("cannot read"));
    }
}

// A folder or a pipe in place of the file is named as such; a pipe never holds up the game.
TEST_F(LevelFileTest, AFolderOrPipeInPlaceOfTheFileIsRefusedByName) {
    std::filesystem::create_directories(dir / "folder.json");
    // Nothing ever opens the pipe for writing, so a plain blocking open for reading would wait for
    // ever.
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0644), 0);
    for (const auto& [name, what] :
         {std::pair{"folder.json", "a folder"}, {"pipe.json", "a pipe"}}) {
        SCOPED_TRACE(name);
        std::filesystem::path path = dir / name;
        // The path appears twice, once in the general message and once in the reason in brackets.
        std::string expected = "level data: cannot read " + path.string() + " (" + path.string() +
                               " is " + what + ", not a regular file); using the built-in levels";
        // In a child, so a read that waits fails the test instead of hanging it.
        auto status = RunInChild([&] {
            // The capture has to be made inside the child, where the load writes its log lines.
            engine::LogCapture log;
            bool builtin = game::LoadLevelData(path) == game::BuiltinLevelData();
            // Only the exit status comes back from the child, so both conditions are folded into
            // it: 0 when the fallback was used and the exact line was logged.
            return builtin && log.Contains(expected) ? 0 : 1;
        });
        // An empty status means the child gave no result in time, which is kept apart from a wrong
        // result.
        ASSERT_TRUE(status.has_value()) << "reading the level file waited";
        EXPECT_EQ(*status, 0);
    }
}

}  // namespace
}  // namespace scenes_test
