#include "app/game_session.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string_view>

#include "app/auto_player.h"
#include "app/frame_renderer.h"
#include "app/gamepad.h"
#include "app/input_router.h"
#include "app/mixer_audio.h"
#include "app/quiet_stderr.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/files.h"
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

constexpr double kHeadlessStep = 1.0 / 30.0;
constexpr int kDefaultFrameRate = 60;  // when the game asks for none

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

std::string NoDisplayMessage(const std::string& why) {
    return "pairlane: no display to open a window on (" + why +
           "); run with --headless to play without a window";
}

std::optional<InputRouter::Key> KeyOf(const SDL_KeyboardEvent& k) {
    using Key = InputRouter::Key;
    bool repeat = k.repeat != 0;
    auto once = [&](Key key) { return repeat ? std::nullopt : std::optional(key); };
    switch (k.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return once(Key::Escape);
        case SDLK_p:
            return once(Key::Pause);
        case SDLK_h:
            return once(Key::Hint);
        case SDLK_s:
            return once(Key::Swap);
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_TAB:
            return (k.keysym.mod & KMOD_SHIFT) ? Key::Previous : Key::Next;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE:
            return once(Key::Activate);
        default:
            return std::nullopt;
    }
}

// Keeps a steady frame rate with the wall clock; vsync (when there) paces on top of it.
class Pacer {
public:
    Pacer() : last_(Clock::now()), next_(last_) {}
    // Seconds since the previous call.
    double Tick() {
        auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        return dt;
    }
    void Wait(int fps) {
        auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / std::max(1, fps)));
        next_ += period;
        auto now = Clock::now();
        if (next_ < now - period) next_ = now;  // fell far behind: start the beat again
        while ((now = Clock::now()) < next_) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next_ - now);
            SDL_Delay(left.count() > 2 ? static_cast<Uint32>(left.count() - 1) : 0);
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point last_, next_;
};

}  // namespace

// SDL and where the frames go: a window, or a picture in memory for headless runs.
struct GameSession::Sdl {
    bool video = false, ttf = false, img = false, controllers = false;
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    Pacer pacer;
    struct sigaction oldInt = {};
    struct sigaction oldTerm = {};

    ~Sdl() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (surface) SDL_FreeSurface(surface);
        if (img) IMG_Quit();
        if (ttf) TTF_Quit();
        if (controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_Quit();
    }
    void OutputSize(int* w, int* h) const { SDL_GetRendererOutputSize(renderer, w, h); }

    bool OpenWindow(const Options& o, std::string* error) {
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as touches, not twice
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        int rc = 0;
        {
            // Probing the display servers prints complaints of its own; ours follows.
            QuietStderr quiet;
            rc = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        }
        if (rc != 0) {
            *error = NoDisplayMessage(SDL_GetError());
            return false;
        }
        video = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        std::string_view name = driver ? driver : "";
        if (name.empty() || name == "offscreen" || name == "dummy") {
            // A window nobody can see is not what a player asked for.
            *error = NoDisplayMessage("the video driver is \"" + std::string(name) + "\"");
            return false;
        }
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window = SDL_CreateWindow("pairlane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  o.width, o.height, flags);
        if (!window) {
            *error = NoDisplayMessage(SDL_GetError());
            return false;
        }
        SDL_SetWindowMinimumSize(window, kMinimumWindowWidth, kMinimumWindowHeight);
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer) {
            engine::Log::Info(std::string("pairlane: no accelerated renderer (") + SDL_GetError() +
                              "); drawing in software");
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!renderer) {
            *error = std::string("pairlane: cannot draw into the window: ") + SDL_GetError();
            return false;
        }
        return true;
    }

    bool OpenOffscreen(const Options& o, std::string* error) {
        // A software renderer on a plain surface: the same pixels on every machine.
        surface =
            SDL_CreateRGBSurfaceWithFormat(0, o.width, o.height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
        if (!renderer) {
            *error = std::string("pairlane: cannot make the offscreen picture: ") + SDL_GetError();
            return false;
        }
        return true;
    }
};

GameSession::GameSession(const Options& options)
    : options_(options), sdl_(std::make_unique<Sdl>()) {
    g_stopRequested = 0;
    sdl_->oldInt = StopOn(SIGINT);
    sdl_->oldTerm = StopOn(SIGTERM);
    ok_ = Open();
    if (!ok_) {
        std::fprintf(stderr, "%s\n", error_.c_str());
        if (showErrorDialog_)
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "pairlane", error_.c_str(), nullptr);
        // The log file gets the line too; stderr has it already.
        engine_->log().SetEchoToStderr(false);
        engine_->log().Error(error_);
        engine_->log().SetEchoToStderr(true);
    }
}

bool GameSession::Open() {
    const Options& o = options_;
    // The engine comes first: the log, the settings store, the seed and the sound device are its.
    uint64_t seed = o.seed.value_or(
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    engine_ = std::make_unique<engine::Engine>(engine::EngineSettings{.seed = seed});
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
        error_ = "pairlane: another game is already using the data folder " + data.string() + " (" +
                 why + "); close it first, or start with --data-dir OTHER_FOLDER";
        showErrorDialog_ = !o.headless;
        return false;
    }
    // A folder where not even the lock can be made will not take the settings either; the
    // settings store says why and the run keeps its progress in memory.
    if (!folderLock_) engine::Log::Error("pairlane: cannot lock the data folder: " + why);
    engine::Preferences::Of(*engine_).Open(data / "settings.sqlite3");
    game::SetLevelDataPath(o.levelData);

    if (!(o.headless ? sdl_->OpenOffscreen(o, &error_) : sdl_->OpenWindow(o, &error_)))
        return false;
    engine::Log::Info("pairlane: seed " + std::to_string(seed) + ", data in " + data.string());
    // Gamepads in headless runs too: tests play with virtual ones.
    sdl_->controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!sdl_->controllers) {
        std::string why = std::string("pairlane: no gamepads (") + SDL_GetError() + ")";
        o.headless ? engine::Log::Info(why) : engine::Log::Warning(why);
    }
    gamepads_ = std::make_unique<Gamepads>();
    sdl_->ttf = TTF_Init() == 0;
    if (!sdl_->ttf) engine::Log::Error(std::string("pairlane: SDL_ttf: ") + TTF_GetError());
    sdl_->img = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;

    if (SDL_RendererInfo info; SDL_GetRendererInfo(sdl_->renderer, &info) == 0) {
        bool vsync = sdl_->window && (info.flags & SDL_RENDERER_PRESENTVSYNC);
        engine::Log::Info(std::string("pairlane: drawing ") + (sdl_->window ? "" : "offscreen ") +
                          "with " + info.name + (vsync ? ", vsync" : ""));
    }
    auto pictures = std::make_unique<TilePictures>(sdl_->ttf ? FindColorEmojiFont() : std::nullopt);
    renderer_ = std::make_unique<FrameRenderer>(
        sdl_->renderer, sdl_->ttf ? FindUiFont() : std::nullopt, std::move(pictures));

    if (!o.headless) audio_ = MixerAudioBackend::Open();
    engine::AudioService& sound = engine::AudioService::Of(*engine_);
    sound.SetBackend(audio_.get());
    if (audio_) audio_->SetMasterVolume(sound.volume());

    input_ = std::make_unique<InputRouter>();
    Resized();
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
    return true;
}

void GameSession::Resized() {
    int w = 0, h = 0;
    sdl_->OutputSize(&w, &h);
    box_ = Letterbox(w, h);
    engine_->screenWidth = w;
    engine_->screenHeight = h;
}

void GameSession::HandleEvents(double seconds) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        for (InputRouter::Key key : gamepads_->Handle(ev))
            input_->Press(*engine_, box_, key);
        int winW = 1, winH = 1;
        SDL_GetWindowSize(sdl_->window, &winW, &winH);
        // Window coordinates to output pixels (they differ on high-density screens).
        float sx = static_cast<float>(box_.outputWidth()) / static_cast<float>(std::max(1, winW));
        float sy = static_cast<float>(box_.outputHeight()) / static_cast<float>(std::max(1, winH));
        switch (ev.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Resized();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID) {
                    input_->HideFocus();
                    input_->Tap(*engine_, box_,
                                {static_cast<float>(ev.button.x) * sx,
                                 static_cast<float>(ev.button.y) * sy});
                }
                break;
            case SDL_FINGERDOWN:
                input_->HideFocus();
                input_->Tap(*engine_, box_,
                            {ev.tfinger.x * static_cast<float>(box_.outputWidth()),
                             ev.tfinger.y * static_cast<float>(box_.outputHeight())});
                break;
            case SDL_KEYDOWN:
                if (ev.key.keysym.sym == SDLK_F11 && !ev.key.repeat) {
                    bool full =
                        (SDL_GetWindowFlags(sdl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                    SDL_SetWindowFullscreen(sdl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                } else if (ev.key.keysym.sym == SDLK_F3 && !ev.key.repeat) {
                    ToggleFrameTime();
                } else if (auto key = KeyOf(ev.key)) {
                    input_->Press(*engine_, box_, *key);
                }
                break;
            default:
                break;
        }
    }
    for (InputRouter::Key key : gamepads_->Tick(seconds))
        input_->Press(*engine_, box_, key);
}

std::vector<engine::DrawItem> GameSession::DrawItems() const {
    auto items = engine::BuildDrawList(*engine_);
    if (!frameTime_)
        std::erase_if(items, [](const engine::DrawItem& d) {
            return d.object && d.object->name == game::names::kFpsText;
        });
    if (auto focus = input_->FocusFrame(*engine_)) items.push_back(*focus);
    return items;
}

void GameSession::Draw() {
    renderer_->Draw(DrawItems(), box_);
}

bool GameSession::Frame(const FrameProbe& probe) {
    if (!ok_ || quit_) return false;
    const Options& o = options_;
    const double dt = o.headless ? kHeadlessStep : sdl_->pacer.Tick();
    if (sdl_->window || sdl_->controllers) HandleEvents(dt);
    if (quit_ || g_stopRequested) {
        quit_ = true;
        return false;
    }
    if (player_) player_->Act(*engine_, tracker_);
    engine_->Step(dt);
    ++frames_;
    tracker_.Observe(*engine_);

    bool last = (o.frames && frames_ >= *o.frames) ||
                (o.levels && tracker_.closedLevels() >= *o.levels) || g_stopRequested;
    if (probe && !probe(*engine_, *input_, box_)) last = true;

    // Headless runs draw only what they are asked for.
    bool everyNth =
        o.headlessDrawEvery > 0 && frames_ % static_cast<uint64_t>(o.headlessDrawEvery) == 0;
    if (sdl_->window || everyNth || (last && !o.screenshot.empty())) Draw();
    if (last && !o.screenshot.empty()) {
        std::string why;
        if (SavePng(ReadOutput(sdl_->renderer), o.screenshot, &why))
            engine::Log::Info("pairlane: screenshot saved to " + o.screenshot);
        else
            engine::Log::Error("pairlane: cannot save the screenshot " + o.screenshot + ": " + why);
    }
    if (sdl_->window) {
        SDL_RenderPresent(sdl_->renderer);
        sdl_->pacer.Wait(engine_->targetFrameRate > 0 ? engine_->targetFrameRate
                                                      : kDefaultFrameRate);
    }
    if (last) quit_ = true;
    return !quit_;
}

int GameSession::Finish() {
    if (finished_) return 0;
    finished_ = true;
    if (!ok_) return 1;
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

GameSession::~GameSession() {
    Finish();
    // The platform stand-in goes before the engine whose overlays it holds; the sound device
    // after everything that may still play.
    if (engine_) game::desktop::UninstallDesktopPlatform();
    player_.reset();
    gamepads_.reset();
    input_.reset();
    // The engine takes its settings store and log file with it; its sources end silently on the
    // sound device, which goes after it.
    engine_.reset();
    audio_.reset();
    renderer_.reset();
    sigaction(SIGINT, &sdl_->oldInt, nullptr);
    sigaction(SIGTERM, &sdl_->oldTerm, nullptr);
    sdl_.reset();
    folderLock_.reset();
}

}  // namespace frontend
