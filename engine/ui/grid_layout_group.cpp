/*
 * Places the active rect children of one object in a centred grid, in child order, overwriting
 * their size and their x and y on every pass.
 */
#include "engine/ui/grid_layout_group.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {

void GridLayoutGroup::SetLayoutNow() {
    std::vector<Transform*> cells;
    Transform& self = transform();
    for (int i = 0; i < self.ChildCount(); ++i) {
        Transform& c = self.GetChild(i);
        if (c.isRect() && c.gameObject().activeSelf()) cells.push_back(&c);
    }
    if (cells.empty()) return;
    int cols = std::max(1, constraintCount);
    int n = static_cast<int>(cells.size());
    // Rounds up, so a part-filled last row counts: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows.
    int rows = (n + cols - 1) / cols;
    float pitchX = cellSize.x + spacing.x;
    float pitchY = cellSize.y + spacing.y;
    float width = cols * cellSize.x + (cols - 1) * spacing.x;
    float height = rows * cellSize.y + (rows - 1) * spacing.y;
    for (int k = 0; k < n; ++k) {
        int col = k % cols;
        int row = k / cols;
        Transform& c = *cells[static_cast<size_t>(k)];
        Vec3 p = c.localPosition();
        // With 3 columns 100 wide and spacing 10, width is 320 and the columns centre at -110, 0
        // and 110.
        c.SetLocalPosition({-width / 2 + cellSize.x / 2 + col * pitchX,
                            height / 2 - cellSize.y / 2 - row * pitchY, p.z});
        c.SetSize(cellSize);
    }
}

}  // namespace engine
