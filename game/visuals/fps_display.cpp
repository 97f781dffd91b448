#include "game/visuals/fps_display.h"
#include "engine/core/facades.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace game {

std::string FPSDisplay::Format(float smoothedSeconds) {
    double ms = static_cast<double>(smoothedSeconds) * 1000.0;
    // No frame measured yet: show no rate rather than an infinite one.
    double fps = smoothedSeconds > 0 ? 1.0 / static_cast<double>(smoothedSeconds) : 0.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)", ms, std::round(fps));
    return buf;
}

void FPSDisplay::Start() {
    fpstxt = gameObject().GetComponent<Text>();
}

// The real duration of the frame, so a paused game still shows its frame rate.
void FPSDisplay::Update() {
    deltaTime += (Time::unscaledDeltaTime() - deltaTime) * 0.1f;
}

void FPSDisplay::OnGUI() {
    if (fpstxt) fpstxt->text = Format(deltaTime);
}

}  // namespace game
