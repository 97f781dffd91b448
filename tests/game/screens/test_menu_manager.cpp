/*
 * Checks the menu controller against a cut-down play scene: which panel each operation opens,
 * which adverts it requests from the recording host, and how it moves game state, time scale and
 * volume. Build creates the scene and runs one frame; Shown then lists the open panels, and
 * CheckOpens wraps one operation with its expected panel and adverts. Tests that count adverts
 * clear the host's call list just before the action, so earlier requests do not leak into the
 * result. One test skips Build to run the controller with hardly anything wired.
 */
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/facades.h"
#include "screens_fixture.h"

namespace screens_test {
namespace {

// These names serve as object names and as keys of the panels map, and Shown reports in this
// order. The HUD is not among them, so tests check it separately.
const char* const kPanels[] = {
    "GUI_StartUI",          "GUI_Success",       "GUI_Pause", "GUI_OutOfSwap",
    "GUI_ShowRunOutOfTime", "GUI_CantLinkItems", "GUI_WIN",   "GUI_VideoAdsLives",
    "GUI_VideoAdsHint",     "GUI_VIDEOADSTimer", "Loading"};

class MenuManagerTest : public ScreensTest {
protected:
    // A play scene cut down to the controller, the panel controller and plain panel objects, all
    // built switched on (the controller decides what shows).
    void Build() {
        MakeBridge();
        sound = &MakeSoundManager();
        // All wiring happens inside one Build, so every panel pointer is set before the first
        // frame runs.
        engine.Build([&] {
            gm = &engine.CreateObject("GameManager").AddComponent<GameManager>();
            gm->GameMode = "Test";
            // The last level decides between the ordinary level-complete panel and the final one,
            // so the tests choose CurrentLevel relative to this 10000.
            gm->TotalLevel = 10000;
            gm->CurrentLevel = 1;
            GameObject& menuObj = engine.CreateObject("MenuManager");
            mm = &menuObj.AddComponent<MenuManager>();
            hud = &engine.CreateObject("HUD");
            mm->GUI_UI = hud;
            for (const char* name : kPanels)
                panels[name] = &engine.CreateObject(name);
            mm->GUI_StartUI = panels["GUI_StartUI"];
            mm->GUI_Success = panels["GUI_Success"];
            mm->GUI_Pause = panels["GUI_Pause"];
            mm->GUI_OutOfSwap = panels["GUI_OutOfSwap"];
            mm->GUI_ShowRunOutOfTime = panels["GUI_ShowRunOutOfTime"];
            mm->GUI_CantLinkItems = panels["GUI_CantLinkItems"];
            mm->GUI_WIN = panels["GUI_WIN"];
            mm->GUI_VideoAdsLives = panels["GUI_VideoAdsLives"];
            mm->GUI_VideoAdsHint = panels["GUI_VideoAdsHint"];
            mm->GUI_VIDEOADSTimer = panels["GUI_VIDEOADSTimer"];
            mm->Loading = panels["Loading"];
            mm->swapCantLinkUI = &panels["GUI_CantLinkItems"]->AddComponent<Text>();
            mm->Music = &engine.CreateObject("Music").AddComponent<Image>();
            mm->Sound = &engine.CreateObject("Sound").AddComponent<Image>();
            // Each switch state gets a differently named sprite, so comparing sprites tells which
            // state is on display.
            mm->musicOn = {"music_on"};
            mm->musicOff = {"music_off"};
            mm->soundOn = {"sound_on"};
            mm->soundOff = {"sound_off"};
        });
        // By the end of this frame the controller has switched off the panels that were built
        // switched on.
        engine.Step(kFrame);
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        // Walks the fixed list rather than the map, whose alphabetical order would differ. The
        // lookup uses at() because operator[] is not available in a const method.
        for (const char* name : kPanels)
            if (panels.at(name)->activeSelf()) out.push_back(name);
        return out;
    }

    // One panel operation: exactly its panel opens, with exactly these advert requests.
    // (A fixture member rather than a lambda: GCC 12 miscompiles nested capturing lambdas in a
    // test body under the sanitizers.)
    void CheckOpens(void (MenuManager::*op)(), const std::string& panel,
                    const std::vector<std::string>& adverts) {
        SCOPED_TRACE(panel);
        // Drops earlier requests so that only those of this operation are compared.
        host->calls.clear();
        (mm->*op)();
        // Comparing the whole list also catches a second panel left open by the operation.
        EXPECT_EQ(Shown(), std::vector<std::string>{panel});
        EXPECT_EQ(host->Adverts(), adverts);
        // Closed by hand, because the next check again expects exactly one open panel.
        panels[panel]->SetActive(false);
    }

    // The pointers below are borrowed from the engine, which owns the objects, and stay null until
    // a test builds its scene.
    SoundManager* sound = nullptr;
    GameManager* gm = nullptr;
    MenuManager* mm = nullptr;
    GameObject* hud = nullptr;
    std::map<std::string, GameObject*> panels;
};

TEST_F(MenuManagerTest, OnlyTheHudShowsAtCreationAndEachOperationOpensItsPanelWithItsAdverts) {
    Build();
    EXPECT_EQ(MenuManager::Instance, mm);
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_TRUE(Shown().empty());

    // The order inside the expected lists counts: where both are requested, the interstitial comes
    // before the banner.
    const std::string insert = "showInsertAd", banner = "showBannerAd";
    CheckOpens(&MenuManager::FinishInit, "GUI_StartUI", {});
    CheckOpens(&MenuManager::ShowCantLinkBoard, "GUI_CantLinkItems", {});
    CheckOpens(&MenuManager::ShowRunOutOfSwap, "GUI_OutOfSwap", {insert, banner});
    CheckOpens(&MenuManager::ShowRunOutOfTime, "GUI_ShowRunOutOfTime", {});
    CheckOpens(&MenuManager::WIN, "GUI_WIN", {insert, banner});
    CheckOpens(&MenuManager::ShowVideoAdsLives, "GUI_VideoAdsLives", {banner});
    CheckOpens(&MenuManager::ShowVideoAdsHint, "GUI_VideoAdsHint", {banner});
    CheckOpens(&MenuManager::ShowVideoAdsTimerPanel, "GUI_VIDEOADSTimer", {banner});
    CheckOpens(&MenuManager::Restart, "Loading", {});
    CheckOpens(&MenuManager::Home, "Loading", {});
    CheckOpens(&MenuManager::Next, "Loading", {});
    // CheckOpens closes panels itself, so the timer panel is reopened here to let HideTimerPanel
    // do the closing.
    mm->ShowVideoAdsTimerPanel();
    mm->HideTimerPanel();
    EXPECT_TRUE(Shown().empty());
}

TEST_F(MenuManagerTest, NoLinkPanelShowsTheSwapsLeftWhenItOpens) {
    Build();
    gm->SwapLeft = 4;
    // With swaps left this opens the no-link panel; with none left the same call is a loss, as a
    // later test shows.
    gm->CantLink();
    EXPECT_TRUE(panels["GUI_CantLinkItems"]->activeSelf());
    EXPECT_EQ(mm->swapCantLinkUI->text, "4");
    // The text is a snapshot taken on opening: a later change from 4 to 3 does not reach it.
    gm->SwapLeft = 3;
    EXPECT_EQ(mm->swapCantLinkUI->text, "4");
}

TEST_F(MenuManagerTest, PauseButtonTwicePausesThenResumes) {
    Build();
    gm->StartGame();
    host->calls.clear();

    // The same method pauses and resumes, so its effect depends on the state the game is in;
    // StartGame above makes this first press a pause.
    mm->Pause();
    EXPECT_TRUE(panels["GUI_Pause"]->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_EQ(gm->State, GameState::Pause);
    EXPECT_EQ(host->Adverts(), (std::vector<std::string>{"showInsertAd", "showBannerAd"}));

    host->calls.clear();
    engine.Run(1.0, kFrame);  // frozen time: nothing moves on
    // The second press has to undo each effect of the first: panel, time scale, volume, state and
    // banner.
    mm->Pause();
    EXPECT_FALSE(panels["GUI_Pause"]->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_EQ(gm->State, GameState::Playing);
    EXPECT_EQ(host->Adverts(), std::vector<std::string>{"hideBannerAd"});
}

TEST_F(MenuManagerTest, LevelCompletePanelUpToTheLastLevelThenTheFinalPanel) {
    Build();
    gm->StartGame();
    // One below the last level, so success still leads to the ordinary panel; at 10000 it leads to
    // the final one.
    gm->CurrentLevel = 9999;
    gm->Success();
    EXPECT_EQ(Shown(), std::vector<std::string>{"GUI_Success"});
    // Success does not expect to find this panel open again, and leaving it up would put two names
    // in the next list.
    panels["GUI_Success"]->SetActive(false);
    gm->CurrentLevel = 10000;
    host->calls.clear();
    gm->Success();
    EXPECT_EQ(Shown(), std::vector<std::string>{"GUI_WIN"});
    EXPECT_EQ(host->Adverts(), (std::vector<std::string>{"showInsertAd", "showBannerAd"}));
}

TEST_F(MenuManagerTest, LossWithoutSwapsRequestsTheInterstitialTwiceAndHidesTheHud) {
    Build();
    gm->StartGame();
    gm->SwapLeft = 0;
    host->calls.clear();
    gm->CantLink();
    // ShowRunOutOfSwap requests one interstitial by itself, as the panel test shows, and the loss
    // adds another.
    EXPECT_EQ(host->Count("showInsertAd"), 2);
    EXPECT_TRUE(panels["GUI_OutOfSwap"]->activeSelf());
    EXPECT_FALSE(hud->activeSelf());
}

TEST_F(MenuManagerTest, LossOnTimeRequestsTheInterstitialOnce) {
    Build();
    gm->StartGame();
    host->calls.clear();
    gm->OutOfTime();
    // ShowRunOutOfTime requests no advert of its own, so only the request made by the loss
    // remains.
    EXPECT_EQ(host->Count("showInsertAd"), 1);
    EXPECT_TRUE(panels["GUI_ShowRunOutOfTime"]->activeSelf());
    EXPECT_FALSE(hud->activeSelf());
}

TEST_F(MenuManagerTest, PlayButtonStartsPlayAndHidesTheStartPanelAndBanner) {
    Build();
    // Opens the start panel first, so that finding it closed afterwards is the work of PlayGame.
    mm->FinishInit();
    host->calls.clear();
    mm->PlayGame();
    EXPECT_EQ(gm->State, GameState::Playing);
    EXPECT_FALSE(panels["GUI_StartUI"]->activeSelf());
    EXPECT_EQ(host->Adverts(), std::vector<std::string>{"hideBannerAd"});
    EXPECT_EQ(AudibleClicks(), 1);
}

TEST_F(MenuManagerTest, MusicSwitchOffAndOnRestoresTheConfiguredMusicLevel) {
    Build();
    sound->musicVolume = 0.7f;
    // The current level is set to 1 while the configured one is 0.7. Coming back to 0.7 shows that
    // switching on reads the configured level instead of remembering the last one.
    SoundManager::MusicVolume(1);
    mm->TurnMusic();
    EXPECT_FALSE(GlobalValue::isMusic);
    EXPECT_EQ(mm->Music->sprite, mm->musicOff);
    EXPECT_EQ(SoundManager::MusicVolume(), 0.0f);
    mm->TurnMusic();
    EXPECT_TRUE(GlobalValue::isMusic);
    EXPECT_EQ(mm->Music->sprite, mm->musicOn);
    EXPECT_FLOAT_EQ(SoundManager::MusicVolume(), 0.7f);
    // Both clicks are heard, because the music switch leaves the sound level alone.
    EXPECT_EQ(AudibleClicks(), 2);
}

TEST_F(MenuManagerTest, SoundSwitchClicksBeforeItChanges) {
    Build();
    mm->TurnSound();  // off: the click still sounds
    EXPECT_FALSE(GlobalValue::isSound);
    EXPECT_EQ(mm->Sound->sprite, mm->soundOff);
    EXPECT_EQ(SoundManager::SoundVolume(), 0.0f);
    EXPECT_EQ(AudibleClicks(), 1);
    mm->TurnSound();  // on: the click came while muted
    EXPECT_TRUE(GlobalValue::isSound);
    EXPECT_EQ(mm->Sound->sprite, mm->soundOn);
    EXPECT_EQ(SoundManager::SoundVolume(), 1.0f);
    // Still 1: the click of the second press is played at volume 0, before sound comes back, and
    // so is not counted as audible.
    EXPECT_EQ(AudibleClicks(), 1);
}

TEST_F(MenuManagerTest, SwitchesShowTheStaticsAtFirstRun) {
    // Set before Build, because the controller takes its first sprites and volumes from these
    // statics.
    GlobalValue::isMusic = false;
    GlobalValue::isSound = false;
    Build();
    EXPECT_EQ(mm->Music->sprite, mm->musicOff);
    EXPECT_EQ(mm->Sound->sprite, mm->soundOff);
    EXPECT_EQ(SoundManager::MusicVolume(), 0.0f);
}

TEST_F(MenuManagerTest, WorksWithoutABridge) {
    // Only the controller and one panel are built, so the calls below must get by with nearly
    // every field unset.
    engine.Build([&] {
        mm = &engine.CreateObject("MenuManager").AddComponent<MenuManager>();
        mm->GUI_OutOfSwap = &engine.CreateObject("GUI_OutOfSwap");
    });
    engine.Step(kFrame);
    // The test means nothing if a bridge is present, so it stops here in that case.
    ASSERT_EQ(OrvaneSdkManager::instance, nullptr);
    mm->ShowRunOutOfSwap();
    mm->WIN();  // an unset panel is skipped
    mm->PlayGame();
    EXPECT_TRUE(mm->GUI_OutOfSwap->activeSelf());
}

}  // namespace
}  // namespace screens_test
