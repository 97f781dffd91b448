#pragma once

#include <memory>

#include "app/game_run.h"

namespace frontend {

// The null front end: a run with no window, no picture, no sound and no devices, stepped at the
// headless pace; its only players are the built-in one and a probe. It needs no SDL at all.
class NullSession {
public:
    explicit NullSession(const Options& options);

    bool ok() const { return ok_; }
    const std::string& error() const { return run_->error(); }
    // One frame. False once the run is over.
    bool Frame(const FrameProbe& probe = {});
    int Finish() { return run_->Finish(); }

    const LevelTracker& tracker() const { return run_->tracker(); }
    uint64_t frames() const { return run_->frames(); }

private:
    std::unique_ptr<GameRun> run_;
    bool ok_ = false;
};

// A whole run through the null front end (the options' window size is the letterbox's).
RunResult RunNull(const Options& options, const FrameProbe& probe = {});

// Whether a run can go through the null front end: a headless one that draws nothing.
bool NeedsNoPixels(const Options& options);

}  // namespace frontend
