// A frame of the play scene through the desktop front end (software renderer, 1280 x 720, a
// full 16 x 9 board), and the game's memory after 1 and after 50 levels played by the built-in
// player. Part of pairlane_bench when the front end is built.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/frame_renderer.h"
#include "app/game_session.h"
#include "app/input_router.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/board/handle_gameplay.h"
#include "game/desktop/desktop_platform.h"
#include "game/rules/game_manager.h"
#include "game/scenes/scene_names.h"
#include "play_session.h"

namespace {

using frontend::GameSession;

using bench_support::Headless;
using bench_support::ScratchFolder;
using bench_support::StartPlaying;

// Kibibytes of a /proc/self/status line ("VmHWM", "VmRSS").
double StatusKiB(const std::string& key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1));
    return 0;
}

// One session plays 50 levels, drawing every 10th frame: its peak and resident memory after the
// 1st, 10th, 25th and 50th level.
void BM_MemoryOverLevels(benchmark::State& state) {
    for (auto _ : state) {
        ScratchFolder folder("memory");
        frontend::Options o = Headless(folder, game::GameMode::ClassicEasy);
        o.autoplay = true;
        o.levels = 50;
        o.headlessDrawEvery = 10;
        GameSession s(o);
        // Peak and resident memory when the 1st, 10th, 25th and 50th level have been left.
        const int marks[] = {1, 10, 25, 50};
        size_t next = 0;
        for (bool running = true; running;) {
            running = s.Frame();
            if (next < std::size(marks) && s.tracker().closedLevels() >= marks[next]) {
                std::string n = std::to_string(marks[next]);
                state.counters["peakAfter" + n + "_MiB"] = StatusKiB("VmHWM") / 1024;
                state.counters["rssAfter" + n + "_MiB"] = StatusKiB("VmRSS") / 1024;
                state.counters["texturesAfter" + n + "_MiB"] =
                    static_cast<double>(s.renderer().sprites().bytes() +
                                        s.renderer().texts().bytes()) /
                    (1024.0 * 1024.0);
                state.counters["objectsAfter" + n] =
                    static_cast<double>(engine::Engine::Current().registry().LiveCount());
                ++next;
            }
            if (s.frames() > 30u * 60 * 60 * 2) break;  // two hours of game time: stuck
        }
        state.counters["levels"] = static_cast<double>(s.tracker().closedLevels());
        state.counters["textures"] =
            static_cast<double>(s.renderer().sprites().size() + s.renderer().texts().size());
        state.counters["frames"] = static_cast<double>(s.frames());
    }
}
// First, so that the process's peak is this run's own.
BENCHMARK(BM_MemoryOverLevels)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PlaySceneFrame(benchmark::State& state) {
    ScratchFolder folder("frame");
    GameSession s(Headless(folder, game::GameMode::ClassicHard));
    if (!s.ok() || !StartPlaying(s)) {
        state.SkipWithError("the play scene did not start");
        return;
    }
    size_t tiles = game::HandleGameplay::Instance->onetItems.size();
    for (auto _ : state) {
        s.engine().Step(1.0 / 30);
        s.Draw();
    }
    state.counters["tiles"] = static_cast<double>(tiles);
    state.counters["textures"] =
        static_cast<double>(s.renderer().sprites().size() + s.renderer().texts().size());
    state.counters["texturesMade"] =
        static_cast<double>(s.renderer().sprites().created() + s.renderer().texts().created());
}
BENCHMARK(BM_PlaySceneFrame)->Unit(benchmark::kMillisecond);

void BM_DrawFullBoard(benchmark::State& state) {
    ScratchFolder folder("draw");
    GameSession s(Headless(folder, game::GameMode::ClassicHard));
    if (!s.ok() || !StartPlaying(s)) {
        state.SkipWithError("the play scene did not start");
        return;
    }
    for (auto _ : state)
        s.Draw();
}
BENCHMARK(BM_DrawFullBoard)->Unit(benchmark::kMillisecond);

}  // namespace
