#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/letterbox.h"
#include "app/level_tracker.h"
#include "app/options.h"
#include "engine/core/game_object.h"
#include "engine/platform/files.h"
#include "engine/render/draw_list.h"

namespace engine {
class Engine;
}

namespace frontend {

class AutoPlayer;
class FrameRenderer;
class Gamepads;
class InputRouter;
class MixerAudioBackend;

// A hook for tests and measurements that drive a run from inside: called after each engine
// step (and after the built-in player), before the frame is drawn. Returning false ends the run.
using FrameProbe =
    std::function<bool(engine::Engine& engine, InputRouter& input, const Letterbox& box)>;

// One run of the game: data folder, settings, window (or an offscreen picture), sound, the
// scenes, the input and the built-in player, advanced a frame at a time.
class GameSession {
public:
    explicit GameSession(const Options& options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // False when the session could not start (no display, ...); `error` says why, in one line.
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    // One frame: window events, the built-in player, the engine step, the level tracker, the
    // probe, drawing, presenting and pacing. False once the run is over.
    bool Frame(const FrameProbe& probe = {});
    // Draws the current frame into the output (without presenting it).
    void Draw();
    // What Draw() draws: the scenes' draw list, less the frame-time readout unless it is
    // switched on, and the keyboard's focus frame.
    std::vector<engine::DrawItem> DrawItems() const;
    // The frame-time readout of the play screen (F3): off at the start of every run.
    void ToggleFrameTime() { frameTime_ = !frameTime_; }
    // Ends the run: takes in the last level, writes the report, saves the settings. Returns
    // the exit code.
    int Finish();

    engine::Engine& engine() { return *engine_; }
    FrameRenderer& renderer() { return *renderer_; }
    InputRouter& input() { return *input_; }
    const Letterbox& box() const { return box_; }
    const LevelTracker& tracker() const { return tracker_; }
    uint64_t frames() const { return frames_; }

private:
    struct Sdl;
    bool Open();
    void HandleEvents(double seconds);
    void Resized();

    Options options_;
    std::optional<engine::FileLock> folderLock_;  // one game per data folder
    bool ok_ = false;
    bool quit_ = false;
    bool showErrorDialog_ = false;
    bool finished_ = false;
    std::string error_;
    std::unique_ptr<Sdl> sdl_;
    std::unique_ptr<FrameRenderer> renderer_;
    std::unique_ptr<MixerAudioBackend> audio_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<InputRouter> input_;
    std::unique_ptr<Gamepads> gamepads_;
    std::unique_ptr<AutoPlayer> player_;
    LevelTracker tracker_;
    Letterbox box_{1, 1};
    uint64_t frames_ = 0;
    bool frameTime_ = false;
    // An object of the scene last seen: gone once another scene (or the same one again) loads.
    engine::Ref<engine::GameObject> sceneMark_;
};

}  // namespace frontend
