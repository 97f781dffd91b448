#include "app/app.h"

#include <cstdio>

namespace frontend {

RunResult Run(const Options& options, const FrameProbe& probe) {
    RunResult result;
    GameSession session(options);
    if (!session.ok()) {
        result.exitCode = 1;
        return result;
    }
    while (session.Frame(probe)) {
    }
    result.exitCode = session.Finish();
    result.frames = session.frames();
    result.levels = session.tracker().results();
    return result;
}

int Main(int argc, char** argv) {
    ParsedOptions parsed = ParseOptions(argc, argv);
    if (parsed.exitCode) {
        std::fputs(parsed.message.c_str(), *parsed.exitCode == 0 ? stdout : stderr);
        return *parsed.exitCode;
    }
    return Run(parsed.options).exitCode;
}

}  // namespace frontend
