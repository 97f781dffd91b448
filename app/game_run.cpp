#include "app/game_run.h"

#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>

#include "app/auto_player.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "game/desktop/desktop_platform.h"
#include "game/rules/global_value.h"
#include "game/scenes/level_data.h"
#include "game/scenes/scene_names.h"
#include "game/scenes/scenes.h"
#include "game/services/audio_synth.h"
#include "game/services/orvane_sdk_manager.h"

namespace frontend {
namespace {

volatile std::sig_atomic_t g_stopRequested = 0;

// The first SIGINT or SIGTERM asks the frame loop to end the run, saving on the way out; a
// second one, should the way out ever hang, ends the process the default way.
extern "C" void OnStopSignal(int sig) {
    if (g_stopRequested) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    g_stopRequested = 1;
}

// Without SA_RESTART, so a signal also cuts short a system call that waits.
struct sigaction StopOn(int sig) {
    struct sigaction action = {};
    struct sigaction old = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, &old);
    return old;
}

// How long the last save may wait for a settings file that another program holds: a stop
// signal must end the game within a second.
constexpr std::chrono::milliseconds kExitSaveWait{500};

}  // namespace

// The signal handlers the run replaced, put back when it ends.
struct GameRun::Signals {
    struct sigaction oldInt = StopOn(SIGINT);
    struct sigaction oldTerm = StopOn(SIGTERM);
    ~Signals() {
        sigaction(SIGINT, &oldInt, nullptr);
        sigaction(SIGTERM, &oldTerm, nullptr);
    }
};

GameRun::GameRun(const Options& options) : options_(options) {
    g_stopRequested = 0;
    signals_ = std::make_unique<Signals>();
}

bool GameRun::OpenData() {
    const Options& o = options_;
    // The engine comes first: the log, the settings store, the seed and the sound are its.
    seed_ = o.seed.value_or(
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    engine_ = std::make_unique<engine::Engine>(engine::EngineSettings{.seed = seed_});
    engine::Logger& log = engine_->log();
    // The game's own diagnostic lines are for the log file; a player's terminal stays quiet.
    log.SetStderrLevel(o.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    engine::DataFolder::SetApplicationName(kProgramName);
    if (!o.dataDir.empty()) engine::DataFolder::Override(o.dataDir);
    std::filesystem::path data = engine::DataFolder::Path();
    log.OpenFile(data / "pairlane.log");
    // Two games on one folder would overwrite each other's progress key by key. The second one
    // says so and ends (a dialog when it would have had a window) rather than play on with
    // progress that it could never keep: the player closes the other game or picks another
    // folder. The system drops the lock when a game ends in any way, a crash included.
    std::string why;
    bool held = false;
    folderLock_ = engine::FileLock::TryTake(data / "pairlane.lock", &why, &held);
    if (!folderLock_ && held) {
        Fail("pairlane: another game is already using the data folder " + data.string() + " (" +
                 why + "); close it first, or start with --data-dir OTHER_FOLDER",
             !o.headless);
        return false;
    }
    // A folder where not even the lock can be made will not take the settings either; the
    // settings store says why and the run keeps its progress in memory.
    if (!folderLock_) log.Error("pairlane: cannot lock the data folder: " + why);
    engine::Preferences::Of(*engine_).Open(data / "settings.sqlite3");
    game::SetLevelDataPath(o.levelData);
    return true;
}

void GameRun::Fail(std::string error, bool dialog) {
    error_ = std::move(error);
    errorDialog_ = dialog;
}

void GameRun::ReportFailure() const {
    std::fprintf(stderr, "%s\n", error_.c_str());
    if (!engine_) return;
    // The log file gets the line too; stderr has it already.
    engine::Logger& log = engine_->log();
    log.SetEchoToStderr(false);
    log.Error(error_);
    log.SetEchoToStderr(true);
}

void GameRun::LogStart() const {
    engine::Log::Info("pairlane: seed " + std::to_string(seed_) + ", data in " +
                      engine::DataFolder::Path().string());
}

void GameRun::Start(int outputWidth, int outputHeight, engine::AudioBackend* audio) {
    const Options& o = options_;
    engine::AudioService& sound = engine::AudioService::Of(*engine_);
    sound.SetBackend(audio);
    if (audio) audio->SetMasterVolume(sound.volume());

    input_ = std::make_unique<InputRouter>();
    Resize(outputWidth, outputHeight);
    game::RegisterPackagedAudio();
    game::RegisterGameScenes(*engine_);
    game::desktop::DesktopSettings platform;
    platform.channel = o.channel;
    platform.adTiming = o.ads;
    platform.onExit = [this] { quit_ = true; };  // the exit dialog's Quit: ends the run and saves
    game::desktop::InstallDesktopPlatform(*engine_, platform);
    if (o.mode) {
        // Straight into a level: the bridge object the start-up scene would have made first.
        game::GlobalValue::gameMode = *o.mode;
        game::MakeSdkBridgeObject(*engine_);
        engine_->LoadScene(game::kPlaySceneName);
    } else {
        engine_->LoadScene(game::kStartupScene);
    }
    if (o.autoplay) {
        player_ = std::make_unique<AutoPlayer>(
            [this](engine::Vec2 world) {
                return input_->TapWorld(*engine_, box_, world) != nullptr;
            },
            o.mode.value_or(game::GameMode::ClassicEasy));
    }
}

void GameRun::Resize(int outputWidth, int outputHeight) {
    box_ = Letterbox(outputWidth, outputHeight);
    engine_->screenWidth = outputWidth;
    engine_->screenHeight = outputHeight;
}

bool GameRun::stopRequested() const {
    return quit_ || g_stopRequested;
}

bool GameRun::Step(double seconds, const FrameProbe& probe) {
    const Options& o = options_;
    if (player_) player_->Act(*engine_, tracker_);
    engine_->Step(seconds);
    ++frames_;
    tracker_.Observe(*engine_);
    bool last = (o.frames && frames_ >= *o.frames) ||
                (o.levels && tracker_.closedLevels() >= *o.levels) || g_stopRequested;
    if (probe && !probe(*engine_, *input_, box_)) last = true;
    return last;
}

int GameRun::Finish() {
    if (finished_) return 0;
    finished_ = true;
    if (!input_) return 1;  // a run that never started has nothing to finish
    int code = 0;
    tracker_.Finish();
    if (!options_.report.empty()) {
        std::string why;
        if (!tracker_.WriteReport(options_.report, &why)) {
            engine::Log::Error("pairlane: cannot write the report " + options_.report + ": " + why);
            code = 1;
        }
    }
    if (!engine::Preferences::Of(*engine_).SaveBeforeExit(kExitSaveWait)) code = 1;
    return code;
}

void GameRun::CloseGame() {
    // The platform stand-in goes before the engine whose overlays it holds.
    if (engine_) game::desktop::UninstallDesktopPlatform();
    player_.reset();
    input_.reset();
    // The engine takes its settings store and log file with it; its sources end silently on the
    // sound device, which goes after it.
    engine_.reset();
}

GameRun::~GameRun() {
    Finish();
    CloseGame();
    signals_.reset();
    folderLock_.reset();
}

}  // namespace frontend
