#pragma once

#include <optional>
#include <string_view>

namespace game {

enum class MatrixSize { Custom = 0, Large = 1, Medium = 2, Small = 3 };

// Preset grid sizes; cell sizes in the grid layout's (canvas) units.
struct MatrixDefault {
    static constexpr int LargeColumn = 16, LargeRow = 9;
    static constexpr float LargeSize = 79;
    static constexpr int MediumColumn = 14, MediumRow = 8;
    static constexpr float MediumSize = 89;
    static constexpr int SmallColumn = 12, SmallRow = 7;
    static constexpr float SmallSize = 101;
};

// A board's grid: square cells of `cellSize` canvas units.
struct MatrixGeometry {
    int columns = 0;
    int rows = 0;
    float cellSize = 0;
    constexpr int TileCount() const { return columns * rows; }
};

// Every grid size with the name the level data gives it; a Custom row takes its geometry from the
// board (zero here).
struct MatrixSizeInfo {
    MatrixSize size;
    std::string_view name;
    MatrixGeometry preset;
};
inline constexpr MatrixSizeInfo kMatrixSizes[] = {
    {MatrixSize::Custom, "Custom", {}},
    {MatrixSize::Large,
     "Large",
     {MatrixDefault::LargeColumn, MatrixDefault::LargeRow, MatrixDefault::LargeSize}},
    {MatrixSize::Medium,
     "Medium",
     {MatrixDefault::MediumColumn, MatrixDefault::MediumRow, MatrixDefault::MediumSize}},
    {MatrixSize::Small,
     "Small",
     {MatrixDefault::SmallColumn, MatrixDefault::SmallRow, MatrixDefault::SmallSize}},
};

// The grid of a board of this size: the preset's, or `custom` for a Custom board. None for a
// value outside the enumeration (such a board makes no tiles).
constexpr std::optional<MatrixGeometry> GridOf(MatrixSize size, MatrixGeometry custom) {
    if (size == MatrixSize::Custom) return custom;
    for (const MatrixSizeInfo& info : kMatrixSizes)
        if (info.size == size) return info.preset;
    return std::nullopt;
}

// The size the level data names `name`, if any.
constexpr std::optional<MatrixSize> MatrixSizeByName(std::string_view name) {
    for (const MatrixSizeInfo& info : kMatrixSizes)
        if (info.name == name) return info.size;
    return std::nullopt;
}

}  // namespace game
