#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/game_run.h"
#include "engine/core/game_object.h"
#include "engine/render/draw_list.h"

namespace frontend {

class FrameRenderer;
class Gamepads;
class MixerAudioBackend;

// One run of the game through SDL: a window (or an offscreen picture), sound, gamepads, mouse,
// touch and keys around the run itself, advanced a frame at a time.
class GameSession {
public:
    explicit GameSession(const Options& options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // False when the session could not start (no display, ...); `error` says why, in one line.
    bool ok() const { return ok_; }
    const std::string& error() const { return run_->error(); }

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
    int Finish() { return run_->Finish(); }

    engine::Engine& engine() { return run_->engine(); }
    FrameRenderer& renderer() { return *renderer_; }
    InputRouter& input() { return run_->input(); }
    const Letterbox& box() const { return run_->box(); }
    const LevelTracker& tracker() const { return run_->tracker(); }
    uint64_t frames() const { return run_->frames(); }

private:
    struct Sdl;
    bool Open();
    void HandleEvents(double seconds);
    void Resized();

    std::unique_ptr<GameRun> run_;
    bool ok_ = false;
    std::unique_ptr<Sdl> sdl_;
    std::unique_ptr<FrameRenderer> renderer_;
    std::unique_ptr<MixerAudioBackend> audio_;
    std::unique_ptr<Gamepads> gamepads_;
    bool frameTime_ = false;
    // An object of the scene last seen: gone once another scene (or the same one again) loads.
    engine::Ref<engine::GameObject> sceneMark_;
};

}  // namespace frontend
