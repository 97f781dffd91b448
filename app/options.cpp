/*
 * Turns command-line arguments into an Options value. CLI11 writes plain settings straight into
 * the result, while optional ones go through local variables and are copied only if they were
 * given. Help, version and errors all leave the parser as exceptions, which become an exit code
 * and a message, so callers should look at exitCode before using the options.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include <map>
#include <regex>
#include <sstream>

#include "game/version.h"

namespace frontend {
namespace {

// This one table feeds both the --mode check and ParseModeName, so a mode added here is accepted
// and converted alike. Being a map, it lists the names in alphabetical order.
const std::map<std::string, game::GameMode>& ModeNames() {
    using game::GameMode;
    static const std::map<std::string, GameMode> names = {
        {"ClassicEasy", GameMode::ClassicEasy}, {"ClassicMedium", GameMode::ClassicMedium},
        {"ClassicHard", GameMode::ClassicHard}, {"NoMistake", GameMode::NoMistake},
        {"Explosion", GameMode::Explosion},     {"TimeChallenge", GameMode::TimeChallenge},
    };
    return names;
}

}  // namespace

std::optional<game::GameMode> ParseModeName(const std::string& name) {
    auto it = ModeNames().find(name);
    if (it == ModeNames().end()) return std::nullopt;
    return it->second;
}

ParsedOptions ParseOptions(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // Starts at 1 to leave out the program's name, which the vector overload does not expect.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return ParseOptions(args);
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions out;
    // Options bound to `o` write directly into the result, so the defaults in the struct stay for
    // whatever is not given.
    Options& o = out.options;
    CLI::App app{
        "pairlane: a pair-connect tile puzzle. Tap two tiles with the same picture that a "
        "path of at most three straight lines joins.",
        kProgramName};
    app.set_version_flag("--version", std::string(kProgramName) + " " + game::kVersion);
    app.get_formatter()->column_width(30);
    app.footer(
        "Play with the mouse (or touch), the keys or a gamepad. Keys: arrows move the frame "
        "over the tiles, Tab steps through the buttons, Enter or Space taps, H hint, S swap, P "
        "pause, Esc closes what is open (pauses a level, asks to quit on the home screen), F3 "
        "frame time, F11 fullscreen. Gamepad: D-pad or left stick moves, A taps, B closes or goes "
        "back, X hint, "
        "Y swap, Start pauses, the shoulder buttons step through the buttons.");

    // A local with its option handle tells "not given" from a given value: --seed 0 sets the seed
    // to 0, while no --seed leaves it empty.
    uint64_t seed = 0;
    auto* seedOpt =
        app.add_option("--seed", seed, "Seed of the game's random source (replays a run)")
            ->check(CLI::NonNegativeNumber);
    app.add_option("--data-dir", o.dataDir,
                   "Folder for the settings store and the log (default: $XDG_DATA_HOME/pairlane)");
    app.add_option("--level-data", o.levelData,
                   "Level file to play instead of the installed levels.json");
    app.add_option("--channel", o.channel, "Store channel the platform side reports")
        ->capture_default_str();
    std::string ads = "normal";
    app.add_option("--ads", ads, "How simulated video adverts run")
        ->check(CLI::IsMember({"instant", "normal", "never", "fail"}))
        ->capture_default_str();
    std::string mode;
    std::vector<std::string> modeNames;
    for (auto& [name, m] : ModeNames())
        modeNames.push_back(name);
    auto* modeOpt = app.add_option("--mode", mode,
                                   "Open this mode's level at once, skipping the start-up and "
                                   "home screens")
                        ->check(CLI::IsMember(modeNames));
    app.add_flag("--headless", o.headless,
                 "No window and no sound: fixed 1/30 s frames as fast as the machine allows");
    uint64_t frames = 0;
    // Zero is refused here, so a frame limit that is present is at least 1.
    auto* framesOpt = app.add_option("--frames", frames, "Stop after this many frames")
                          ->check(CLI::PositiveNumber);
    app.add_option("--screenshot", o.screenshot, "Save the last frame as a PNG file");
    // The check refuses 0 on the command line, so the field's default of 0 can only mean that the
    // option was not given.
    app.add_option("--draw-every", o.headlessDrawEvery,
                   "Headless runs draw every N-th frame into the off-screen picture (to measure "
                   "drawing; by default only the screenshot is drawn)")
        ->check(CLI::PositiveNumber);
    app.add_flag("--autoplay", o.autoplay,
                 "A built-in player plays: presses play, links pairs, moves on after each level");
    int levels = 0;
    auto* levelsOpt =
        app.add_option("--levels", levels, "Stop after this many finished levels (won or lost)")
            ->check(CLI::PositiveNumber);
    app.add_option("--report", o.report,
                   "Write a JSON report of every finished level here when the run ends");
    std::string size;
    app.add_option("--size", size, "Window (or headless picture) size, e.g. 1280x720");
    app.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 toggles)");
    app.add_flag("--verbose", o.verbose,
                 "Show every log line in the terminal, not only warnings and errors (the log "
                 "file always has them all)");

    // CLI11's vector overload takes its arguments from the back, so they go in reversed: "--seed
    // 7" is passed as "7", "--seed".
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    std::ostringstream outStream, errStream;
    try {
        app.parse(reversed);
        // The size is checked inside the try block so that a bad one takes the same way out as
        // CLI11's own errors.
        if (!size.empty()) {
            std::smatch m;
            // Two to five digits a side keep std::stoi far from overflow. "1280x720" yields 1280
            // and 720; "5x720" already fails here.
            static const std::regex re(R"((\d{2,5})x(\d{2,5}))");
            if (!std::regex_match(size, m, re))
                throw CLI::ValidationError("--size", "expects WIDTHxHEIGHT, e.g. 1280x720");
            o.width = std::stoi(m[1]);
            o.height = std::stoi(m[2]);
            // The pattern still lets sizes such as 100x100 or 99999x99999 through; this range
            // turns them away.
            if (o.width < 160 || o.height < 90 || o.width > 16384 || o.height > 16384)
                throw CLI::ValidationError("--size", "must be between 160x90 and 16384x16384");
        }
    } catch (const CLI::ParseError& e) {
        // CLI11 writes help and version text to the first stream with code 0, and errors to the
        // second with a nonzero code, so the code decides which text becomes the message.
        int code = app.exit(e, outStream, errStream);
        out.exitCode = code;
        out.message = code == 0 ? outStream.str() : errStream.str();
        return out;
    }
    // An option handle converts to true only if the option appeared in the arguments.
    if (*seedOpt) o.seed = seed;
    if (*framesOpt) o.frames = frames;
    if (*levelsOpt) o.levels = levels;
    // The IsMember check has already limited the name to the table's keys, so this lookup finds
    // it.
    if (*modeOpt) o.mode = ParseModeName(mode);
    o.ads = game::desktop::ParseAdTiming(ads).value_or(game::desktop::AdTiming::normal);
    return out;
}

}  // namespace frontend
