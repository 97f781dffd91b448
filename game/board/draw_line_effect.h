#pragma once

#include <string>

#include "game/common/types.h"

namespace game {

// Draws the board's last link as up to three straight lines, one per segment, then parks itself
// switched off under the board's effect container.
class DrawLineEffect : public Behaviour {
public:
    std::string material;  // the look of all three lines
    LineRenderer* lr1 = nullptr;
    LineRenderer* lr2 = nullptr;
    LineRenderer* lr3 = nullptr;
    float duration = 0.5f;  // scaled seconds on screen
    float width = 0.2f;     // world units, both ends

    // Reads the path from the board as it stands now.
    void DrawLine();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    Routine DelayCo();
};

}  // namespace game
