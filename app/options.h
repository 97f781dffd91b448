#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/common/types.h"
#include "game/desktop/desktop_platform.h"

namespace frontend {

// The program's name: on its command line and as the name of its data folder.
inline constexpr const char* kProgramName = "pairlane";

// What the command line asks for.
struct Options {
    std::optional<uint64_t> seed;
    std::string dataDir;    // empty: the default data folder
    std::string levelData;  // empty: the installed level file
    std::string channel = "desktop";
    game::desktop::AdTiming ads = game::desktop::AdTiming::normal;
    std::optional<game::GameMode> mode;  // straight into the play scene of this mode
    bool headless = false;
    std::optional<uint64_t> frames;
    std::string screenshot;
    bool autoplay = false;
    std::optional<int> levels;
    std::string report;
    int width = 1280;  // window (or headless picture) size in pixels
    int height = 720;
    bool fullscreen = false;
    bool verbose = false;  // the terminal shows the game's diagnostic lines too
    // Headless runs draw every n-th frame (0: only the screenshot); for measurements.
    int headlessDrawEvery = 0;
};

struct ParsedOptions {
    Options options;
    // Set when the program should end at once (help, a bad option) with this exit code, after
    // printing `message` (to stdout for help, to stderr for an error).
    std::optional<int> exitCode;
    std::string message;
};

ParsedOptions ParseOptions(int argc, const char* const* argv);
ParsedOptions ParseOptions(const std::vector<std::string>& args);  // args without the program

// The modes that --mode accepts, by their enum names.
std::optional<game::GameMode> ParseModeName(const std::string& name);

}  // namespace frontend
