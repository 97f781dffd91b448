#pragma once

#include <vector>

#include "app/game_session.h"
#include "app/level_tracker.h"
#include "app/options.h"

namespace frontend {

// What a run did (tests look at it).
struct RunResult {
    int exitCode = 0;
    uint64_t frames = 0;
    std::vector<LevelResult> levels;
};

// The whole game, until the window closes or a limit of the options is reached.
RunResult Run(const Options& options, const FrameProbe& probe = {});

// The program: parses the command line and runs.
int Main(int argc, char** argv);

}  // namespace frontend
