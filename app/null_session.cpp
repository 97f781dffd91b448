/*
 * Runs a game frame by frame at the fixed kHeadlessStep. If the data cannot be opened, the
 * constructor reports it and never starts the run, and Frame then returns false at once.
 */
#include "app/null_session.h"

namespace frontend {

NullSession::NullSession(const Options& options) : run_(std::make_unique<GameRun>(options)) {
    ok_ = run_->OpenData();
    if (!ok_) {
        run_->ReportFailure();
        return;
    }
    run_->LogStart();
    run_->Start(options.width, options.height, nullptr);
}

bool NullSession::Frame(const FrameProbe& probe) {
    if (!ok_ || run_->over()) return false;
    // A pending stop request ends the run before another step is played.
    if (run_->stopRequested()) {
        run_->Quit();
        return false;
    }
    if (run_->Step(kHeadlessStep, probe)) run_->Quit();
    return !run_->over();
}

RunResult RunNull(const Options& options, const FrameProbe& probe) {
    NullSession session(options);
    return RunToEnd(session, probe);
}

bool NeedsNoPixels(const Options& options) {
    return options.headless && options.screenshot.empty() && options.headlessDrawEvery == 0;
}

}  // namespace frontend
