/*
 * Turns a command line into an exit code: parsing may settle the outcome alone, otherwise the
 * options choose between the SDL session and the null one, whose result holds the code.
 */
#include "app/app.h"

#include <cstdio>

#include "app/null_session.h"

namespace frontend {

RunResult Run(const Options& options, const FrameProbe& probe) {
    GameSession session(options);
    return RunToEnd(session, probe);
}

int Main(int argc, char** argv) {
    ParsedOptions parsed = ParseOptions(argc, argv);
    if (parsed.exitCode) {
        std::fputs(parsed.message.c_str(), *parsed.exitCode == 0 ? stdout : stderr);
        return *parsed.exitCode;
    }
    const Options& o = parsed.options;
    return (NeedsNoPixels(o) ? RunNull(o) : Run(o)).exitCode;
}

}  // namespace frontend
