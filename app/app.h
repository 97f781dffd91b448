#pragma once

#include "app/game_run.h"
#include "app/game_session.h"
#include "app/options.h"

namespace frontend {

// The whole game through SDL, until the window closes or a limit of the options is reached.
RunResult Run(const Options& options, const FrameProbe& probe = {});

// The program: parses the command line and runs; headless runs that draw nothing go through the
// null front end and touch no SDL.
int Main(int argc, char** argv);

}  // namespace frontend
