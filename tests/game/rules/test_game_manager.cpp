/*
 * Drives a GameManager through a loaded play scene and checks its state, clock, score, events and
 * saved values at each turn of a game. A typical case calls StartPlaying, triggers an ending, a
 * pause or a scene change, then reads the controller, the panels in `scene` and the stored
 * GlobalValue or PlayerPrefs keys. Progress that a scene should start from has to be stored before
 * LoadPlay, because loading is when it is read. Next, Home, Restart and DeleteAll change the scene
 * after a delay, so their tests run the engine past five seconds before looking again. The last
 * test builds its own engines without the fixture.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/facades.h"
#include "rules_fixture.h"

namespace rules_test {
namespace {

using GameManagerTest = RulesTest;

// What a tile's removal does: both tiles are scored, then the run grows.
void Link(GameManager& gm) {
    // Each call scores 5 * (Combo + 1) with Combo as it stands at that moment, so both must come
    // before the increment: at Combo 0 the pair gives 5 + 5 = 10, at Combo 1 it gives 10 + 10 =
    // 20.
    gm.ShowFloatingText(std::nullopt, {0, 0}, Color{1, 0.92f, 0.016f, 1});
    gm.ShowFloatingText(std::nullopt, {0, 0}, Color{1, 0.92f, 0.016f, 1});
    gm.Combo += 1;
}

TEST_F(GameManagerTest, FreshControllerDefaultsAndFrameRate) {
    EXPECT_EQ(GameManager::Instance, scene.gm);
    EXPECT_EQ(gm().State, GameState::Menu);
    EXPECT_FALSE(gm().isPlaying);
    EXPECT_EQ(gm().comboTime, 2.0f);
    EXPECT_EQ(Application::targetFrameRate(), 30);

    // The rate is taken from the scene's options at load, so the changed option needs a fresh
    // LoadPlay before 60 replaces 30.
    options.targetFramRate = 60;
    LoadPlay();
    EXPECT_EQ(Application::targetFrameRate(), 60);
}

// The same one-second run is made three times: in the menu, in play and with isPlaying switched
// off. Only the middle one may add to the time.
TEST_F(GameManagerTest, ClockRunsOnlyWhilePlaying) {
    engine.Run(1.0, 0.1);
    EXPECT_EQ(gm().time, 0.0f);
    StartPlaying();
    engine.Run(1.0, 0.1);
    // Ten float steps of 0.1 need not sum to exactly 1, hence the tolerance.
    EXPECT_NEAR(gm().time, 1.0f, 1e-4);
    gm().isPlaying = false;
    engine.Run(1.0, 0.1);
    EXPECT_NEAR(gm().time, 1.0f, 1e-4);
}

TEST_F(GameManagerTest, ComboScoringAcrossARunAndAfterAWrongPair) {
    StartPlaying();
    std::vector<int> gains;
    // No frame runs between the links, so the combo window cannot close and Combo goes through 0,
    // 1 and 2, for gains of 10, 20 and 30.
    for (int link = 0; link < 3; ++link) {
        int before = gm().Score;
        Link(gm());
        gains.push_back(gm().Score - before);
    }
    gm().Combo = 0;  // a wrong pair
    int before = gm().Score;
    Link(gm());
    gains.push_back(gm().Score - before);
    EXPECT_EQ(gains, (std::vector<int>{10, 20, 30, 10}));
}

TEST_F(GameManagerTest, FloatingTextShowsPointsUnderTheHudAndGoesAway) {
    StartPlaying();
    // A Combo of 1 makes each text worth 5 * 2 = 10, which explains both the "+10" label and the
    // total of 20 for two texts.
    gm().Combo = 1;
    gm().ShowFloatingText(std::nullopt, {2.5f, -1.5f}, Color{1, 1, 0, 1});
    gm().ShowFloatingText(std::string("Bonus"), {0, 0}, Color{0, 1, 0, 1});
    EXPECT_EQ(gm().Score, 20);  // a given text still scores

    // The texts are found as children of the HUD, in the order they were made. The position passed
    // in comes back as a world position with z at 0.
    auto texts = scene.hud->gameObject().GetComponentsInChildren<FloatingText>();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->floatingText->text, "+10");
    EXPECT_EQ(texts[0]->floatingText->color, (Color{1, 1, 0, 1}));
    Vec3 at = texts[0]->transform().position();
    EXPECT_NEAR(at.x, 2.5f, 1e-4);
    EXPECT_NEAR(at.y, -1.5f, 1e-4);
    EXPECT_EQ(at.z, 0.0f);
    EXPECT_EQ(texts[1]->floatingText->text, "Bonus");

    // A Ref turns false once its object is destroyed, so the check after two seconds proves that
    // the text was removed and not merely hidden.
    Ref<FloatingText> first = texts[0];
    engine.Run(2.0, 0.1);
    EXPECT_FALSE(first);
}

TEST_F(GameManagerTest, StartGameGathersActiveListenersInHierarchyOrder) {
    AddRecorder("a");
    EventRecorder& b = AddRecorder("b");
    EventRecorder& hidden = AddRecorder("hidden");
    hidden.gameObject().SetActive(false);
    // As a child of b it follows b in the hierarchy. Disabling the component does not keep it off
    // the list; only the recorder on the inactive object above is left out.
    EventRecorder& disabled = AddRecorder("disabled", &b.transform());
    disabled.SetEnabled(false);
    // Set beforehand so that the reset done by a new game becomes visible.
    gm().isHighScore = true;

    StartPlaying();
    EXPECT_EQ(gm().State, GameState::Playing);
    EXPECT_TRUE(gm().isPlaying);
    EXPECT_TRUE(b.playingAtIPlay);
    EXPECT_FALSE(gm().isHighScore);
    EXPECT_EQ(events, (std::vector<std::string>{"a:IPlay", "b:IPlay", "disabled:IPlay"}));

    // The scene's own listeners come first, in the order the framework lists them.
    auto& gathered = gm().listenerObjects();
    // Four listeners of the scene plus a, b and disabled make seven; hidden is not among them.
    ASSERT_EQ(gathered.size(), 7u);
    EXPECT_TRUE(gathered[0].Is(scene.hud));
    EXPECT_TRUE(gathered[1].Is(scene.stars));
    EXPECT_TRUE(gathered[2].Is(scene.menu));
    EXPECT_TRUE(gathered[3].Is(scene.modes[kEasy]));
}

TEST_F(GameManagerTest, EventsSkipListenersWhoseObjectsAreGone) {
    AddRecorder("a");
    EventRecorder& b = AddRecorder("b");
    AddRecorder("c");
    StartPlaying();
    // Drops the IPlay entries, so the list compared below holds nothing but pause events.
    events.clear();

    Destroy(b.gameObject());
    // A step of zero length lets the destruction take effect without moving the clock. The
    // listeners were gathered when play began, so the passes below have to cope with an entry
    // whose object has gone.
    engine.Step(0);
    gm().Pause();
    gm().UnPause();
    EXPECT_EQ(events,
              (std::vector<std::string>{"a:IPause", "c:IPause", "a:IUnPause", "c:IUnPause"}));
}

// The panel controller resumes from inside its IPause: that inner pass reaches every listener
// before the outer pass goes on.
TEST_F(GameManagerTest, SecondPauseResumesThroughANestedPass) {
    AddRecorder("a");
    AddRecorder("b");
    StartPlaying();
    events.clear();

    gm().Pause();
    EXPECT_EQ(gm().State, GameState::Pause);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(scene.pausePanel->activeSelf());
    // With the time scale at 0, a whole simulated second must add nothing to this 10.
    gm().time = 10;
    engine.Run(1.0, 0.1);
    EXPECT_EQ(gm().time, 10.0f);

    // The first two events expected below belong to the pause above. This second call starts a
    // pass in which the panel controller, listed ahead of the recorders, resumes the game: a and b
    // get IUnPause, and only then does the outer pass bring them its late IPause. The game still
    // ends up Playing, so nothing after the outer pass may set the paused state again.
    gm().Pause();
    EXPECT_EQ(gm().State, GameState::Playing);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(scene.pausePanel->activeSelf());
    EXPECT_TRUE(gm().isPlaying);
    EXPECT_EQ(events, (std::vector<std::string>{"a:IPause", "b:IPause", "a:IUnPause", "b:IUnPause",
                                                "a:IPause", "b:IPause"}));
}

TEST_F(GameManagerTest, SuccessStoresTheHighScoreWhenReachedOrEqualled) {
    struct Case {
        int score, best;
        bool stored;
    };
    // Equalling the best counts as a record: 50 against 50 is stored, 40 against 50 is not.
    for (Case c : {Case{50, 50, true}, Case{60, 50, true}, Case{40, 50, false}}) {
        SCOPED_TRACE(c.score);
        LoadPlay();
        AddRecorder("r");
        StartPlaying();
        events.clear();
        gm().Score = c.score;
        gm().BestScore = c.best;
        // Clearing the keys after play has begun means that a high-score key found below can only
        // have been written by Success.
        PlayerPrefs::DeleteAll();
        gm().Success();
        EXPECT_EQ(gm().State, GameState::GameSuccess);
        // Winning leaves isPlaying on, unlike the two ways of losing.
        EXPECT_TRUE(gm().isPlaying);
        EXPECT_EQ(gm().isHighScore, c.stored);
        EXPECT_EQ(PlayerPrefs::HasKey("EasyNHighScore"), c.stored);
        if (c.stored) {
            EXPECT_EQ(GlobalValue::HighScore("Easy"), c.score);
        }
        EXPECT_EQ(events, (std::vector<std::string>{"r:ISuccess"}));
        EXPECT_TRUE(scene.successPanel->activeSelf());
        // Only leaving the won level stores the next one.
        EXPECT_EQ(GlobalValue::Reach("Easy"), 1);
    }
}

TEST_F(GameManagerTest, SuccessPlaysTheWinningSoundAndLowersTheMusic) {
    StartPlaying();
    // Starts at full volume so that the drop to 0.15 can be told apart from a low volume left
    // over.
    SoundManager::MusicVolume(1);
    gm().Success();
    EXPECT_EQ(OneShots("winning"), 1);
    EXPECT_EQ(OneShots("gameover"), 0);
    EXPECT_FLOAT_EQ(SoundManager::MusicVolume(), 0.15f);
}

// What the listeners see when the game-over event reaches them, and what follows it.
TEST_F(GameManagerTest, GameOverStepsComeInTheirOrder) {
    // The Menu state and level 0 match neither case, so an event that never arrives fails the
    // checks instead of passing on defaults.
    struct Seen {
        bool playing = false;
        GameState state = GameState::Menu;
        int reached = 0, gameoverSounds = -1;
        bool panel = false;
    };
    // Member pointers name the ending and its panel, so one loop body runs both paths on whichever
    // scene LoadPlay has just built.
    struct Case {
        const char* name;
        void (GameManager::*end)();
        GameObject* PlayScene::*panel;
        Seen atEvent;
        int reachedAfter;
    };
    const Case cases[] = {
        // No swap left: panel, event, mode reset, clock off, state, sound.
        {"CantLink",
         &GameManager::CantLink,
         &PlayScene::outOfSwapPanel,
         {true, GameState::Playing, 4, 0, true},
         1},
        // Time up: clock off and state first, then panel, event, sound; the level stays.
        {"OutOfTime",
         &GameManager::OutOfTime,
         &PlayScene::outOfTimePanel,
         {false, GameState::GameOver, 4, 0, true},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadPlay();
        GlobalValue::Reach("Easy", 4);
        Seen seen;
        EventRecorder& r = AddRecorder("r");
        // StartPlaying sends IPlay through the same hook, so other events are ignored. The
        // snapshot is taken inside the event, while the ending still has steps to do; checking
        // after the call alone would not show their order.
        r.onEvent = [&](const std::string& event) {
            if (event != "IGameOver") return;
            seen = {gm().isPlaying, gm().State, GlobalValue::Reach("Easy"), OneShots("gameover"),
                    (scene.*c.panel)->activeSelf()};
        };
        StartPlaying();
        // CantLink ends the game only when no swap is left; with one left it opens its panel and
        // play goes on.
        gm().SwapLeft = 0;
        // Counting from here keeps sounds of an earlier case out of the differences below.
        const int before = OneShots("gameover");
        (gm().*c.end)();
        EXPECT_EQ(seen.playing, c.atEvent.playing);
        EXPECT_EQ(seen.state, c.atEvent.state);
        EXPECT_EQ(seen.reached, c.atEvent.reached);
        EXPECT_EQ(seen.gameoverSounds - before, c.atEvent.gameoverSounds);
        EXPECT_EQ(seen.panel, c.atEvent.panel);
        EXPECT_FALSE(gm().isPlaying);
        EXPECT_EQ(gm().State, GameState::GameOver);
        // CantLink takes the stored level from 4 to 1 after the event, since the listeners still
        // saw 4. OutOfTime leaves it at 4.
        EXPECT_EQ(GlobalValue::Reach("Easy"), c.reachedAfter);
        EXPECT_EQ(OneShots("gameover") - before, 1);
        EXPECT_EQ(OneShots("winning"), 0);
    }
}

// In NoMistake a wrong link opens the out-of-swap panel, yet even there the state, the HUD and the
// event list stay as they were. The half second run afterwards shows that the clock keeps going in
// both modes.
TEST_F(GameManagerTest, WrongLinkChangesNothingOutsideNoMistake) {
    for (GameMode mode : {GameMode::ClassicEasy, GameMode::NoMistake}) {
        SCOPED_TRACE(ToString(mode));
        LoadPlay();
        ParkBoard(engine, 4, mode);
        AddRecorder("r");
        StartPlaying();
        events.clear();
        gm().WrongLink();
        engine.Run(0.5, 0.1);
        EXPECT_EQ(gm().State, GameState::Playing);
        EXPECT_TRUE(gm().isPlaying);
        EXPECT_NEAR(gm().time, 0.5f, 1e-4);
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(scene.outOfSwapPanel->activeSelf(), mode == GameMode::NoMistake);
        EXPECT_TRUE(scene.hud->gameObject().activeSelf());
    }
}

// A remaining swap turns the dead end into an offer: the can't-link panel opens, no game-over
// event is sent and the reached level is kept.
TEST_F(GameManagerTest, CantLinkWithASwapLeftPlaysOn) {
    AddRecorder("r");
    StartPlaying();
    events.clear();
    GlobalValue::Reach("Easy", 4);
    gm().SwapLeft = 1;
    gm().HintLeft = 2;
    gm().CantLink();
    EXPECT_EQ(gm().State, GameState::Playing);
    EXPECT_TRUE(gm().isPlaying);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(scene.cantLinkPanel->activeSelf());
    EXPECT_EQ(scene.menu->swapCantLinkUI, nullptr);
    EXPECT_FALSE(scene.outOfSwapPanel->activeSelf());
    EXPECT_EQ(GlobalValue::Reach("Easy"), 4);
    // The missing keys show that the controller's 1 and 2 are not written to storage at this
    // point.
    EXPECT_FALSE(PlayerPrefs::HasKey("EasySWAP"));
    EXPECT_FALSE(PlayerPrefs::HasKey("EasyHINT"));
}

TEST_F(GameManagerTest, CantLinkWithoutSwapsEndsTheGameAndResetsTheMode) {
    AddRecorder("r");
    StartPlaying();
    events.clear();
    // Seeds what the reset must clear (level 4, score 120, the video flag) along with what it must
    // keep (best score 300, stocks 5 and 2). The controller's own stock of 0 and 1 differs from
    // the stored one, so copying it over would show up too.
    GlobalValue::Reach("Easy", 4);
    GlobalValue::CurrentScore("Easy", 120);
    GlobalValue::HighScore("Easy", 300);
    GlobalValue::HINT("Easy", 5);
    GlobalValue::SWAP("Easy", 2);
    GlobalValue::isWatchVideoAds(true);
    gm().SwapLeft = 0;
    gm().HintLeft = 1;
    gm().CantLink();
    EXPECT_EQ(gm().State, GameState::GameOver);
    EXPECT_FALSE(gm().isPlaying);
    EXPECT_EQ(events, (std::vector<std::string>{"r:IGameOver"}));
    EXPECT_TRUE(scene.outOfSwapPanel->activeSelf());
    EXPECT_FALSE(scene.cantLinkPanel->activeSelf());
    EXPECT_FALSE(scene.hud->gameObject().activeSelf());
    EXPECT_EQ(GlobalValue::Reach("Easy"), 1);
    EXPECT_EQ(GlobalValue::CurrentScore("Easy"), 0);
    EXPECT_FALSE(GlobalValue::isWatchVideoAds());
    // The stock keys and the best score stay as they were.
    EXPECT_EQ(GlobalValue::HighScore("Easy"), 300);
    EXPECT_EQ(GlobalValue::HINT("Easy"), 5);
    EXPECT_EQ(GlobalValue::SWAP("Easy"), 2);
}

TEST_F(GameManagerTest, OutOfTimeEndsTheGameButKeepsTheReachedLevel) {
    AddRecorder("r");
    StartPlaying();
    events.clear();
    GlobalValue::Reach("Easy", 7);
    gm().OutOfTime();
    EXPECT_EQ(gm().State, GameState::GameOver);
    EXPECT_FALSE(gm().isPlaying);
    EXPECT_EQ(events, (std::vector<std::string>{"r:IGameOver"}));
    EXPECT_TRUE(scene.outOfTimePanel->activeSelf());
    EXPECT_FALSE(scene.hud->gameObject().activeSelf());
    EXPECT_EQ(GlobalValue::Reach("Easy"), 7);
    // Running out of time writes no current score either, so its key does not exist.
    EXPECT_FALSE(PlayerPrefs::HasKey("EasyNCurrentScore"));
}

TEST_F(GameManagerTest, UnPauseFromAnyStateResumes) {
    AddRecorder("r");
    StartPlaying();
    // The game is already lost here. UnPause does not depend on coming from a pause, so even
    // GameOver turns back into Playing.
    gm().OutOfTime();
    events.clear();
    gm().UnPause();
    EXPECT_EQ(gm().State, GameState::Playing);
    EXPECT_EQ(events, (std::vector<std::string>{"r:IUnPause"}));
}

TEST_F(GameManagerTest, SwitchingTheControllerOffRestoresTheTimeScale) {
    StartPlaying();
    Time::SetTimeScale(0);
    // Deactivating the controller's object is enough to bring the scale back to 1; no call to
    // UnPause is involved.
    scene.gm->gameObject().SetActive(false);
    EXPECT_EQ(Time::timeScale(), 1.0f);

    LoadPlay();
    Time::SetTimeScale(0);
    engine.LoadScene("Home");  // the scene unloads while paused
    engine.Step(0);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(GameManagerTest, NextAfterAWinStoresTheNextLevelAndReloadsAfterFiveSeconds) {
    engine.LoadScene("play");
    engine.Step(0);
    // The Ref empties when this controller is destroyed, which is how the test tells it from the
    // one made by the reload.
    Ref<GameManager> first = GameManager::Instance;
    StartPlaying();
    gm().CurrentLevel = 3;
    gm().Score = 90;
    gm().BestScore = 100;
    // Next writes this stock to storage, and the reloaded scene takes it back because level 4 is
    // above 1.
    gm().HintLeft = 4;
    gm().SwapLeft = 6;
    gm().Success();
    gm().Next();
    EXPECT_EQ(GlobalValue::Reach("Easy"), 4);
    EXPECT_EQ(GlobalValue::CurrentScore("Easy"), 0);
    EXPECT_EQ(GlobalValue::HighScore("Easy"), 0);  // 90 never reached the best of 100
    EXPECT_EQ(GlobalValue::HINT("Easy"), 4);
    EXPECT_EQ(GlobalValue::SWAP("Easy"), 6);

    // 4.8 seconds stay short of the five-second delay; 0.8 more make 5.6, just past it.
    engine.Run(4.8, 0.1);
    EXPECT_TRUE(first.Is(GameManager::Instance));
    engine.Run(0.8, 0.1);
    ASSERT_NE(GameManager::Instance, nullptr);
    EXPECT_FALSE(first);
    EXPECT_EQ(engine.activeScene().name, "play");
    EXPECT_EQ(gm().CurrentLevel, 4);
    EXPECT_EQ(gm().HintLeft, 4);
    EXPECT_EQ(gm().SwapLeft, 6);
    EXPECT_EQ(gm().State, GameState::Menu);
}

TEST_F(GameManagerTest, WinningTheLastLevelStartsTheModeOver) {
    LogCapture log;
    StartPlaying();
    GlobalValue::isWatchVideoAds(true);
    // With CurrentLevel equal to TotalLevel there is no level to go on to, so Next swaps the
    // success panel for the win panel and stores level 1, not 10001.
    gm().CurrentLevel = 10000;
    gm().TotalLevel = 10000;
    gm().Success();
    gm().Next();
    EXPECT_TRUE(log.Contains("Complete this Mode"));
    EXPECT_TRUE(scene.winPanel->activeSelf());
    EXPECT_FALSE(scene.successPanel->activeSelf());
    EXPECT_EQ(GlobalValue::Reach("Easy"), 1);
    EXPECT_FALSE(GlobalValue::isWatchVideoAds());
    engine.Run(5.5, 0.1);
    EXPECT_EQ(gm().CurrentLevel, 1);
    EXPECT_EQ(gm().HintLeft, 9);  // level 1 takes the mode object's own stock again
}

TEST_F(GameManagerTest, HomeStoresTheNextLevelOnlyAfterAWin) {
    struct Case {
        const char* name;
        std::function<void(GameManager&)> end;
        int reach;
    };
    // Only the win moves the stored level from 5 to 6; leaving in mid-game or after a loss keeps
    // 5. The stock is saved in all three cases.
    const std::vector<Case> cases{
        {"won", [](GameManager& g) { g.Success(); }, 6},
        {"playing", [](GameManager&) {}, 5},
        {"lost on time", [](GameManager& g) { g.OutOfTime(); }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the level and stock saved by one case from leaking into the next.
        PlayerPrefs::DeleteAll();
        GlobalValue::Reach("Easy", 5);
        LoadPlay();
        StartPlaying();
        gm().HintLeft = 2;
        gm().SwapLeft = 3;
        c.end(gm());
        // Home is called with time frozen to show that it restores the scale itself and that the
        // delayed scene change still goes through.
        Time::SetTimeScale(0);
        gm().Home();
        EXPECT_EQ(Time::timeScale(), 1.0f);
        EXPECT_EQ(GlobalValue::Reach("Easy"), c.reach);
        EXPECT_EQ(GlobalValue::HINT("Easy"), 2);
        EXPECT_EQ(GlobalValue::SWAP("Easy"), 3);
        engine.Run(5.5, 0.1);
        EXPECT_EQ(engine.activeScene().name, "Home");
        EXPECT_EQ(GameManager::Instance, nullptr);
    }
}

TEST_F(GameManagerTest, RestartKeepsTheSpentStockAboveLevelOne) {
    GlobalValue::Reach("Easy", 3);
    GlobalValue::HINT("Easy", 5);
    GlobalValue::SWAP("Easy", 5);
    LoadPlay();
    StartPlaying();
    gm().HintLeft = 1;
    gm().SwapLeft = 0;
    // The 1 and 0 left over must replace the stored 5 and 5, and the reload uses them because
    // level 3 is above 1. An empty stock comes back as 0, not refilled from the mode object.
    gm().Restart();
    engine.Run(5.5, 0.1);
    EXPECT_EQ(gm().CurrentLevel, 3);
    EXPECT_EQ(gm().HintLeft, 1);
    EXPECT_EQ(gm().SwapLeft, 0);
}

TEST_F(GameManagerTest, DeleteAllWipesEverySettingAndReloads) {
    // Each key gets a value unlike its default, so the wipe can be seen: coins read 10 again, the
    // start flag 1 and the level of Hard 1. Back at level 1, the controller then takes the mode
    // object's stock of 9 and 15.
    GlobalValue::Coins(3);
    PlayerPrefs::SetInt(GlobalValue::kFirstStartApp, 0);
    GlobalValue::Reach("Easy", 9);
    GlobalValue::Reach("Hard", 4);
    LoadPlay();
    StartPlaying();
    gm().DeleteAll();
    EXPECT_EQ(GlobalValue::Coins(), 10);
    EXPECT_EQ(PlayerPrefs::GetInt(GlobalValue::kFirstStartApp, 1), 1);
    EXPECT_EQ(GlobalValue::Reach("Hard"), 1);
    engine.Run(5.5, 0.1);
    EXPECT_EQ(engine.activeScene().name, "play");
    EXPECT_EQ(gm().CurrentLevel, 1);
    EXPECT_EQ(gm().HintLeft, 9);
    EXPECT_EQ(gm().SwapLeft, 15);
}

// Two engines alive in one process, each with a controller: whichever goes first, each
// controller restores only its own engine's time scale, and the one left runs on.
TEST(GameManagerEngines, EachControllerTouchesOnlyItsOwnEngine) {
    // Builds the smallest engine with a live controller, without a HUD, modes or listeners.
    auto withController = [](Engine& e) {
        e.Build([&] { e.CreateObject("GameManager").AddComponent<GameManager>(); });
        e.Step(0);
    };
    auto older = std::make_unique<Engine>();
    withController(*older);
    {
        Engine newer;
        withController(newer);
        // The 0 marks the older engine. If the newer engine's controller restored the wrong scale
        // on its way out, the check after the block would read 1.
        older->SetTimeScale(0);
        EXPECT_EQ(&Engine::Current(), &newer);
    }
    ASSERT_TRUE(Engine::HasCurrent());
    EXPECT_EQ(&Engine::Current(), older.get());
    EXPECT_EQ(older->timeScale(), 0.0f);
    older->Step(0.1);

    auto newer = std::make_unique<Engine>();
    withController(*newer);
    newer->SetTimeScale(0);
    // Now the order is reversed: the older engine goes while the newer one is current and frozen.
    // The newer must keep its scale of 0 and remain current.
    older.reset();
    EXPECT_EQ(newer->timeScale(), 0.0f);
    EXPECT_EQ(&Engine::Current(), newer.get());
    newer.reset();
    EXPECT_FALSE(Engine::HasCurrent());
}

}  // namespace
}  // namespace rules_test
