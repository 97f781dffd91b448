/*
 * Tests the home menu on hand-made objects instead of the real home scene. Build creates the
 * bridge, the sound manager and a wired menu, then runs one frame so that the menu does its
 * opening work. The tests call the menu's handlers directly and read the outcome from its panels,
 * GlobalValue, the recorded host calls and the audible clicks. Settings that the menu reads on
 * opening must therefore be set before Build.
 */
#include <functional>
#include <string>
#include <vector>

#include "game/screens/home_menu.h"
#include "screens_fixture.h"

namespace screens_test {
namespace {

class HomeMenuTest : public ScreensTest {
protected:
    // A mode button sets the mode at once and opens "play" 2 seconds later. (A fixture member
    // rather than a lambda: GCC 12 miscompiles nested capturing lambdas in a test body under the
    // sanitizers.)
    void CheckModeButton(void (HomeMenu::*open)(), GameMode mode) {
        SCOPED_TRACE(ToString(mode));
        engine.LoadScene("Home");
        engine.Step(kFrame);
        Build();
        // Gravity is none of the modes checked here, so a handler that left the mode alone would
        // fail instead of passing on a leftover value.
        GlobalValue::gameMode = GameMode::Gravity;
        (menu->*open)();
        EXPECT_EQ(GlobalValue::gameMode, mode);
        EXPECT_TRUE(menu->Loading->activeSelf());
        // At 1.9 s the scene must still be Home, and at 1.9 + 0.6 = 2.5 s it must be "play", which
        // brackets the 2 second delay without depending on the exact frame.
        engine.Run(1.9, 0.1);
        EXPECT_EQ(engine.activeScene().name, "Home");
        engine.Run(0.6, 0.1);
        EXPECT_EQ(engine.activeScene().name, "play");
    }

    void Build(engine::JavaValue channel = std::string("desktop")) {
        // Set before the menu exists, because it asks for the channel while opening.
        host->channel = channel;
        MakeBridge();
        MakeSoundManager();
        engine.Build([&] {
            GameObject& obj = engine.CreateObject("HomeMenu");
            menu = &obj.AddComponent<HomeMenu>();
            // The panels stay as they were created; showing the main one and hiding the others is
            // left to the menu's first frame.
            menu->UI = &engine.CreateObject("UI");
            menu->Classic = &engine.CreateObject("Classic");
            menu->Arcade = &engine.CreateObject("Arcade");
            menu->Loading = &engine.CreateObject("Loading");
            menu->Music = &engine.CreateObject("Music").AddComponent<Image>();
            menu->Sound = &engine.CreateObject("Sound").AddComponent<Image>();
            menu->musicOn = {"music_on"};
            menu->musicOff = {"music_off"};
            menu->soundOn = {"sound_on"};
            menu->soundOff = {"sound_off"};
            menu->btnMoreGame = &engine.CreateObject("MoreGame");
            menu->moreGameText = &menu->btnMoreGame->AddComponent<Text>();
            menu->moreGameText->text = "More games";
        });
        engine.Step(kFrame);
    }
    // Owned by the engine; a scene load destroys it and each Build points this at a new one.
    HomeMenu* menu = nullptr;
};

TEST_F(HomeMenuTest, OpensWithTheMainPanelAndTheBanner) {
    Build();
    EXPECT_TRUE(menu->UI->activeSelf());
    EXPECT_FALSE(menu->Classic->activeSelf());
    EXPECT_FALSE(menu->Arcade->activeSelf());
    EXPECT_FALSE(menu->Loading->activeSelf());
    EXPECT_EQ(host->Count("showBannerAd"), 1);
    EXPECT_EQ(host->Count("getChannel"), 1);
    EXPECT_EQ(menu->Music->sprite, menu->musicOn);
    EXPECT_EQ(menu->Sound->sprite, menu->soundOn);
}

// One channel answer with the caption and visibility it should lead to; opens is the name of the
// host call expected from a press.
struct ChannelCase {
    const char* label;
    engine::JavaValue channel;
    std::string caption;
    bool shown;
    const char* opens;
};

class HomeChannelTest : public HomeMenuTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(HomeChannelTest, ChannelDecidesTheMoreGamesButton) {
    const ChannelCase& c = GetParam();
    Build(c.channel);
    EXPECT_EQ(menu->moreGameText->text, c.caption);
    EXPECT_EQ(menu->btnMoreGame->activeSelf(), c.shown);
    // Opening the menu already made host calls, which must not be counted with those of the press.
    host->calls.clear();
    menu->MoreGame();
    EXPECT_EQ(host->Count(c.opens), 1);
    // The expected call was counted once above, so a sum of 1 means that the other page was not
    // asked for as well.
    EXPECT_EQ(host->Count("showPrivacyPolicy") + host->Count("showMoreGame"), 1);
    EXPECT_EQ(AudibleClicks(), 1);
}

// Only "appstore" changes the caption and only "xiaomi" hides the button, though its handler still
// asks for more games if called. An empty answer and no answer at all behave like an ordinary
// channel. The label becomes the test's name suffix.
INSTANTIATE_TEST_SUITE_P(
    Channels, HomeChannelTest,
    ::testing::Values(
        ChannelCase{"appstore", std::string("appstore"), "隐私政策", true, "showPrivacyPolicy"},
        ChannelCase{"xiaomi", std::string("xiaomi"), "More games", false, "showMoreGame"},
        ChannelCase{"other", std::string("desktop"), "More games", true, "showMoreGame"},
        ChannelCase{"empty", std::string(""), "More games", true, "showMoreGame"},
        ChannelCase{"none", engine::JavaValue{}, "More games", true, "showMoreGame"}),
    [](const auto& info) { return std::string(info.param.label); });

// The click follows the new setting: the press that turns sound off is silent, and the one that
// turns it on is heard, giving 1 click for two presses.
TEST_F(HomeMenuTest, SoundSwitchClicksAfterItChanges) {
    Build();
    menu->TurnSound();  // off: silent
    EXPECT_FALSE(GlobalValue::isSound);
    EXPECT_EQ(menu->Sound->sprite, menu->soundOff);
    EXPECT_EQ(AudibleClicks(), 0);
    menu->TurnSound();  // on: heard
    EXPECT_TRUE(GlobalValue::isSound);
    EXPECT_EQ(menu->Sound->sprite, menu->soundOn);
    EXPECT_EQ(AudibleClicks(), 1);
}

TEST_F(HomeMenuTest, MusicSwitchClicksFirstAndUsesTheConfiguredLevel) {
    Build();
    menu->TurnMusic();
    EXPECT_FALSE(GlobalValue::isMusic);
    EXPECT_EQ(menu->Music->sprite, menu->musicOff);
    EXPECT_EQ(SoundManager::MusicVolume(), 0.0f);
    // Clicks obey the sound setting and not the music one, so both presses are heard. The volume
    // returns to the manager's configured level instead of a fixed value.
    menu->TurnMusic();
    EXPECT_FLOAT_EQ(SoundManager::MusicVolume(), SoundManager::instance->musicVolume);
    EXPECT_EQ(AudibleClicks(), 2);
}

TEST_F(HomeMenuTest, MusicOffAtOpeningMutesTheMusic) {
    GlobalValue::isMusic = false;
    Build();
    EXPECT_EQ(menu->Music->sprite, menu->musicOff);
    EXPECT_EQ(SoundManager::MusicVolume(), 0.0f);
}

TEST_F(HomeMenuTest, ModeButtonsSetTheModeAndOpenPlayTwoSecondsLater) {
    // Home is registered empty because CheckModeButton builds its own menu after loading it;
    // "play" only has to exist for the change of scene to be seen.
    engine.RegisterScene("Home", [](Engine&) {});
    engine.RegisterScene("play", [](Engine& e) { e.CreateObject("PlayScene"); });
    CheckModeButton(&HomeMenu::OpenClassicEasy, GameMode::ClassicEasy);
    CheckModeButton(&HomeMenu::OpenClassicMedium, GameMode::ClassicMedium);
    CheckModeButton(&HomeMenu::OpenClassicHard, GameMode::ClassicHard);
    CheckModeButton(&HomeMenu::OpenArcadeNoMistake, GameMode::NoMistake);
    CheckModeButton(&HomeMenu::OpenArcadeExplosion, GameMode::Explosion);
    CheckModeButton(&HomeMenu::OpenArcadeTimeChallenge, GameMode::TimeChallenge);
}

TEST_F(HomeMenuTest, RateAsksForTheStorePage) {
    Build();
    menu->RateGame();
    EXPECT_EQ(host->Count("showRate"), 1);
    EXPECT_EQ(AudibleClicks(), 1);
}

}  // namespace
}  // namespace screens_test
