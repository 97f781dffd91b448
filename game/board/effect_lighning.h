#pragma once

#include "game/common/types.h"

namespace game {

// Draws the board's last link as one polyline (the lightning look), then parks itself switched
// off under the board's effect container.
class EffectLighning : public Behaviour {
public:
    LineRenderer* lightning = nullptr;  // material and width are the template's

    // Reads the path from the board as it stands now.
    void CreateEffect();

protected:
    void OnEnable() override;

private:
    Routine DelayCo();
};

}  // namespace game
