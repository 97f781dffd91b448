#pragma once

#include <vector>

#include "game/common/types.h"

namespace game {

// Keeps one background, picked at random, and removes the others.
class BG : public Behaviour {
public:
    std::vector<Image*> backGround;  // each on its own object

protected:
    void Start() override;
};

}  // namespace game
