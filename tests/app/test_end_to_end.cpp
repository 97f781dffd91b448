// Whole runs of the game through the SDL front end: headless window stand-in, software renderer,
// real scenes, the built-in player; and the null front end measured against it.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/app.h"
#include "app/game_session.h"
#include "app/input_router.h"
#include "app/null_session.h"
#include "app_test_support.h"
#include "engine/core/engine.h"
#include "engine/prefs/player_prefs.h"
#include "game/board/handle_gameplay.h"
#include "game/board/onet_item.h"
#include "game/scenes/scene_names.h"
#include "game/screens/gui_ui.h"

namespace frontend {
namespace {

using engine::Engine;
using engine::Vec2;
using testing::Blue;
using testing::Green;
using testing::Headless;
using testing::Opening;
using testing::Red;

// Reads a picture into a Pixmap, or gives an empty one if it cannot be loaded. Converting to
// ARGB8888 first makes each pixel one 32-bit value, whatever the file held. Rows are copied one at
// a time because a surface's pitch may be longer than its width times four bytes.
Pixmap LoadPng(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return {};
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    Pixmap p(argb->w, argb->h);
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(&p.pixels[static_cast<size_t>(y) * argb->w],
                    static_cast<uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch,
                    static_cast<size_t>(argb->w) * 4);
    SDL_FreeSurface(argb);
    return p;
}

// A pixel of a picture rather than of the white tile face around it (black and white animals
// count too).
bool PicturePixel(uint32_t px) {
    // White (255, 255, 255) fails both tests and counts as tile face. Black passes the first with
    // a minimum of 0, and a pale yellow such as (250, 240, 200) passes the second, as red and blue
    // differ by 50.
    return std::min({Red(px), Green(px), Blue(px)}) < 170 || std::abs(Red(px) - Blue(px)) > 40;
}

TEST(EndToEnd, AScreenshotAfterTheShowUpShowsTheBoardAndTheHud) {
    testing::ScratchDir dir;
    Options o = Headless(game::GameMode::ClassicHard, 11, dir);
    o.screenshot = dir / "board.png";
    struct Tile {
        Vec2 centre;
        float size;
    };
    // Filled inside the run as plain values in screen pixels, so the checks afterwards need no
    // live game object.
    std::vector<Tile> tiles;
    std::string levelText, scoreText;
    struct Rect {
        Vec2 centre, size;
    } levelRect{};
    Opening opening;
    RunResult r = frontend::Run(o, [&](Engine& e, InputRouter& input, const Letterbox& box) {
        // Returning true lets the run go on. Once the opening is through, a single frame is
        // measured and false ends the run, so the measurements belong to the moment of the
        // screenshot.
        if (!opening.Advance(e, input, box)) return true;
        for (game::OnetItem* t : game::HandleGameplay::Instance->onetItems)
            tiles.push_back({box.ToScreen(InputRouter::WorldCentre(t->gameObject())),
                             InputRouter::WorldSize(t->gameObject()).x * box.pixelsPerUnit()});
        game::GUI_UI* hud = game::GUI_UI::instance;
        levelText = hud->level->text;
        scoreText = hud->score->text;
        levelRect = {box.ToScreen(InputRouter::WorldCentre(hud->level->gameObject())),
                     InputRouter::WorldSize(hud->level->gameObject()) * box.pixelsPerUnit()};
        return false;
    });
    ASSERT_EQ(r.exitCode, 0);
    // Without this the loop over the tiles could pass by having nothing to look at.
    ASSERT_GE(tiles.size(), 40u);
    EXPECT_EQ(levelText, "Level 1");
    EXPECT_EQ(scoreText, "0");

    Pixmap shot = LoadPng(o.screenshot);
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);

    // Every tile is a light card around a pictured picture, where the board put it.
    int good = 0;
    std::set<int> columns, rows;
    for (const Tile& t : tiles) {
        // Samples the middle half of the tile in steps of a twentieth of its size. The samples are
        // counted as they are taken, because adding float steps need not land exactly on the last
        // one.
        int pictured = 0, samples = 0;
        for (float dy = -0.25f; dy <= 0.25f; dy += 0.05f)
            for (float dx = -0.25f; dx <= 0.25f; dx += 0.05f, ++samples)
                pictured += PicturePixel(shot.At(static_cast<int>(t.centre.x + dx * t.size),
                                                 static_cast<int>(t.centre.y + dy * t.size)));
        // A point near the upper edge, above the picture: on a tile 100 pixels high it lies 42
        // above the centre and 8 inside the edge.
        uint32_t face =
            shot.At(static_cast<int>(t.centre.x), static_cast<int>(t.centre.y - t.size * 0.42f));
        bool light = Red(face) > 200 && Green(face) > 200 && Blue(face) > 200;
        // More than an eighth of the samples must belong to the picture: of 121 samples, 16 are
        // enough (128 > 121) and 15 are not (120).
        if (light && pictured * 8 > samples)
            ++good;
        else
            ADD_FAILURE() << "tile at " << t.centre.x << "," << t.centre.y << " light " << light
                          << " picture pixels " << pictured << "/" << samples;
        // Centres are rounded to half tiles so that small differences fall together: with a size
        // of 60, centres at 90 and 92 both become 3. The sets then hold the distinct columns and
        // rows.
        columns.insert(static_cast<int>(std::lround(t.centre.x / (t.size / 2))));
        rows.insert(static_cast<int>(std::lround(t.centre.y / (t.size / 2))));
    }
    EXPECT_EQ(good, static_cast<int>(tiles.size()));
    // A grid: far fewer distinct columns and rows than tiles.
    EXPECT_LE(columns.size() * rows.size(), tiles.size() * 2);
    EXPECT_GE(columns.size(), 7u);
    EXPECT_GE(rows.size(), 4u);

    // The level caption is drawn: light text pixels inside its box on the HUD strip.
    int light = 0;
    // The caption's box may reach past the picture, so each pixel is checked against the picture's
    // bounds before it is read. Blue is left out of the test, which lets yellowish text count as
    // light too.
    for (int y = static_cast<int>(levelRect.centre.y - levelRect.size.y / 2);
         y < levelRect.centre.y + levelRect.size.y / 2; ++y)
        for (int x = static_cast<int>(levelRect.centre.x - levelRect.size.x / 2);
             x < levelRect.centre.x + levelRect.size.x / 2; ++x)
            if (x >= 0 && y >= 0 && x < shot.width && y < shot.height)
                light += Red(shot.At(x, y)) > 200 && Green(shot.At(x, y)) > 200;
    EXPECT_GT(light, 30);
}

TEST(EndToEnd, TheSameSeedGivesTheSamePicture) {
    testing::ScratchDir dir1, dir2;
    std::string shots[2];
    int i = 0;
    // Each run has a data folder of its own, so nothing the first one saves can influence the
    // second.
    for (testing::ScratchDir* d : {&dir1, &dir2}) {
        Options o = Headless(game::GameMode::Explosion, 99, *d);
        o.autoplay = true;
        o.frames = 520;
        o.screenshot = *d / "shot.png";
        o.report = *d / "report.json";
        ASSERT_EQ(frontend::Run(o).exitCode, 0);
        // The files are compared byte for byte, which covers the PNG encoding as well as the
        // pixels.
        std::ifstream f(o.screenshot, std::ios::binary);
        ASSERT_TRUE(f) << "no screenshot at " << o.screenshot;
        shots[i++] = std::string(std::istreambuf_iterator<char>(f), {});
        // The run ended in the middle of the first level: a report with no finished level.
        std::ifstream rep(o.report);
        ASSERT_TRUE(rep) << "no report at " << o.report;
        auto json = nlohmann::json::parse(rep);
        EXPECT_TRUE(json.at("levels").empty());
    }
    // Two empty or nearly empty files would be equal too, so the size is checked first.
    EXPECT_GT(shots[0].size(), 10000u);
    EXPECT_EQ(shots[0], shots[1]);
}

TEST(EndToEnd, WithoutADisplayTheGameSaysSoAndOpensNoWindow) {
    // Both drivers let SDL start its video without a real display, so a successful start alone
    // must not be taken for a window the player can see.
    for (const char* driver : {"offscreen", "dummy"}) {
        testing::ScratchDir dir;
        setenv("SDL_VIDEODRIVER", driver, 1);
        testing::LogFile log(dir);
        Options o = Headless(game::GameMode::ClassicEasy, 1, dir);
        o.headless = false;
        RunResult r = frontend::Run(o);
        // Unset before the checks, so later tests do not inherit the driver.
        unsetenv("SDL_VIDEODRIVER");
        EXPECT_EQ(r.exitCode, 1) << driver;
        EXPECT_EQ(r.frames, 0u) << driver;
        EXPECT_TRUE(log.ContainsSubstring("--headless")) << driver;
    }
}

TEST(EndToEnd, TheNullFrontEndPlaysTheSameRunAsTheSdlOne) {
    RunResult runs[2];
    for (int k = 0; k < 2; ++k) {
        testing::ScratchDir dir;
        Options o = Headless(game::GameMode::Explosion, 12, dir);
        o.autoplay = true;
        o.levels = 2;
        // A ceiling of 21600 frames. A first run that used it up before finishing two levels would
        // fail the check on the level count below.
        o.frames = 30 * 60 * 12;
        // Options are built anew for each pass with the same seed, mode and limits, so only the
        // front end differs.
        runs[k] = k == 0 ? frontend::Run(o) : frontend::RunNull(o);
        ASSERT_EQ(runs[k].exitCode, 0);
    }
    ASSERT_EQ(runs[0].levels.size(), 2u);
    EXPECT_EQ(runs[0].frames, runs[1].frames);
    for (size_t i = 0; i < 2; ++i) {
        const LevelResult &a = runs[0].levels[i], &b = runs[1].levels[i];
        // Tying the fields compares them all at once, including the time played, which must match
        // exactly.
        EXPECT_EQ(std::tie(a.mode, a.level, a.outcome, a.score, a.stars, a.coins, a.seconds),
                  std::tie(b.mode, b.level, b.outcome, b.score, b.stars, b.coins, b.seconds));
    }
}

// The program's headless runs touch SDL only when they draw: the log of a run says which.
TEST(EndToEnd, OnlyAHeadlessRunThatDrawsOpensTheSdlRenderer) {
    for (bool screenshot : {false, true}) {
        testing::ScratchDir dir;
        std::vector<std::string> args = {"pairlane",    "--headless",       "--mode",
                                         "ClassicEasy", "--frames",         "5",
                                         "--data-dir",  dir.path().string()};
        if (screenshot) {
            args.push_back("--screenshot");
            args.push_back(dir / "shot.png");
        }
        // Main takes mutable char pointers, which point into the strings of args. The list must
        // therefore be complete before this loop: a later push_back could move the strings and
        // leave the pointers dangling.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        ASSERT_EQ(Main(static_cast<int>(argv.size()), argv.data()), 0);
        std::ifstream f(dir / "pairlane.log");
        const std::string log(std::istreambuf_iterator<char>(f), {});
        EXPECT_NE(log.find("pairlane: seed "), std::string::npos) << log;
        // Checks both directions: the line must be there with a screenshot and must be absent
        // without one.
        EXPECT_EQ(log.find("pairlane: drawing offscreen with") != std::string::npos, screenshot)
            << log;
    }
}

TEST(EndToEnd, TheFrameTimeReadoutIsOffUntilToggled) {
    testing::ScratchDir dir;
    GameSession session(Headless(game::GameMode::ClassicEasy, 3, dir));
    ASSERT_TRUE(session.ok());
    for (int frame = 0; frame < 90; ++frame)
        ASSERT_TRUE(session.Frame());
    // Gives the text of the first draw item that belongs to the readout object, or an empty string
    // if there is none. An undrawn readout and one drawn without text therefore look the same
    // here.
    auto readout = [&] {
        for (const engine::DrawItem& d : session.DrawItems())
            if (d.object && d.object->name == game::names::kFpsText) return d.text;
        return std::string();
    };
    EXPECT_EQ(readout(), "");
    session.ToggleFrameTime();
    // No frame is run between the toggle and this check, so the change has to show in the very
    // next list of draw items.
    EXPECT_NE(readout().find(" fps)"), std::string::npos);
    session.ToggleFrameTime();
    EXPECT_EQ(readout(), "");
}

}  // namespace
}  // namespace frontend
