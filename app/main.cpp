#include <cstdio>

#include "engine/core/engine.h"

int main() {
    engine::Engine eng;
    for (int i = 0; i < 3; ++i)
        eng.Step(1.0 / 30.0);
    std::printf("pairlane: headless run of %llu frames\n",
                static_cast<unsigned long long>(eng.frameCount()));
    return 0;
}
