// What the front-end benchmarks share: a scratch data folder, the options of a headless run, and
// the steps from start-up to a board in play.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/game_session.h"
#include "app/input_router.h"
#include "engine/core/engine.h"
#include "game/desktop/desktop_platform.h"
#include "game/rules/game_manager.h"
#include "game/scenes/scene_names.h"

namespace bench_support {

struct ScratchFolder {
    std::filesystem::path path;
    explicit ScratchFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() /
               ("pairlane_bench_" + name + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

inline frontend::Options Headless(const ScratchFolder& folder, game::GameMode mode) {
    frontend::Options o;
    o.headless = true;
    o.mode = mode;
    o.seed = 1;
    o.dataDir = folder.path.string();
    o.width = 1280;
    o.height = 720;
    return o;
}

// Steps until play has begun on a dealt board: agrees to the notice, presses play, and lets the
// start panel close.
inline bool StartPlaying(frontend::GameSession& s) {
    using frontend::InputRouter;
    for (int f = 0; f < 30 * 60; ++f) {
        bool playing = false;
        s.Frame([&](engine::Engine& e, InputRouter& input, const frontend::Letterbox& box) {
            if (auto* p = game::desktop::InstalledDesktopPlatform(); p && p->privacyShowing())
                input.TapWorld(e, box,
                               InputRouter::WorldCentre(p->privacyAgreeButton()->gameObject()));
            else if (auto* play = InputRouter::FindTappable(e, game::names::kPlayButton))
                input.TapWorld(e, box, InputRouter::WorldCentre(*play));
            auto* gm = game::GameManager::Instance;
            playing = gm && gm->State == game::GameState::Playing;
            return true;
        });
        if (playing) {
            for (int k = 0; k < 30; ++k)
                s.Frame();
            return true;
        }
    }
    return false;
}

}  // namespace bench_support
