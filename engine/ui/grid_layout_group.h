#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

// Lays out its active UI children in a grid of fixed column count, filling rows from the top-left,
// left to right then top to bottom, with the same pitch across and down; the block is centred on
// the object. Switching it off freezes the children where they are.
class GridLayoutGroup : public Behaviour {
public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    int constraintCount = 1;  // columns
    void SetLayoutNow();

protected:
    void LayoutPass() override { SetLayoutNow(); }
};

}  // namespace engine
