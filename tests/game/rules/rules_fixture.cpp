/*
 * Builds a play scene by hand for testing the rules, along with the fixture that runs it.
 * RulesTest registers the scenes, and its "play" builder refills the scene handles on each load;
 * BuildPlayScene creates the objects, wires them to one another and returns pointers to those same
 * objects. Boards never run: they lie under a switched-off shelf, or are parked inactive and
 * published through HandleGameplay::Instance, which the fixture has to clear itself. With no board
 * to start the game, StartPlaying sets the time limit and does so.
 */
#include "rules_fixture.h"

#include "game/sound_clips.h"

namespace rules_test {
namespace {

Text& AddText(Engine& engine, const std::string& name, Transform& parent) {
    GameObject& go = engine.CreateUiObject(name, &parent, {200, 60});
    return go.AddComponent<Text>();
}

Image& AddImage(Engine& engine, const std::string& name, Transform& parent) {
    GameObject& go = engine.CreateUiObject(name, &parent, {60, 60});
    return go.AddComponent<Image>();
}

}  // namespace

int PlayScene::BoardOn(int slot) const {
    int found = 0;
    for (size_t k = 0; k < boards[static_cast<size_t>(slot)].size(); ++k) {
        // activeSelf is the board's own switch; the shelf above is off, so asking whether a board
        // is active in the hierarchy would give false for all of them.
        if (!boards[static_cast<size_t>(slot)][k]->activeSelf()) continue;
        if (found) return -1;
        // Storing k + 1 keeps 0 free for "none yet": the third board alone gives 3, and a second
        // one found later gives -1.
        found = static_cast<int>(k) + 1;
    }
    return found;
}

PlayScene BuildPlayScene(Engine& engine, const SceneOptions& options) {
    PlayScene s;
    GameObject& canvas = CreateCanvas(engine, "Canvas");

    GameObject& hudObject = engine.CreateUiObject("GUI_UI", &canvas.transform(), {1920, 1080});
    s.hud = &hudObject.AddComponent<GUI_UI>();
    Transform& hud = hudObject.transform();
    // One chained assignment fills both the HUD's field and the test's handle, so a test reads the
    // very object the game writes to.
    s.level = s.hud->level = &AddText(engine, "level", hud);
    s.score = s.hud->score = &AddText(engine, "score", hud);
    s.bestScore = s.hud->bestScore = &AddText(engine, "bestScore", hud);
    s.hint = s.hud->hint = &AddText(engine, "hint", hud);
    s.swap = s.hud->swap = &AddText(engine, "swap", hud);
    s.timer = s.hud->timer = &AddText(engine, "timer", hud);
    s.timerBar = s.hud->timerBar = &engine.CreateUiObject("timerBar", &hud, {600, 24});

    s.comboObject = s.hud->Combo = &engine.CreateUiObject("Combo", &hud, {160, 160});
    s.comboAnim = &s.comboObject->AddComponent<Animator>();
    Combo& combo = s.comboObject->AddComponent<Combo>();
    s.comboText = combo.combo = &AddText(engine, "comboCount", s.comboObject->transform());
    s.ring = combo.circleTimer = &AddImage(engine, "ring", s.comboObject->transform());
    s.ring->type = ImageType::Filled;

    GameObject& starsObject = engine.CreateUiObject("Stars", &canvas.transform(), {600, 80});
    s.stars = &starsObject.AddComponent<UI_StarsManager>();
    s.star1 = s.stars->Star1 = &AddImage(engine, "Star1", starsObject.transform());
    s.star2 = s.stars->Star2 = &AddImage(engine, "Star2", starsObject.transform());
    s.star3 = s.stars->Star3 = &AddImage(engine, "Star3", starsObject.transform());
    s.starBar = s.stars->StarBar =
        &engine.CreateUiObject("StarBar", &starsObject.transform(), {600, 20});

    GameObject& gmObject = engine.CreateObject("GameManager");
    s.gm = &gmObject.AddComponent<GameManager>();
    // Fields are filled in after the component is attached, so a component must not need them
    // during AddComponent.
    s.gm->targetFramRate = options.targetFramRate;
    s.gm->FloatingText = MakeFloatingTextTemplate();

    GameObject& menuObject = engine.CreateObject("MenuManager");
    s.menu = &menuObject.AddComponent<MenuManager>();
    s.menu->GUI_UI = &hudObject;
    auto panel = [&](const std::string& name) {
        return &engine.CreateUiObject(name, &canvas.transform(), {800, 600});
    };
    s.pausePanel = s.menu->GUI_Pause = panel("GUI_Pause");
    s.outOfSwapPanel = s.menu->GUI_OutOfSwap = panel("GUI_OutOfSwap");
    s.cantLinkPanel = s.menu->GUI_CantLinkItems = panel("GUI_CantLinkItems");
    s.outOfTimePanel = s.menu->GUI_ShowRunOutOfTime = panel("GUI_ShowRunOutOfTime");
    s.timerOffer = s.menu->GUI_VIDEOADSTimer = panel("GUI_VIDEOADSTimer");
    s.hintOffer = s.menu->GUI_VideoAdsHint = panel("GUI_VideoAdsHint");
    s.swapOffer = s.menu->GUI_VideoAdsLives = panel("GUI_VideoAdsLives");
    s.successPanel = s.menu->GUI_Success = panel("GUI_Success");
    s.winPanel = s.menu->GUI_WIN = panel("GUI_WIN");

    s.sound = &engine.CreateObject("SoundManager").AddComponent<SoundManager>();
    testing_support::SetNamedClips(*s.sound);

    GameObject& shelf = engine.CreateObject("BoardShelf");
    // Switched off before any board is made, so no board is active in the hierarchy even for a
    // moment.
    shelf.SetActive(false);
    GameObject& managerObject = engine.CreateObject("GameModeManager");
    s.modeManager = &managerObject.AddComponent<GameModeManager>();
    for (int m = 0; m < kModeCount; ++m) {
        const auto slot = static_cast<size_t>(m);
        GameObject& modeObject = engine.CreateObject("Mode " + options.names[slot]);
        s.modeObjects[slot] = &modeObject;
        GameMode_Classic& mode = modeObject.AddComponent<GameMode_Classic>();
        mode.GameModeName = options.names[slot];
        // True for the last slot alone.
        mode.isTimeChallenge = m == kTimeChallenge;
        s.modes[slot] = &mode;
        for (int b = 0; b < options.boards; ++b) {
            // Numbered from 1, as in "Easy board 1", to match what BoardOn returns.
            GameObject& board = engine.CreateObject(
                options.names[slot] + " board " + std::to_string(b + 1), &shelf.transform());
            // The boards' own switches start off too, so BoardOn gives 0 until the rules choose
            // one.
            board.SetActive(false);
            mode.Levels.push_back(&board.AddComponent<HandleGameplay>());
            // Filled in step with Levels, so an index means the same board in both lists.
            s.boards[slot].push_back(&board);
        }
    }
    GameModeManager& manager = *s.modeManager;
    // The slot constants tie each object to its manager field; changing the order of ModeSlot or
    // of the names must keep these pairs together.
    manager._ClassicEasy = s.modeObjects[kEasy];
    manager._ClassicMedium = s.modeObjects[kMedium];
    manager._ClassicHard = s.modeObjects[kHard];
    manager.ArcadeNoMistake = s.modeObjects[kNoMistake];
    manager.ArcadeExplosion = s.modeObjects[kExplosion];
    manager.ArcadeTimeChallenge = s.modeObjects[kTimeChallenge];
    // The handles are plain pointers to objects of the engine's scene, so a copy kept across a
    // reload goes stale.
    return s;
}

HandleGameplay& ParkBoard(Engine& engine, int tiles, GameMode mode) {
    GameObject& go = engine.CreateObject("ParkedBoard");
    // Must come before AddComponent: the board component is then never active, which is also why
    // Instance has to be set by hand below.
    go.SetActive(false);
    HandleGameplay& board = go.AddComponent<HandleGameplay>();
    board.Mode = mode;
    // The entries are null: the size of the list can be read, but no tile may be dereferenced.
    board.onetItems.assign(static_cast<size_t>(tiles), nullptr);
    HandleGameplay::Instance = &board;
    return board;
}

// The order matters: the recording back end and the starting mode are in place, and the scenes
// registered, before LoadPlay builds anything. The mode is process-wide and could otherwise carry
// over from an earlier test.
RulesTest::RulesTest() {
    engine::AudioService::Of(engine).SetBackend(&audio);
    GlobalValue::gameMode = GameMode::ClassicEasy;
    // Empty scenes, there so that loading them by name finds something.
    engine.RegisterScene("Startup", [](Engine&) {});
    engine.RegisterScene("Home", [](Engine&) {});
    // options is read when the scene is built, so a test can change it and call LoadPlay again to
    // get a different scene.
    engine.RegisterScene("play", [this](Engine& e) { scene = BuildPlayScene(e, options); });
    LoadPlay();
}

RulesTest::~RulesTest() {
    // Parked boards never run, so they never clear their published instance themselves.
    HandleGameplay::Instance = nullptr;
}

void RulesTest::LoadPlay() {
    HandleGameplay::Instance = nullptr;  // a parked board goes with the old scene
    engine.LoadScene("play");
    // Runs the first frame with no time passing, so timers still hold their starting values.
    engine.Step(0);
}

void RulesTest::StartPlaying() {
    // The limit is set before StartGame, so the game starts with 300 on the clock.
    gm().Timer = 300;
    gm().StartGame();
}

// A null parent puts the listener at the top of the scene. Recorders share one log, so the order
// of events across listeners can be checked: tag "a" hearing IPlay adds "a:IPlay".
EventRecorder& RulesTest::AddRecorder(const std::string& tag, Transform* parent) {
    GameObject& go = engine.CreateObject("Listener " + tag, parent);
    EventRecorder& r = go.AddComponent<EventRecorder>();
    r.tag = tag;
    r.log = &events;
    return r;
}

}  // namespace rules_test
