#include "app/game_session.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <chrono>
#include <string_view>

#include "app/frame_renderer.h"
#include "app/gamepad.h"
#include "app/input_router.h"
#include "app/mixer_audio.h"
#include "app/quiet_stderr.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/scenes/scene_names.h"

namespace frontend {
namespace {

constexpr int kDefaultFrameRate = 60;  // when the game asks for none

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
    : run_(std::make_unique<GameRun>(options)), sdl_(std::make_unique<Sdl>()) {
    ok_ = Open();
    if (!ok_) {
        run_->ReportFailure();
        if (run_->errorWantsDialog())
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "pairlane", error().c_str(), nullptr);
    }
}

bool GameSession::Open() {
    const Options& o = run_->options();
    if (!run_->OpenData()) return false;
    std::string error;
    if (!(o.headless ? sdl_->OpenOffscreen(o, &error) : sdl_->OpenWindow(o, &error))) {
        run_->Fail(error, false);
        return false;
    }
    run_->LogStart();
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
    int w = 0, h = 0;
    sdl_->OutputSize(&w, &h);
    run_->Start(w, h, audio_.get());
    return true;
}

void GameSession::Resized() {
    int w = 0, h = 0;
    sdl_->OutputSize(&w, &h);
    run_->Resize(w, h);
}

void GameSession::HandleEvents(double seconds) {
    engine::Engine& engine = run_->engine();
    InputRouter& input = run_->input();
    const Letterbox& box = run_->box();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        for (InputRouter::Key key : gamepads_->Handle(ev))
            input.Press(engine, key);
        int winW = 1, winH = 1;
        SDL_GetWindowSize(sdl_->window, &winW, &winH);
        // Window coordinates to output pixels (they differ on high-density screens).
        float sx = static_cast<float>(box.outputWidth()) / static_cast<float>(std::max(1, winW));
        float sy = static_cast<float>(box.outputHeight()) / static_cast<float>(std::max(1, winH));
        switch (ev.type) {
            case SDL_QUIT:
                run_->Quit();
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Resized();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID) {
                    input.HideFocus();
                    input.Tap(engine, box,
                              {static_cast<float>(ev.button.x) * sx,
                               static_cast<float>(ev.button.y) * sy});
                }
                break;
            case SDL_FINGERDOWN:
                input.HideFocus();
                input.Tap(engine, box,
                          {ev.tfinger.x * static_cast<float>(box.outputWidth()),
                           ev.tfinger.y * static_cast<float>(box.outputHeight())});
                break;
            case SDL_KEYDOWN:
                if (ev.key.keysym.sym == SDLK_F11 && !ev.key.repeat) {
                    bool full =
                        (SDL_GetWindowFlags(sdl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                    SDL_SetWindowFullscreen(sdl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                } else if (ev.key.keysym.sym == SDLK_F3 && !ev.key.repeat) {
                    ToggleFrameTime();
                } else if (auto key = KeyOf(ev.key)) {
                    input.Press(engine, *key);
                }
                break;
            default:
                break;
        }
    }
    for (InputRouter::Key key : gamepads_->Tick(seconds))
        input.Press(engine, key);
}

std::vector<engine::DrawItem> GameSession::DrawItems() const {
    const GameRun& run = *run_;
    auto items = engine::BuildDrawList(run.engine());
    if (!frameTime_)
        std::erase_if(items, [](const engine::DrawItem& d) {
            return d.object && d.object->name == game::names::kFpsText;
        });
    if (auto focus = run.input().FocusFrame(run.engine())) items.push_back(*focus);
    return items;
}

void GameSession::Draw() {
    renderer_->Draw(DrawItems(), run_->box());
}

bool GameSession::Frame(const FrameProbe& probe) {
    if (!ok_ || run_->over()) return false;
    const Options& o = run_->options();
    const double dt = o.headless ? kHeadlessStep : sdl_->pacer.Tick();
    if (sdl_->window || sdl_->controllers) HandleEvents(dt);
    if (run_->stopRequested()) {
        run_->Quit();
        return false;
    }
    const bool last = run_->Step(dt, probe);
    if (!sceneMark_.Get()) {
        // A scene has been loaded: the renderer lets go of what the old one alone drew.
        if (std::vector<engine::GameObject*> roots = run_->engine().Roots(); !roots.empty()) {
            sceneMark_ = roots.front();
            renderer_->SceneChanged();
        }
    }

    // Headless runs draw only what they are asked for.
    bool everyNth =
        o.headlessDrawEvery > 0 && run_->frames() % static_cast<uint64_t>(o.headlessDrawEvery) == 0;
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
        const int fps = run_->engine().targetFrameRate;
        sdl_->pacer.Wait(fps > 0 ? fps : kDefaultFrameRate);
    }
    if (last) run_->Quit();
    return !run_->over();
}

GameSession::~GameSession() {
    run_->Finish();
    // The game goes before the sound device it may still play on, and before the window.
    run_->CloseGame();
    gamepads_.reset();
    audio_.reset();
    renderer_.reset();
    sdl_.reset();
    run_.reset();
}

}  // namespace frontend
