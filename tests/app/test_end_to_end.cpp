// Whole runs of the game through the real front end: headless window stand-in, software
// renderer, real scenes, input through the letterbox, the built-in player.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "app/app.h"
#include "app/game_session.h"
#include "app/input_router.h"
#include "app_test_support.h"
#include "engine/core/engine.h"
#include "engine/prefs/player_prefs.h"
#include "game/board/handle_gameplay.h"
#include "game/board/onet_item.h"
#include "game/desktop/desktop_platform.h"
#include "game/rules/game_manager.h"
#include "game/rules/global_value.h"
#include "game/scenes/scene_names.h"
#include "game/screens/gui_ui.h"
#include "game/screens/menu_manager.h"

namespace frontend {
namespace {

using engine::Engine;
using engine::Vec2;
using testing::Blue;
using testing::Green;
using testing::Headless;
using testing::Opening;
using testing::Red;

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
    std::vector<Tile> tiles;
    std::string levelText, scoreText;
    struct Rect {
        Vec2 centre, size;
    } levelRect{};
    Opening opening;
    RunResult r = frontend::Run(o, [&](Engine& e, InputRouter& input, const Letterbox& box) {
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
        int pictured = 0, samples = 0;
        for (float dy = -0.25f; dy <= 0.25f; dy += 0.05f)
            for (float dx = -0.25f; dx <= 0.25f; dx += 0.05f, ++samples)
                pictured += PicturePixel(shot.At(static_cast<int>(t.centre.x + dx * t.size),
                                                 static_cast<int>(t.centre.y + dy * t.size)));
        uint32_t face =
            shot.At(static_cast<int>(t.centre.x), static_cast<int>(t.centre.y - t.size * 0.42f));
        bool light = Red(face) > 200 && Green(face) > 200 && Blue(face) > 200;
        if (light && pictured * 8 > samples)
            ++good;
        else
            ADD_FAILURE() << "tile at " << t.centre.x << "," << t.centre.y << " light " << light
                          << " picture pixels " << pictured << "/" << samples;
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
    for (int y = static_cast<int>(levelRect.centre.y - levelRect.size.y / 2);
         y < levelRect.centre.y + levelRect.size.y / 2; ++y)
        for (int x = static_cast<int>(levelRect.centre.x - levelRect.size.x / 2);
             x < levelRect.centre.x + levelRect.size.x / 2; ++x)
            if (x >= 0 && y >= 0 && x < shot.width && y < shot.height)
                light += Red(shot.At(x, y)) > 200 && Green(shot.At(x, y)) > 200;
    EXPECT_GT(light, 30);
}

TEST(EndToEnd, AClickAtATilesScreenPositionPicksThatTile) {
    testing::ScratchDir dir;
    Opening opening;
    engine::Ref<game::OnetItem> tapped;
    bool picked = false, checked = false;
    RunResult r = frontend::Run(
        Headless(game::GameMode::ClassicEasy, 5, dir),
        [&](Engine& e, InputRouter& input, const Letterbox& box) {
            if (!opening.Advance(e, input, box)) return true;
            game::HandleGameplay* board = game::HandleGameplay::Instance;
            if (!tapped) {
                game::OnetItem* tile = board->onetItems.at(board->onetItems.size() / 2);
                tapped = tile;
                Vec2 s = box.ToScreen(InputRouter::WorldCentre(tile->gameObject()));
                // Off centre, as a finger lands.
                input.Tap(e, box, s + Vec2{5, -4});
                return true;
            }
            picked = board->startItem.Get() == tapped.Get();
            checked = true;
            return false;
        });
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_TRUE(checked);
    EXPECT_TRUE(picked);
}

TEST(EndToEnd, KeysHintSwapPauseAndResumeThroughThePanels) {
    testing::ScratchDir dir;
    Opening opening;
    int step = 0;
    int hints = 0, swaps = 0;
    bool paused = false, resumed = false;
    RunResult r = frontend::Run(
        Headless(game::GameMode::ClassicMedium, 8, dir),
        [&](Engine& e, InputRouter& input, const Letterbox& box) {
            if (!opening.Advance(e, input, box)) return true;
            game::GameManager* gm = game::GameManager::Instance;
            game::MenuManager* menu = game::MenuManager::Instance;
            switch (step++) {
                case 0:
                    hints = gm->HintLeft;
                    swaps = gm->SwapLeft;
                    EXPECT_TRUE(input.Press(e, box, InputRouter::Key::Hint));
                    EXPECT_TRUE(input.Press(e, box, InputRouter::Key::Swap));
                    EXPECT_EQ(gm->HintLeft, hints - 1);
                    EXPECT_EQ(gm->SwapLeft, swaps - 1);
                    EXPECT_TRUE(input.Press(e, box, InputRouter::Key::Escape));
                    return true;
                case 3:
                    paused = e.timeScale() == 0 && menu->GUI_Pause->activeInHierarchy() &&
                             gm->State == game::GameState::Pause;
                    // Paused: the hint key reaches the covered button no more.
                    EXPECT_FALSE(input.Press(e, box, InputRouter::Key::Hint));
                    EXPECT_EQ(gm->HintLeft, hints - 1);
                    // No advert stands between the player and the pause panel.
                    EXPECT_FALSE(game::desktop::InstalledDesktopPlatform()->interstitialShowing());
                    EXPECT_TRUE(input.Press(e, box, InputRouter::Key::Escape));
                    return true;
                case 6:
                    resumed = e.timeScale() == 1 && !menu->GUI_Pause->activeInHierarchy() &&
                              gm->State == game::GameState::Playing;
                    return false;
                default:
                    return true;
            }
        });
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(paused);
    EXPECT_TRUE(resumed);
}

TEST(EndToEnd, TheBuiltInPlayerStartsFromTheHomeScreen) {
    testing::ScratchDir dir;
    Options o = Headless(game::GameMode::ClassicEasy, 21, dir);
    o.mode.reset();  // start-up scene, home screen, mode button, play
    o.autoplay = true;
    o.levels = 1;
    o.frames = 30 * 60 * 5;
    RunResult r = frontend::Run(o);
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.levels.size(), 1u);
    EXPECT_EQ(r.levels[0].level, 1);
    EXPECT_FALSE(r.levels[0].mode.empty());
}

TEST(EndToEnd, NoInterstitialCoversAWonLevelInTheFirstMinutesOfARun) {
    testing::ScratchDir dir;
    Options o = Headless(game::GameMode::ClassicEasy, 21, dir);
    o.autoplay = true;
    o.levels = 1;
    o.frames = 30 * 170;  // within the first three minutes
    int coveredFrames = 0, requests = 0;
    bool successShown = false;
    RunResult r = frontend::Run(o, [&](Engine&, InputRouter&, const Letterbox&) {
        auto* platform = game::desktop::InstalledDesktopPlatform();
        coveredFrames += platform->interstitialShowing();
        requests = platform->CallCount("showInsertAd");
        if (game::MenuManager* menu = game::MenuManager::Instance)
            successShown = successShown || menu->GUI_Success->activeInHierarchy();
        return true;
    });
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.levels.size(), 1u);
    EXPECT_EQ(r.levels[0].outcome, "won");
    EXPECT_TRUE(successShown);
    // The game asked; the advert service held it back.
    EXPECT_GE(requests, 1);
    EXPECT_EQ(coveredFrames, 0);
}

TEST(EndToEnd, TheSameSeedGivesTheSamePicture) {
    testing::ScratchDir dir1, dir2;
    std::string shots[2];
    int i = 0;
    for (testing::ScratchDir* d : {&dir1, &dir2}) {
        Options o = Headless(game::GameMode::Explosion, 99, *d);
        o.autoplay = true;
        o.frames = 520;
        o.screenshot = *d / "shot.png";
        o.report = *d / "report.json";
        ASSERT_EQ(frontend::Run(o).exitCode, 0);
        std::ifstream f(o.screenshot, std::ios::binary);
        ASSERT_TRUE(f) << "no screenshot at " << o.screenshot;
        shots[i++] = std::string(std::istreambuf_iterator<char>(f), {});
        // The run ended in the middle of the first level: a report with no finished level.
        std::ifstream rep(o.report);
        ASSERT_TRUE(rep) << "no report at " << o.report;
        auto json = nlohmann::json::parse(rep);
        EXPECT_TRUE(json.at("levels").empty());
    }
    EXPECT_GT(shots[0].size(), 10000u);
    EXPECT_EQ(shots[0], shots[1]);
}

TEST(EndToEnd, WithoutADisplayTheGameSaysSoAndOpensNoWindow) {
    for (const char* driver : {"offscreen", "dummy"}) {
        testing::ScratchDir dir;
        setenv("SDL_VIDEODRIVER", driver, 1);
        testing::LogFile log(dir);
        Options o = Headless(game::GameMode::ClassicEasy, 1, dir);
        o.headless = false;
        RunResult r = frontend::Run(o);
        unsetenv("SDL_VIDEODRIVER");
        EXPECT_EQ(r.exitCode, 1) << driver;
        EXPECT_EQ(r.frames, 0u) << driver;
        EXPECT_TRUE(log.ContainsSubstring("--headless")) << driver;
    }
}

TEST(EndToEnd, NoTextIsBelowTwelvePixelsInTheSmallestWindow) {
    testing::ScratchDir dir;
    Options o = Headless(game::GameMode::ClassicEasy, 8, dir);
    o.mode.reset();  // the start-up and home screens too
    o.autoplay = true;
    o.levels = 1;
    o.frames = 30 * 60 * 5;
    o.width = kMinimumWindowWidth;
    o.height = kMinimumWindowHeight;
    // Every text the scenes have built, shown or not: its size at rest, without animation.
    float smallest = 1e9f;
    std::string which;
    RunResult r = frontend::Run(o, [&](Engine& e, InputRouter&, const Letterbox& box) {
        for (const engine::Text* t : e.FindObjectsOfType<engine::Text>(true)) {
            const float px = t->fontSize * t->transform().lossyScale().y * box.pixelsPerUnit();
            if (px < smallest) {
                smallest = px;
                which = t->gameObject().name + " in " + e.activeScene().name;
            }
        }
        return true;
    });
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.levels.size(), 1u);
    EXPECT_GE(smallest, 12.0f) << which;
}

TEST(EndToEnd, TheFrameTimeReadoutIsOffUntilToggled) {
    testing::ScratchDir dir;
    GameSession session(Headless(game::GameMode::ClassicEasy, 3, dir));
    ASSERT_TRUE(session.ok());
    for (int frame = 0; frame < 90; ++frame)
        ASSERT_TRUE(session.Frame());
    auto readout = [&] {
        for (const engine::DrawItem& d : session.DrawItems())
            if (d.object && d.object->name == game::names::kFpsText) return d.text;
        return std::string();
    };
    EXPECT_EQ(readout(), "");
    session.ToggleFrameTime();
    EXPECT_NE(readout().find(" fps)"), std::string::npos);
    session.ToggleFrameTime();
    EXPECT_EQ(readout(), "");
}

struct ModeCase {
    game::GameMode mode;
    uint64_t seed;
};

class AutoplayTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(AutoplayTest, TwoLevelsAreFinishedAndTheStoreAgreesWithTheReport) {
    testing::ScratchDir dir;
    Options o = Headless(GetParam().mode, GetParam().seed, dir);
    o.autoplay = true;
    o.levels = 2;
    o.frames = 30 * 60 * 12;  // twelve minutes of game time at most
    o.report = dir / "report.json";
    RunResult r = frontend::Run(o);
    ASSERT_EQ(r.exitCode, 0);

    std::ifstream f(o.report);
    ASSERT_TRUE(f) << "no report at " << o.report;
    auto json = nlohmann::json::parse(f);
    const auto& levels = json.at("levels");
    ASSERT_EQ(levels.size(), 2u) << json.dump();
    std::string mode = levels[0].at("mode");
    int expectedLevel = levels[0].at("level");
    EXPECT_GE(expectedLevel, 1);
    for (const auto& l : levels) {
        EXPECT_EQ(l.at("mode"), mode);
        EXPECT_EQ(l.at("level"), expectedLevel);
        std::string outcome = l.at("outcome");
        ASSERT_TRUE(outcome == "won" || outcome == "lost-time" || outcome == "lost-swaps")
            << outcome;
        int stars = l.at("stars");
        EXPECT_GE(stars, 0);
        EXPECT_LE(stars, 3);
        EXPECT_GE(l.at("score").get<int>(), 0);
        EXPECT_GT(l.at("seconds").get<double>(), 0);
        if (outcome != "won") {
            EXPECT_EQ(stars, 0);
        }
        // What the next level is: the one after a win, the same after running out of time, the
        // first after a dead end.
        expectedLevel = outcome == "won"         ? expectedLevel + 1
                        : outcome == "lost-time" ? expectedLevel
                                                 : 1;
    }

    // The store, as the run left it, agrees.
    engine::Engine reader;
    engine::PlayerPrefs::Open(dir.path() / "settings.sqlite3");
    EXPECT_EQ(game::GlobalValue::Reach(mode), expectedLevel);
    EXPECT_EQ(game::GlobalValue::Coins(), levels[1].at("coins").get<int>());
}

INSTANTIATE_TEST_SUITE_P(Modes, AutoplayTest,
                         ::testing::Values(ModeCase{game::GameMode::ClassicEasy, 1},
                                           ModeCase{game::GameMode::ClassicMedium, 2},
                                           ModeCase{game::GameMode::ClassicHard, 3},
                                           ModeCase{game::GameMode::NoMistake, 4},
                                           ModeCase{game::GameMode::Explosion, 5},
                                           ModeCase{game::GameMode::TimeChallenge, 6}),
                         [](const auto& info) {
                             return std::string(game::ToString(info.param.mode));
                         });

// The built-in player through fifteen levels of a mode, with a few seeds: it may lose on time, but
// never on a board that could no longer be finished (a locked tile left with no twin).
class AutoplayRunTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(AutoplayRunTest, FifteenLevelsEndOnlyInRealLosses) {
    testing::ScratchDir dir;
    Options o = Headless(GetParam().mode, GetParam().seed, dir);
    o.autoplay = true;
    o.levels = 15;
    o.frames = 30 * 60 * 60;  // a safety net of an hour of game time
    o.report = dir / "report.json";
    ASSERT_EQ(frontend::Run(o).exitCode, 0);
    std::ifstream f(o.report);
    const auto levels = nlohmann::json::parse(f).at("levels");
    ASSERT_EQ(levels.size(), 15u);
    int won = 0;
    for (const auto& l : levels) {
        const std::string outcome = l.at("outcome");
        EXPECT_TRUE(outcome == "won" || outcome == "lost-time") << l.dump();
        EXPECT_EQ(l.at("stranded"), 0) << l.dump();
        won += outcome == "won" ? 1 : 0;
    }
    EXPECT_GE(won, 14) << "the built-in player should win nearly every level";
}

std::vector<ModeCase> EveryModeWithThreeSeeds() {
    std::vector<ModeCase> cases;
    for (game::GameMode mode :
         {game::GameMode::ClassicEasy, game::GameMode::ClassicMedium, game::GameMode::ClassicHard,
          game::GameMode::NoMistake, game::GameMode::Explosion, game::GameMode::TimeChallenge})
        for (uint64_t seed : {1, 2, 11})
            cases.push_back({mode, seed});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Modes, AutoplayRunTest, ::testing::ValuesIn(EveryModeWithThreeSeeds()),
                         [](const auto& info) {
                             return std::string(game::ToString(info.param.mode)) + "_seed" +
                                    std::to_string(info.param.seed);
                         });

}  // namespace
}  // namespace frontend
