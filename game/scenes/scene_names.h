#pragma once

// The names of the scene objects that the front end, the platform side and the tests look up.
// Buttons carry a Button; a caption of a button is "<button name>Label". Names repeat only
// across panels of which one is open at a time (the Restart and Home buttons); look those up
// within their panel (ui::FindChild).
namespace game::names {

// Start-up scene.
inline constexpr const char* kStartupCanvas = "StartupCanvas";
inline constexpr const char* kLoadingText = "LoadingText";  // LoadingInGame's caption

// Home scene.
inline constexpr const char* kHomeMenu = "HomeMenu";  // HomeMenu and Reset
inline constexpr const char* kHomeUI = "UI";          // main panel
inline constexpr const char* kClassicPanel = "Classic";
inline constexpr const char* kArcadePanel = "Arcade";
inline constexpr const char* kHomeLoading = "Loading";
inline constexpr const char* kClassicButton = "ClassicButton";  // shows the classic panel
inline constexpr const char* kArcadeButton = "ArcadeButton";    // shows the arcade panel
inline constexpr const char* kClassicCloseButton = "ClassicCloseButton";
inline constexpr const char* kArcadeCloseButton = "ArcadeCloseButton";
inline constexpr const char* kModeClassicEasy = "Mode_ClassicEasy";
inline constexpr const char* kModeClassicMedium = "Mode_ClassicMedium";
inline constexpr const char* kModeClassicHard = "Mode_ClassicHard";
inline constexpr const char* kModeNoMistake = "Mode_ArcadeNoMistake";
inline constexpr const char* kModeExplosion = "Mode_ArcadeExplosion";
inline constexpr const char* kModeTimeChallenge = "Mode_ArcadeTimeChallenge";
inline constexpr const char* kMusicButton = "MusicButton";  // icon child "MusicIcon"
inline constexpr const char* kSoundButton = "SoundButton";  // icon child "SoundIcon"
inline constexpr const char* kMusicIcon = "MusicIcon";
inline constexpr const char* kSoundIcon = "SoundIcon";
inline constexpr const char* kRateButton = "RateButton";
inline constexpr const char* kMoreGameButton = "MoreGameButton";  // caption "MoreGameButtonLabel"
inline constexpr const char* kResetButton = "ResetButton";        // asks through a Dialog
inline constexpr const char* kResetNotice = "ResetNotice";        // says the wipe is done, briefly

// Play scene: controllers.
inline constexpr const char* kGameManager = "GameManager";
inline constexpr const char* kMenuManager = "MenuManager";
inline constexpr const char* kSoundManager = "SoundManager";
inline constexpr const char* kGameModeManager = "GameModeManager";
inline constexpr const char* kBoardCanvas = "BoardCanvas";  // mode objects, each "Board1".."15"
inline constexpr const char* kBoardPrefix = "Board";

// Play scene: heads-up display (GUI_UI).
inline constexpr const char* kHud = "GUI_UI";
inline constexpr const char* kLevelText = "LevelText";
inline constexpr const char* kScoreText = "ScoreText";
inline constexpr const char* kBestScoreText = "BestScoreText";
inline constexpr const char* kTimerBar = "TimerBar";
inline constexpr const char* kTimerText = "TimerText";
inline constexpr const char* kPauseButton = "PauseButton";
inline constexpr const char* kHintButton = "HintButton";
inline constexpr const char* kHintCount = "HintCount";
inline constexpr const char* kSwapButton = "SwapButton";
inline constexpr const char* kSwapCount = "SwapCount";
inline constexpr const char* kTimeButton = "TimeButton";      // the extra-time offer
inline constexpr const char* kStarBarGroup = "StarBarGroup";  // UI_StarsManager
inline constexpr const char* kStarBar = "StarBar";
inline constexpr const char* kComboDisplay = "ComboDisplay";  // Combo
inline constexpr const char* kBoardBlocker = "BoardBlocker";
inline constexpr const char* kFpsText = "FPSText";

// Play scene: panels (MenuManager's fields have the same names).
inline constexpr const char* kStartPanel = "GUI_StartUI";
inline constexpr const char* kPlayButton = "PlayButton";
inline constexpr const char* kSuccessPanel = "GUI_Success";
inline constexpr const char* kAddCoinText = "AddCoinText";
inline constexpr const char* kCoinCount = "CoinCount";
inline constexpr const char* kNewHighScore = "NewHighScore";
inline constexpr const char* kRewardMark = "RewardMark";
inline constexpr const char* kNextButton = "NextButton";
inline constexpr const char* kRestartButton = "RestartButton";
inline constexpr const char* kHomeButton = "HomeButton";
inline constexpr const char* kWinPanel = "GUI_WIN";
inline constexpr const char* kPausePanel = "GUI_Pause";
inline constexpr const char* kResumeButton = "ResumeButton";
inline constexpr const char* kOutOfSwapPanel = "GUI_OutOfSwap";
inline constexpr const char* kOutOfTimePanel = "GUI_ShowRunOutOfTime";
inline constexpr const char* kCantLinkPanel = "GUI_CantLinkItems";
inline constexpr const char* kCantLinkSwapButton = "CantLinkSwapButton";
inline constexpr const char* kCantLinkCloseButton = "CantLinkCloseButton";
inline constexpr const char* kSwapsLeftText = "SwapsLeftText";
inline constexpr const char* kSwapOfferPanel = "GUI_VideoAdsLives";
inline constexpr const char* kHintOfferPanel = "GUI_VideoAdsHint";
inline constexpr const char* kTimerOfferPanel = "GUI_VIDEOADSTimer";
inline constexpr const char* kWatchVideoButton = "WatchVideoButton";  // in each offer
inline constexpr const char* kBuyButton = "BuyButton";                // in each offer
inline constexpr const char* kCloseButton = "CloseButton";            // in each offer
inline constexpr const char* kLoadingCover = "Loading";

}  // namespace game::names
