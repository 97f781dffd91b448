#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/input_router.h"
#include "app/letterbox.h"
#include "app/level_tracker.h"
#include "app/options.h"
#include "engine/platform/files.h"

namespace engine {
class AudioBackend;
class Engine;
}  // namespace engine

namespace frontend {

class AutoPlayer;

// Scaled seconds per frame of a run without a window: the same pace on every machine.
inline constexpr double kHeadlessStep = 1.0 / 30.0;

// A hook for tests and measurements that drive a run from inside: called after each engine
// step (and after the built-in player), before the frame is drawn. Returning false ends the run.
using FrameProbe =
    std::function<bool(engine::Engine& engine, InputRouter& input, const Letterbox& box)>;

// What a run did (tests look at it).
struct RunResult {
    int exitCode = 0;
    uint64_t frames = 0;
    std::vector<LevelResult> levels;
};

// One run of the game apart from its devices: the data folder and its lock, the settings, the
// seed, the engine with its scenes and the platform stand-in, the input router, the built-in
// player and the level tracker, advanced a step at a time. A front end opens its output between
// OpenData() and Start(), feeds input to input() and draws what the engine shows; the null front
// end does neither. The first SIGINT or SIGTERM during the run asks it to end, saving.
class GameRun {
public:
    explicit GameRun(const Options& options);
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // Takes the data folder, opens the settings, seeds the random source. False when another
    // game holds the folder; error() says why.
    bool OpenData();
    // Sets why the run could not start; `dialog` when a player who asked for a window should
    // see it in one.
    void Fail(std::string error, bool dialog);
    // Says why in one line on the terminal and in the log file.
    void ReportFailure() const;
    const std::string& error() const { return error_; }
    bool errorWantsDialog() const { return errorDialog_; }

    // Logs the seed and the data folder: once the output is open.
    void LogStart() const;
    // Makes the engine, the scenes and the built-in player for an output of this many pixels,
    // with this sound (none: silent).
    void Start(int outputWidth, int outputHeight, engine::AudioBackend* audio);
    void Resize(int outputWidth, int outputHeight);

    // The run should end now (the exit dialog's Quit, a signal, a window closed).
    bool stopRequested() const;
    void Quit() { quit_ = true; }
    bool over() const { return quit_; }
    // One frame: the built-in player, the engine step, the level tracker, the probe. True when
    // this was the run's last frame.
    bool Step(double seconds, const FrameProbe& probe);
    // Ends the run: takes in the last level, writes the report, saves the settings. Returns
    // the exit code.
    int Finish();
    // Takes the game down (the platform stand-in, the player, the engine), before the sound
    // device and the window go.
    void CloseGame();

    const Options& options() const { return options_; }
    engine::Engine& engine() { return *engine_; }
    const engine::Engine& engine() const { return *engine_; }
    InputRouter& input() { return *input_; }
    const InputRouter& input() const { return *input_; }
    const Letterbox& box() const { return box_; }
    const LevelTracker& tracker() const { return tracker_; }
    uint64_t frames() const { return frames_; }

private:
    Options options_;
    std::optional<engine::FileLock> folderLock_;  // one game per data folder
    uint64_t seed_ = 0;
    bool quit_ = false;
    bool finished_ = false;
    bool errorDialog_ = false;
    std::string error_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<InputRouter> input_;
    std::unique_ptr<AutoPlayer> player_;
    LevelTracker tracker_;
    Letterbox box_{1, 1};
    uint64_t frames_ = 0;
    struct Signals;
    std::unique_ptr<Signals> signals_;
};

// Frames a session until its run is over, then finishes it.
template <class Session>
RunResult RunToEnd(Session& session, const FrameProbe& probe) {
    RunResult result;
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

}  // namespace frontend
