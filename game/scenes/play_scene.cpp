/*
 * Builds the whole play scene in code, with BuildPlayScene as the entry point. It creates the
 * game, sound and menu controllers first, then the background, the boards, the HUD and the panels,
 * because the buttons made later bind to the menu component. Each builder creates its objects and
 * hands the parts that change during play to a controller as plain pointers, so those objects must
 * outlive the controllers' use of them. Canvases are numbered 0, 10, 20 and 30, which puts boards
 * under the HUD, the HUD under the panels and the loading cover on top.
 */
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/board/board_templates.h"
#include "game/board/handle_gameplay.h"
#include "game/common/sprites.h"
#include "game/rules/combo.h"
#include "game/rules/game_manager.h"
#include "game/rules/game_mode_classic.h"
#include "game/rules/game_mode_manager.h"
#include "game/rules/ui_stars_manager.h"
#include "game/scenes/board_blocker.h"
#include "game/scenes/level_data.h"
#include "game/scenes/scene_names.h"
#include "game/scenes/scenes.h"
#include "game/scenes/ui_kit.h"
#include "game/screens/coin_manage.h"
#include "game/screens/floating_text.h"
#include "game/screens/gui_startgame.h"
#include "game/screens/gui_success.h"
#include "game/screens/gui_ui.h"
#include "game/screens/menu_manager.h"
#include "game/services/audio_synth.h"
#include "game/services/reward_ads.h"
#include "game/services/sound_manager.h"
#include "game/visuals/audo_rotate.h"
#include "game/visuals/fps_display.h"
#include "game/visuals/sprite_scale_animation.h"

namespace game {
namespace {

using namespace ui;

// The two HUD rows; the board lies between them, centred on the screen.
constexpr float kTopRowY = 497;
constexpr float kBottomRowY = -497;
// With rows centred at 497 and -497, each strip covers 454 to 540 units from the centre. That
// leaves 908 units of height between them for the board, so a taller row or a smaller offset eats
// into the board's space.
constexpr float kRowHeight = 86;

// The animation of the combo display: idle until "combo" is raised, then one pop, then idle again.
// The controller is built on the first call and shared by later ones; it is handed out as const
// because a change would show in each Animator that uses it.
std::shared_ptr<const AnimatorController> ComboPop() {
    static const auto controller = [] {
        auto c = std::make_shared<AnimatorController>();
        c->entry = "idle";
        c->states.push_back({"idle", 0, true, {}, ""});
        c->states.push_back(
            {"pop", 0.3f, false, {{AnimProperty::Scale, {{0, 1}, {0.1f, 1.3f}, {0.3f, 1}}}}, ""});
        // The name "combo" has to match the one raised on the Animator by the code that drives it.
        // Renaming it here alone would leave the pop state unreached.
        c->transitions.push_back({{}, "pop", "combo", "", true, false});
        // The way back to idle needs no trigger. The scale keys run 1, 1.3 at 0.1 and 1 again at
        // 0.3, which is also the length of the state, so the display is back at normal size when
        // idle takes over.
        c->transitions.push_back({{"pop"}, "idle", "", "", true, true});
        return c;
    }();
    return controller;
}

// One level's board, as the level data gives it.
HandleGameplay& BuildBoard(Engine& e, Transform& modeObject, const std::string& name,
                           const BoardData& b) {
    // CreateBoardObject makes the object and its component; the rest is a field-by-field copy. A
    // field added to BoardData has to be copied here as well, or the board keeps whatever
    // HandleGameplay starts with.
    HandleGameplay& board = CreateBoardObject(e, modeObject, name);
    board.Mode = b.Mode;
    board.matrixSize = b.matrixSize;
    board.rowItems = b.rowItems;
    board.columnItem = b.columnItem;
    board.sizeOfItem = b.sizeOfItem;
    board.maxTypeOfItems = b.maxTypeOfItems;
    board.timer = b.timer;
    board.timeb4Search = b.timeb4Search;
    board.isAutoSearch = b.isAutoSearch;
    board.ArcadeExplosionItems = b.ArcadeExplosionItems;
    board.ArcadeExplosionItemsLockedCouple = b.ArcadeExplosionItemsLockedCouple;
    return board;
}

// The six mode objects with their boards, all switched off; the mode manager picks one.
GameModeManager& BuildBoards(Engine& e) {
    GameObject& canvas = CreateCanvas(e, names::kBoardCanvas, 0);
    const LevelData& data = CurrentLevelData();
    std::array<GameObject*, 6> modeObjects{};
    // The index ties three things together: the entry in kModeObjects, the slot in modeObjects and
    // the manager field filled below. Reordering kModeObjects without changing those assignments
    // would start the wrong mode.
    for (size_t k = 0; k < 6; ++k) {
        const ModeObjectInfo& info = kModeObjects[k];
        GameObject& obj = Node(e, info.objectName, canvas.transform(), {0, 0},
                               {kReferenceWidth, kReferenceHeight});
        // Switched off before the mode component and the boards are added, so that the boards
        // below it are built under an inactive parent.
        obj.SetActive(false);
        modeObjects[k] = &obj;
        GameMode_Classic& mode = obj.AddComponent<GameMode_Classic>();
        const ModeData* md = data.Find(info.objectName);
        // A mode without level data still has its object and an empty Levels list, since the slot
        // was filled above. The manager therefore gets six non-null pointers, but code that picks
        // a level must allow for a mode that has none.
        if (!md) continue;
        mode.GameModeName = md->GameModeName;
        mode.Message = md->Message;
        mode.isTimeChallenge = md->isTimeChallenge;
        mode.Hint = md->Hint;
        mode.Swap = md->Swap;
        // Levels keeps the order of the data, and object names count from 1: the board at index 0
        // is named with the prefix and "1". Code that turns a level number into an index has to
        // subtract one.
        for (size_t n = 0; n < md->Levels.size(); ++n)
            mode.Levels.push_back(&BuildBoard(
                e, obj.transform(), names::kBoardPrefix + std::to_string(n + 1), md->Levels[n]));
    }
    GameModeManager& manager =
        e.CreateObject(names::kGameModeManager).AddComponent<GameModeManager>();
    // These assignments rely on the order of kModeObjects: easy, medium, hard, no-mistake,
    // explosion, time challenge.
    manager._ClassicEasy = modeObjects[0];
    manager._ClassicMedium = modeObjects[1];
    manager._ClassicHard = modeObjects[2];
    manager.ArcadeNoMistake = modeObjects[3];
    manager.ArcadeExplosion = modeObjects[4];
    manager.ArcadeTimeChallenge = modeObjects[5];
    return manager;
}

// A HUD button with an icon on the left and a count (or caption) on the right.
Text& CountButton(Engine& e, const char* name, const char* countName, Transform& parent, float x,
                  const Sprite& icon, Color color, std::function<void()> onClick,
                  const std::string& caption = "0") {
    // The button gets an empty caption because the icon and the count are separate children.
    // Within the 190 wide button the icon spans -77 to -27 and the label -23 to 87, so a larger
    // icon or a wider label would make them overlap.
    Button& b =
        MakeButton(e, name, parent, {x, kBottomRowY}, {190, 72}, color, "", std::move(onClick));
    Icon(e, std::string(name) + "Icon", b.transform(), {-52, 0}, 50, icon);
    // The label is returned rather than the button, since the count is the part that callers keep
    // and update.
    return Label(e, countName, b.transform(), {32, 0}, {110, 60}, caption, 38, OnColor(color),
                 true);
}

// The top row: level, score, best score, the clock and the pause button.
void BuildTopRow(Engine& e, Transform& h, GUI_UI& hud, MenuManager& menu) {
    // The HUD keeps pointers to the labels whose text changes; captions and icons are made and
    // left alone. The texts given here are only what shows until the HUD writes its own.
    hud.level = &Label(e, names::kLevelText, h, {-800, kTopRowY}, {280, 70}, "Level", 42,
                       palette::kWhite, true);
    Label(e, "ScoreCaption", h, {-500, kTopRowY + 22}, {220, 32}, "SCORE", 26, palette::kGold);
    hud.score = &Label(e, names::kScoreText, h, {-500, kTopRowY - 14}, {220, 46}, "0", 38);
    Label(e, "BestCaption", h, {-270, kTopRowY + 22}, {220, 32}, "BEST", 26, palette::kGold);
    hud.bestScore = &Label(e, names::kBestScoreText, h, {-270, kTopRowY - 14}, {220, 46}, "0", 38);
    Icon(e, "TimerIcon", h, {-40, kTopRowY}, 52, sprites::kIconTime);
    // The bar is placed by its centre, so it runs from 0 to 520. The clock icon ends at -14 on its
    // left and the time label begins at 540 on its right.
    hud.timerBar = &FillBar(e, names::kTimerBar, h, {260, kTopRowY}, {520, 28}, palette::kBarBack,
                            palette::kTeal);
    hud.timer = &Label(e, names::kTimerText, h, {610, kTopRowY}, {140, 60}, "---", 40,
                       palette::kWhite, true);
    // The Resume button of the pause panel calls this same method, so MenuManager::Pause has to
    // serve both for stopping and for going on.
    Button& pause = MakeButton(e, names::kPauseButton, h, {870, kTopRowY}, {76, 76},
                               palette::kOrange, "", Call(&menu, &MenuManager::Pause));
    Icon(e, "PauseIcon", pause.transform(), {0, 0}, 48, sprites::kIconPause);
}

// The star bar at the left of the bottom row, its stars at the fills that light them.
void BuildStarBar(Engine& e, Transform& h) {
    // The group has no size and sits at the centre of its parent, so its children use the same
    // coordinates as the rest of the HUD.
    GameObject& starGroup = Node(e, names::kStarBarGroup, h, {0, 0}, {0, 0});
    UI_StarsManager& stars = starGroup.AddComponent<UI_StarsManager>();
    // The left edge and the width are kept apart from the centre so that the bar and its stars
    // derive from the same numbers. The bar's centre is -840 + 560 / 2 = -560, and it ends at
    // -280.
    const float barLeft = -840, barWidth = 560;
    stars.StarBar =
        &FillBar(e, names::kStarBar, starGroup.transform(), {barLeft + barWidth / 2, kBottomRowY},
                 {barWidth, 26}, palette::kBarBack, palette::kGold);
    stars.colorDisable = palette::kGrey;
    stars.colorEnable = palette::kGold;
    Image* starImages[3] = {};
    // Fractions of the bar's width, used here only for placing the stars: 0.3 gives -840 + 560 *
    // 0.3 = -672, 0.65 gives -476 and 0.98 gives about -291. They must agree with the fills at
    // which UI_StarsManager lights each star, or the bar would reach a star without lighting it.
    const float at[3] = {0.3f, 0.65f, 0.98f};
    for (int k = 0; k < 3; ++k)
        starImages[k] =
            &Icon(e, "Star" + std::to_string(k + 1), starGroup.transform(),
                  {barLeft + barWidth * at[k], kBottomRowY}, 38, sprites::kStar, palette::kGrey);
    stars.Star1 = starImages[0];
    stars.Star2 = starImages[1];
    stars.Star3 = starImages[2];
}

// The bottom row's buttons (hint, swap, more time) and the frame rate above its right end.
void BuildBottomRow(Engine& e, Transform& h, GUI_UI& hud) {
    hud.hint = &CountButton(e, names::kHintButton, names::kHintCount, h, 290, sprites::kIconHint,
                            palette::kBlue, Call(&hud, &GUI_UI::Hint));
    hud.swap = &CountButton(e, names::kSwapButton, names::kSwapCount, h, 500, sprites::kIconSwap,
                            palette::kPurple, Call(&hud, &GUI_UI::Swap));
    // The caption is a fixed "+30" and not a count, so the returned label is dropped. Changing the
    // seconds granted means changing this text too.
    CountButton(e, names::kTimeButton, "TimeCaption", h, 710, sprites::kIconTime, palette::kTeal,
                Call(&hud, &GUI_UI::Timer), "+30");
    // Above the bottom row's right end, clear of its buttons and of the board.
    Text& fps = Label(e, names::kFpsText, h, {840, kBottomRowY + 70}, {220, 32}, "", 24,
                      palette::kGrey, false, TextAlign::Right);
    // The row's strip ends at -454 and this label spans -443 to -411, which leaves 11 units
    // between them.
    fps.gameObject().AddComponent<FPSDisplay>();
}

// The combo ring, beside the board.
GameObject& BuildComboDisplay(Engine& e, Transform& h) {
    GameObject& comboObj = Node(e, names::kComboDisplay, h, {840, 160}, {160, 160});
    comboObj.AddComponent<Animator>().controller = ComboPop();
    Combo& combo = comboObj.AddComponent<Combo>();
    Box(e, "ComboBack", comboObj.transform(), {0, 0}, {160, 160}, sprites::kCircle,
        palette::kStrip);
    Image& ring = Box(e, "ComboRing", comboObj.transform(), {0, 0}, {160, 160}, sprites::kRing,
                      palette::kOrange);
    // Filled lets the ring be drawn in part, which Combo needs to show the time left through
    // circleTimer. The disc behind it and the count in front depend on the order of creation, as
    // later siblings lie over earlier ones.
    ring.type = ImageType::Filled;
    combo.circleTimer = &ring;
    combo.combo = &Label(e, "ComboCount", comboObj.transform(), {0, 6}, {140, 70}, "0", 60,
                         palette::kWhite, true);
    Label(e, "ComboCaption", comboObj.transform(), {0, -104}, {200, 34}, "COMBO", 26,
          palette::kOrange, true);
    return comboObj;
}

// Creates the HUD canvas and fills it from back to front: the blocker sheet, the two strips, then
// the controls on them. The GUI_UI component has to exist before the rows are built, because they
// store their labels in it and bind their buttons to it.
GUI_UI& BuildHud(Engine& e, MenuManager& menu) {
    GameObject& canvas = CreateCanvas(e, "HudCanvas", 10);
    Transform& root = canvas.transform();
    // First child: under every HUD control, over the board.
    Image& sheet = Box(e, names::kBoardBlocker, root, {0, 0}, {kReferenceWidth, kReferenceHeight},
                       sprites::kWhite, Color::Clear(), true);
    sheet.gameObject().AddComponent<BoardBlocker>();

    // The HUD node is a sibling of the blocker sheet, not its parent. Switching off the HUD object
    // therefore leaves the sheet as it is.
    GameObject& hudObj = Node(e, names::kHud, root, {0, 0}, {kReferenceWidth, kReferenceHeight});
    GUI_UI& hud = hudObj.AddComponent<GUI_UI>();
    Transform& h = hudObj.transform();
    Box(e, "TopRow", h, {0, kTopRowY}, {kReferenceWidth, kRowHeight}, sprites::kWhite,
        palette::kStrip);
    Box(e, "BottomRow", h, {0, kBottomRowY}, {kReferenceWidth, kRowHeight}, sprites::kWhite,
        palette::kStrip);
    BuildTopRow(e, h, hud, menu);
    BuildStarBar(e, h);
    BuildBottomRow(e, h, hud);
    hud.Combo = &BuildComboDisplay(e, h);
    return hud;
}

// A button for the panels, laid out in one of three ways: an icon alone in the middle, an icon
// with a caption to its right, or a caption alone. An empty sprite means no icon; with an empty
// caption as well, the button stays blank for the caller to fill.
Button& CardButton(Engine& e, const char* name, Transform& card, Vec2 pos, Vec2 size, Color color,
                   const std::string& caption, const Sprite& icon, std::function<void()> onClick) {
    Button& b = MakeButton(e, name, card, pos, size, color, "", std::move(onClick));
    if (icon && caption.empty()) {
        Icon(e, std::string(name) + "Icon", b.transform(), {0, 0}, size.y * 0.6f, icon);
    } else if (icon) {
        // The icon is centred in a square as high as the button at its left end, and the caption
        // takes what remains. For a 320 by 110 button the icon lies at -160 + 55 = -105, and the
        // label is 210 wide around 27.5, spanning -77.5 to 132.5.
        Icon(e, std::string(name) + "Icon", b.transform(), {-size.x / 2 + size.y / 2, 0},
             size.y * 0.55f, icon);
        Label(e, std::string(name) + "Label", b.transform(), {size.y / 4, 0},
              {size.x - size.y, size.y}, caption, 38, OnColor(color), true);
    } else {
        Label(e, std::string(name) + "Label", b.transform(), {0, 0}, size, caption, 40,
              OnColor(color), true);
    }
    return b;
}

// Restart and Home side by side at the foot of a card.
void LeaveButtons(Engine& e, Transform& card, float y, MenuManager& menu) {
    // These object names also occur on other panels, so a name alone does not single out one
    // button in the scene.
    CardButton(e, names::kRestartButton, card, {-130, y}, {220, 96}, palette::kBlue, "",
               sprites::kIconRestart, Call(&menu, &MenuManager::Restart));
    CardButton(e, names::kHomeButton, card, {130, y}, {220, 96}, palette::kGrey, "",
               sprites::kIconHome, Call(&menu, &MenuManager::Home));
}

// A centred block of fixed text with room for two lines at the default size. Text that changes
// later needs its own Label call, so that a controller can keep the pointer.
Text& Body(Engine& e, Transform& card, float y, const std::string& text, int size = 36,
           Color color = palette::kInk) {
    return Label(e, "Body", card, {0, y}, {680, 120}, text, size, color);
}

// An offer of a bonus for a video or coins; its close control resumes play.
GameObject& Offer(Engine& e, Transform& root, const char* name, const std::string& title,
                  const std::string& text, int type) {
    Modal m = MakeModal(e, name, root, {820, 560}, title);
    Transform& card = *m.card;
    RewardAds& ads = m.root->AddComponent<RewardAds>();
    // The type is what tells RewardAds which bonus to give: 1 for swaps, 2 for a hint, 3 for time.
    // The amounts and the price in the texts are captions only and are not passed on, so they must
    // be kept in step with RewardAds by hand.
    ads.type = type;
    ads.soundReward = PackagedAudioClip(audio::kReward);
    Body(e, card, 120, text);
    Icon(e, "CoinIcon", card, {-50, 30}, 54, sprites::kCoin);
    GameObject& coins =
        Label(e, names::kCoinCount, card, {30, 30}, {120, 60}, "10", 40, palette::kInk, true)
            .gameObject();
    // The counter sits on the label's own object and writes to that object's Text. RewardAds gets
    // the same counter, so that a purchase can be shown on the open offer.
    CoinManage& counter = coins.AddComponent<CoinManage>();
    counter.textCoin = coins.GetComponent<Text>();
    ads.coinManage = &counter;
    CardButton(e, names::kWatchVideoButton, card, {-180, -130}, {320, 110}, palette::kTeal, "Watch",
               sprites::kIconVideo, Call(&ads, &RewardAds::ShowRewardVideo));
    CardButton(e, names::kBuyButton, card, {180, -130}, {320, 110}, palette::kOrange, "5 coins",
               sprites::kCoin, Call(&ads, &RewardAds::bugItem));
    // Also run for a late reward event, after the offer has gone: only an open offer closes.
    auto close = [panel = Ref<GameObject>(m.root)] {
        GameObject* p = panel.Get();
        // Only the call that really hides the panel goes on to UnPause. Without this check a
        // second call could end a pause that began later for another reason, such as the player
        // opening the pause panel.
        if (!p || !p->activeSelf()) return;
        p->SetActive(false);
        if (GameManager::Instance) GameManager::Instance->UnPause();
    };
    CardButton(e, names::kCloseButton, card, {360, 230}, {80, 80}, palette::kRed, "",
               sprites::kIconClose, close);
    // One bonus per visit: an offer left open after it paid out only invites a second purchase.
    ads.onGranted = close;
    return *m.root;
}

// The card shown before play. Its three labels start empty and are handed to GUI_STARTGAME, which
// fills in the mode, level and message; only the PLAY button carries fixed text, and it pulses to
// draw the eye.
GameObject& BuildStartPanel(Engine& e, Transform& root, MenuManager& menu) {
    Modal m = MakeModal(e, names::kStartPanel, root, {860, 600}, "");
    GUI_STARTGAME& caption = m.root->AddComponent<GUI_STARTGAME>();
    caption.mode =
        &Label(e, "StartModeText", *m.card, {0, 210}, {760, 80}, "", 58, palette::kInk, true);
    caption.level =
        &Label(e, "StartLevelText", *m.card, {0, 130}, {760, 60}, "", 44, palette::kBlue, true);
    caption.message =
        &Label(e, "StartMessageText", *m.card, {0, 20}, {760, 140}, "", 34, palette::kMuted);
    Button& play = CardButton(e, names::kPlayButton, *m.card, {0, -150}, {340, 120}, palette::kTeal,
                              "PLAY", {}, Call(&menu, &MenuManager::PlayGame));
    SpriteScaleAnimation& pulse = play.gameObject().AddComponent<SpriteScaleAnimation>();
    pulse.speed = 0.004f;
    pulse.scaleMin = 0.94f;
    CardButton(e, names::kHomeButton, *m.card, {-340, -230}, {100, 90}, palette::kGrey, "",
               sprites::kIconHome, Call(&menu, &MenuManager::Home));
    return *m.root;
}

// Level complete: the stars, the reward mark for a perfect level, the coins won.
GameObject& BuildSuccessPanel(Engine& e, Transform& root, MenuManager& menu) {
    Modal m = MakeModal(e, names::kSuccessPanel, root, {860, 680}, "Level complete!");
    Transform& card = *m.card;
    GUI_Success& success = m.root->AddComponent<GUI_Success>();
    // Made before the stars so that the glow lies behind them. It is hidden by zero alpha rather
    // than by switching it off, so it can be faded in through the CanvasGroup, and it lets clicks
    // through while unseen.
    GameObject& rewardMark = Node(e, names::kRewardMark, card, {0, 0}, {0, 0});
    CanvasGroup& reward = rewardMark.AddComponent<CanvasGroup>();
    reward.alpha = 0;
    reward.blocksRaycasts = false;
    Image& glow = Icon(e, "RewardGlow", rewardMark.transform(), {0, 150}, 260, sprites::kGlow,
                       palette::kGold);
    glow.gameObject().AddComponent<AudoRotate>().speed = 40;
    Label(e, "RewardText", rewardMark.transform(), {0, 40}, {600, 44}, "Perfect!", 36,
          palette::kOrange, true);
    success.reward = &reward;
    success.Star1 = &Icon(e, "Star1", card, {-170, 130}, 120, sprites::kStar, palette::kGrey);
    success.Star2 = &Icon(e, "Star2", card, {0, 160}, 150, sprites::kStar, palette::kGrey);
    success.Star3 = &Icon(e, "Star3", card, {170, 130}, 120, sprites::kStar, palette::kGrey);
    success.colorDisable = palette::kGrey;
    success.colorEnable = palette::kGold;
    GameObject& best = Label(e, names::kNewHighScore, card, {0, -10}, {600, 50}, "New best score!",
                             38, palette::kRed, true)
                           .gameObject();
    // Unlike the reward mark, this line is hidden by its active flag, so GUI_Success has to switch
    // the object on to show it.
    best.SetActive(false);
    success.newHighScore = &best;
    Icon(e, "CoinIcon", card, {-140, -90}, 60, sprites::kCoin);
    GameObject& coins =
        Label(e, names::kCoinCount, card, {-50, -90}, {120, 60}, "10", 44, palette::kInk, true)
            .gameObject();
    success.coinManage = &coins.AddComponent<CoinManage>();
    success.coinManage->textCoin = coins.GetComponent<Text>();
    success.addCoin =
        &Label(e, names::kAddCoinText, card, {110, -90}, {160, 60}, "+0", 44, palette::kTeal, true);
    CardButton(e, names::kHomeButton, card, {-250, -240}, {180, 100}, palette::kGrey, "",
               sprites::kIconHome, Call(&menu, &MenuManager::Home));
    CardButton(e, names::kRestartButton, card, {-40, -240}, {180, 100}, palette::kBlue, "",
               sprites::kIconRestart, Call(&menu, &MenuManager::Restart));
    CardButton(e, names::kNextButton, card, {220, -240}, {280, 100}, palette::kTeal, "Next",
               sprites::kIconNext, Call(&menu, &MenuManager::Next));
    return *m.root;
}

// After the mode's last level.
GameObject& BuildWinPanel(Engine& e, Transform& root, MenuManager& menu) {
    Modal m = MakeModal(e, names::kWinPanel, root, {860, 560}, "Mode complete!");
    Body(e, *m.card, 80, "Every level of this mode is done.\nPlay it again from level 1?");
    CardButton(e, names::kHomeButton, *m.card, {-150, -170}, {240, 100}, palette::kGrey, "",
               sprites::kIconHome, Call(&menu, &MenuManager::Home));
    // "Again" calls the same method as the Next button of the success panel, with nothing to tell
    // the two apart. Going from the last level back to level 1 is therefore left to
    // MenuManager::Next.
    CardButton(e, names::kNextButton, *m.card, {150, -170}, {280, 100}, palette::kTeal, "Again",
               sprites::kIconRestart, Call(&menu, &MenuManager::Next));
    return *m.root;
}

// Lost: no link and no swap, or a wrong pair in the no-mistake mode.
GameObject& BuildOutOfSwapPanel(Engine& e, Transform& root, MenuManager& menu) {
    Modal m = MakeModal(e, names::kOutOfSwapPanel, root, {820, 520}, "Level failed");
    // The reason has a label of its own, kept by the menu, because more than one kind of loss ends
    // on this panel. It starts with the no-moves text.
    menu.outOfSwapReason = &Label(e, "Reason", *m.card, {0, 85}, {680, 60},
                                  MenuManager::kNoMovesLeft, 36, palette::kInk);
    Label(e, "Body", *m.card, {0, 35}, {680, 60}, "Try the level again?", 36, palette::kInk);
    LeaveButtons(e, *m.card, -150, menu);
    return *m.root;
}

// Shown when the clock ends the level. Both texts are fixed, so the menu needs only the panel
// itself.
GameObject& BuildOutOfTimePanel(Engine& e, Transform& root, MenuManager& menu) {
    Modal m = MakeModal(e, names::kOutOfTimePanel, root, {820, 520}, "Time's up!");
    Body(e, *m.card, 60, "The clock ran out.\nTry the level again?");
    LeaveButtons(e, *m.card, -150, menu);
    return *m.root;
}

// No pair can be linked; swaps are left. Play goes on underneath.
GameObject& BuildCantLinkPanel(Engine& e, Transform& root, MenuManager& menu) {
    Modal m = MakeModal(e, names::kCantLinkPanel, root, {820, 520}, "No more links");
    Body(e, *m.card, 90, "Shuffle the tiles with a swap.");
    Label(e, "SwapsLeftCaption", *m.card, {-40, 10}, {300, 60}, "Swaps left:", 38, palette::kMuted);
    menu.swapCantLinkUI = &Label(e, names::kSwapsLeftText, *m.card, {140, 10}, {120, 60}, "0", 44,
                                 palette::kInk, true);
    // The handlers outlive this function, so they hold a Ref and ask it for the object on each
    // click, doing nothing to the panel if it is gone.
    Ref<GameObject> panel(m.root);
    CardButton(e, names::kCantLinkSwapButton, *m.card, {-130, -150}, {300, 100}, palette::kPurple,
               "Swap", sprites::kIconSwap, [panel] {
                   // The panel is hidden first, whether or not a HUD exists to do the swap. There
                   // is no UnPause here, unlike in the offers, because play was not stopped for
                   // this panel.
                   if (GameObject* p = panel.Get()) p->SetActive(false);
                   if (GUI_UI::instance) GUI_UI::instance->Swap();
               });
    CardButton(e, names::kCantLinkCloseButton, *m.card, {170, -150}, {200, 100}, palette::kGrey, "",
               sprites::kIconClose, [panel] {
                   if (GameObject* p = panel.Get()) p->SetActive(false);
               });
    return *m.root;
}

// Pause: opaque, so a paused board cannot be studied.
GameObject& BuildPausePanel(Engine& e, Transform& root, MenuManager& menu) {
    Modal m = MakeModal(e, names::kPausePanel, root, {820, 620}, "Paused", palette::kNight);
    Transform& card = *m.card;
    CardButton(e, names::kResumeButton, card, {0, 110}, {420, 110}, palette::kTeal, "Resume", {},
               Call(&menu, &MenuManager::Pause));
    LeaveButtons(e, card, -30, menu);
    // No icon is passed, because CardButton returns only the button and the menu needs the Image
    // itself to change its sprite. The icons are added below and kept in menu.Music and
    // menu.Sound.
    Button& music = CardButton(e, "MusicButton", card, {-90, -180}, {130, 110}, palette::kPurple,
                               "", {}, Call(&menu, &MenuManager::TurnMusic));
    Button& sound = CardButton(e, "SoundButton", card, {90, -180}, {130, 110}, palette::kPurple, "",
                               {}, Call(&menu, &MenuManager::TurnSound));
    menu.Music = &Icon(e, "MusicIcon", music.transform(), {0, 0}, 70, sprites::kMusicOn);
    menu.Sound = &Icon(e, "SoundIcon", sound.transform(), {0, 0}, 70, sprites::kSoundOn);
    // Both sprites of each pair go to the menu, so that it can switch an icon between on and off.
    // The icons start as on, until the menu sets them from the real state.
    menu.musicOn = sprites::kMusicOn;
    menu.musicOff = sprites::kMusicOff;
    menu.soundOn = sprites::kSoundOn;
    menu.soundOff = sprites::kSoundOff;
    return *m.root;
}

// The panels, in the order they lie on one another, then the loading cover over everything.
void BuildPanels(Engine& e, MenuManager& menu) {
    GameObject& canvas = CreateCanvas(e, "PanelCanvas", 20);
    Transform& root = canvas.transform();
    // The order of these calls is the order of stacking: the pause panel covers the no-links
    // panel, and the offers cover both. Some builders also store labels and icons in the menu, so
    // a panel left out would leave those pointers unset too.
    menu.GUI_StartUI = &BuildStartPanel(e, root, menu);
    menu.GUI_Success = &BuildSuccessPanel(e, root, menu);
    menu.GUI_WIN = &BuildWinPanel(e, root, menu);
    menu.GUI_OutOfSwap = &BuildOutOfSwapPanel(e, root, menu);
    menu.GUI_ShowRunOutOfTime = &BuildOutOfTimePanel(e, root, menu);
    menu.GUI_CantLinkItems = &BuildCantLinkPanel(e, root, menu);
    menu.GUI_Pause = &BuildPausePanel(e, root, menu);
    menu.GUI_VideoAdsLives = &Offer(e, root, names::kSwapOfferPanel, "Out of swaps",
                                    "Get 3 swaps: watch a video,\nor pay 5 coins.", 1);
    menu.GUI_VideoAdsHint = &Offer(e, root, names::kHintOfferPanel, "Out of hints",
                                   "Get a hint: watch a video,\nor pay 5 coins.", 2);
    menu.GUI_VIDEOADSTimer = &Offer(e, root, names::kTimerOfferPanel, "More time",
                                    "Get 30 seconds: watch a video,\nor pay 5 coins.", 3);

    // The cover has a canvas of its own with a higher number, so it stays on top however many
    // panels are added.
    GameObject& coverCanvas = CreateCanvas(e, "LoadingCanvas", 30);
    menu.Loading = &LoadingCover(e, names::kLoadingCover, coverCanvas.transform()).gameObject();
}

}  // namespace

// A level of the chosen mode: the controllers, the boards of every mode, the HUD, the panels.
void BuildPlayScene(Engine& e) {
    // Buttons keep the address of the menu component, so it has to be created before the HUD and
    // the panels and must not be replaced while they exist.
    GameManager& gm = e.CreateObject(names::kGameManager).AddComponent<GameManager>();
    gm.FloatingText = MakeFloatingTextTemplate();
    GameObject& soundObj = e.CreateObject(names::kSoundManager);
    ConfigureSoundManager(soundObj.AddComponent<SoundManager>());
    MenuManager& menu = e.CreateObject(names::kMenuManager).AddComponent<MenuManager>();

    ui::BuildBackground(e);
    BuildBoards(e);
    GUI_UI& hud = BuildHud(e, menu);
    // The menu gets the HUD node and not its canvas, so hiding the HUD through this pointer does
    // not touch the blocker sheet.
    menu.GUI_UI = &hud.gameObject();
    BuildPanels(e, menu);
}

}  // namespace game
