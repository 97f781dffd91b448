#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/board/matrix_size.h"
#include "game/common/types.h"

namespace game {

// One level's board: the values a board object of the play scene is given.
struct BoardData {
    GameMode Mode = GameMode::ClassicEasy;
    MatrixSize matrixSize = MatrixSize::Small;
    int rowItems = 7;       // Custom only
    int columnItem = 12;    // Custom only
    float sizeOfItem = 35;  // Custom only, canvas units
    int maxTypeOfItems = 30;
    float timer = 300;  // seconds
    float timeb4Search = 10;
    bool isAutoSearch = true;
    int ArcadeExplosionItems = 2;
    int ArcadeExplosionItemsLockedCouple = 1;

    MatrixGeometry Grid() const;  // the preset's, or the Custom fields
    int Columns() const { return Grid().columns; }
    int Rows() const { return Grid().rows; }
    float CellSize() const { return Grid().cellSize; }
    int TileCount() const { return Grid().TileCount(); }
    bool operator==(const BoardData&) const = default;
};

// One mode object of the play scene and its boards, level 1 first.
struct ModeData {
    std::string objectName;  // "_ClassicEasy", ..., "ArcadeTimeChallenge"
    GameMode mode = GameMode::ClassicEasy;
    std::string GameModeName;  // keys the stored progress: keep it stable
    std::string Message;
    bool isTimeChallenge = false;
    int Hint = 9;
    int Swap = 15;
    std::vector<BoardData> Levels;
    bool operator==(const ModeData&) const = default;
};

struct LevelData {
    std::vector<ModeData> modes;  // in the order of kModeObjects
    const ModeData* Find(std::string_view objectName) const;
    bool operator==(const LevelData&) const = default;
};

// The mode objects of the play scene, in the order the mode manager switches them, with the
// mode each stands for.
struct ModeObjectInfo {
    const char* objectName;
    GameMode mode;
};
inline constexpr ModeObjectInfo kModeObjects[6] = {
    {"_ClassicEasy", GameMode::ClassicEasy},  {"_ClassicMedium", GameMode::ClassicMedium},
    {"_ClassicHard", GameMode::ClassicHard},  {"ArcadeNoMistake", GameMode::NoMistake},
    {"ArcadeExplosion", GameMode::Explosion}, {"ArcadeTimeChallenge", GameMode::TimeChallenge},
};

// Limits a board must keep so that its deck fits and it shows between the HUD rows.
struct BoardLimits {
    static constexpr int kPictures = 40;           // pictures the deck can draw from
    static constexpr float kPlayWidth = 1920;      // canvas units, lane included
    static constexpr float kPlayHeight = 910;      // canvas units between the HUD rows
    static constexpr int kMaxLevelsPerMode = 100;  // a sanity bound on the file
    static constexpr float kMaxSeconds = 86400;
    static constexpr size_t kMaxFileBytes = 1u << 20;
};

// Either the checked data or one line that names the mode, the board and the field at fault.
struct LevelDataResult {
    std::optional<LevelData> data;
    std::string error;
    explicit operator bool() const { return data.has_value(); }
};

// Never throws; any text is either accepted whole or refused with a message.
LevelDataResult ParseLevelData(std::string_view json);

// The copy of the level data compiled into the program.
std::string_view BuiltinLevelDataJson();
const LevelData& BuiltinLevelData();

// The level data the play scene uses: the file at the explicit path when one is set, else
// ../share/pairlane/levels.json from the program's own folder. A file that is missing or refused
// is logged and the compiled-in copy is used instead, so the game always starts.
void SetLevelDataPath(const std::filesystem::path& file);  // empty: back to the search
const LevelData& CurrentLevelData();
// Loads from `file` (or the search when empty); logs and falls back on failure.
LevelData LoadLevelData(const std::filesystem::path& file);

}  // namespace game
