#pragma once

#include <string>

#include "game/common/types.h"

namespace game {

// Writes the smoothed frame time and frame rate into the text on its object.
class FPSDisplay : public Behaviour {
public:
    // "{0:0.0} ms ({1:0.} fps)": milliseconds with one decimal, frames per second whole.
    static std::string Format(float smoothedSeconds);

protected:
    void Start() override;
    void Update() override;
    void OnGUI() override;

private:
    float deltaTime = 0;  // smoothed frame time, seconds
    Text* fpstxt = nullptr;
};

}  // namespace game
