/*
 * Builds the home screen's objects and wires its buttons to HomeMenu, Reset and the mode panels.
 * BuildHomeScene creates the menu components first, because the builders bind button callbacks to
 * them, and hands the finished panels back to the menu at the end. Both panels add their level
 * labels to one shared ProgressLabels, which is refreshed after building and again after a reset.
 * Callbacks that show or hide panels, or reset progress, hold Ref handles and test them before
 * use.
 */
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/dialog.h"
#include "game/common/sprites.h"
#include "game/rules/global_value.h"
#include "game/scenes/level_data.h"
#include "game/scenes/scene_names.h"
#include "game/scenes/scenes.h"
#include "game/scenes/ui_kit.h"
#include "game/screens/home_menu.h"
#include "game/screens/reset.h"
#include "game/services/audio_synth.h"
#include "game/services/sound_manager.h"
#include "game/visuals/auto_destroy.h"

namespace game {
namespace {

using namespace ui;

// The reached level under each mode button; refreshed after a reset.
struct ProgressLabels {
    // The name is the mode's GameModeName, copied here, so a refresh does not depend on the level
    // data staying loaded.
    std::vector<std::pair<Ref<Text>, std::string>> labels;  // text, mode name
    // Reads the reached level anew for each label and skips a label whose Text is gone.
    void Refresh() const {
        for (const auto& [text, name] : labels)
            if (Text* t = text.Get()) t->text = "Level " + std::to_string(GlobalValue::Reach(name));
    }
};

// One of a mode panel's three buttons: the mode object it opens, and how.
struct ModeButton {
    const char* name;
    const char* caption;
    const char* modeObject;  // whose reached level the button shows
    // A pointer to member, so the panel tables can be constants built before a HomeMenu exists;
    // BuildModePanel binds it to the menu.
    void (HomeMenu::*open)();
};

// A panel of three mode buttons over a shaded backdrop, closed by its own button.
struct ModePanelContent {
    const char* name;
    const char* title;
    const char* closeName;
    std::array<ModeButton, 3> buttons;
};

// Fills a modal with three mode buttons and a Back button, and appends the labels it makes to
// progress. Their text stays blank until the caller runs Refresh.
GameObject& BuildModePanel(Engine& e, Transform& parent, const ModePanelContent& content,
                           HomeMenu& menu, ProgressLabels& progress) {
    Modal m = MakeModal(e, content.name, parent, {1100, 620}, content.title);
    const std::array<Color, 3> colors = {palette::kTeal, palette::kBlue, palette::kPurple};
    const LevelData& data = CurrentLevelData();
    for (size_t k = 0; k < content.buttons.size(); ++k) {
        const ModeButton& mb = content.buttons[k];
        // Centres the three buttons on the card: k = 0, 1, 2 gives x = -340, 0, 340. At 300 wide,
        // that leaves 40 units between neighbours.
        float x = -340.0f + 340.0f * static_cast<float>(k);
        Button& b = MakeButton(e, mb.name, *m.card, {x, 20}, {300, 260}, colors[k], mb.caption,
                               Call(&menu, mb.open), 44);
        // A mode object absent from the level data gets its button but no level label.
        if (const ModeData* mode = data.Find(mb.modeObject)) {
            Text& t = Label(e, std::string(mb.name) + "Progress", b.transform(), {0, -80},
                            {280, 50}, "", 30, OnColor(colors[k]));
            // Progress is looked up by GameModeName, not by the object name that found the mode.
            progress.labels.emplace_back(&t, mode->GameModeName);
        }
    }
    GameObject* panel = m.root;
    // Back only deactivates the panel, so the same object can be shown again by its mode button.
    MakeButton(e, content.closeName, *m.card, {0, -240}, {260, 90}, palette::kGrey, "Back",
               [ref = Ref<GameObject>(panel)] {
                   if (GameObject* p = ref.Get()) p->SetActive(false);
               });
    return *panel;
}

// The third entry of each row must equal an object name in kModeObjects, such as "_ClassicEasy",
// or Find returns null and the level label is left out.
const ModePanelContent kClassicPanel{
    names::kClassicPanel,
    "Classic",
    names::kClassicCloseButton,
    {{{names::kModeClassicEasy, "Easy", "_ClassicEasy", &HomeMenu::OpenClassicEasy},
      {names::kModeClassicMedium, "Medium", "_ClassicMedium", &HomeMenu::OpenClassicMedium},
      {names::kModeClassicHard, "Hard", "_ClassicHard", &HomeMenu::OpenClassicHard}}},
};

const ModePanelContent kArcadePanel{
    names::kArcadePanel,
    "Arcade",
    names::kArcadeCloseButton,
    {{{names::kModeNoMistake, "No Mistake", "ArcadeNoMistake", &HomeMenu::OpenArcadeNoMistake},
      {names::kModeExplosion, "Explosion", "ArcadeExplosion", &HomeMenu::OpenArcadeExplosion},
      {names::kModeTimeChallenge, "Time Challenge", "ArcadeTimeChallenge",
       &HomeMenu::OpenArcadeTimeChallenge}}},
};

// A short note at the top of the screen that goes by itself.
void ShowResetNotice(Transform& parent) {
    Engine& e = parent.gameObject().engine();
    e.Build([&] {
        Image& card = Box(e, names::kResetNotice, parent, {0, 440}, {1100, 100}, sprites::kRound,
                          palette::kInk);
        Label(e, "Text", card.transform(), {0, 0}, {1040, 80},
              "Progress reset: every mode starts again at level 1.", 40, palette::kWhite);
        // The notice carries its own 2.5 second limit, so the reset callback keeps no handle to
        // it.
        card.gameObject().AddComponent<AutoDestroy>().destroyAfterTime = 2.5f;
    });
}

// The title, and the two buttons that open the mode panels.
void BuildTitleAndModes(Engine& e, Transform& mt, GameObject& classic, GameObject& arcade) {
    Label(e, "Title", mt, {0, 300}, {1400, 170}, "Pair Lane", 136, palette::kWhite, true);
    Label(e, "Subtitle", mt, {0, 190}, {1400, 60}, "Link the matching tiles", 40, palette::kWhite);
    // Makes a click handler that owns a Ref to its panel. Capturing the panel in the inner lambda
    // by value matters, because the handler runs long after this function has returned.
    auto showPanel = [](GameObject& panel) {
        return [ref = Ref<GameObject>(&panel)] {
            if (GameObject* p = ref.Get()) p->SetActive(true);
        };
    };
    MakeButton(e, names::kClassicButton, mt, {-230, -10}, {400, 170}, palette::kBlue, "CLASSIC",
               showPanel(classic), 56);
    MakeButton(e, names::kArcadeButton, mt, {230, -10}, {400, 170}, palette::kOrange, "ARCADE",
               showPanel(arcade), 56);
}

// The row along the foot of the screen: the two switches, the store links and the reset.
void BuildFootRow(Engine& e, Transform& mt, HomeMenu& menu, Reset& reset,
                  const std::shared_ptr<ProgressLabels>& progress, GameObject& canvas) {
    // The five buttons share this height and are spaced by hand with 30 units between them: music
    // ends at -425 + 65 = -360 and sound begins at -265 - 65 = -330. The row runs from -490 to
    // 490, so widening one button means moving its neighbours.
    const float y = -290;
    Button& music = MakeButton(e, names::kMusicButton, mt, {-425, y}, {130, 130}, palette::kTeal,
                               "", Call(&menu, &HomeMenu::TurnMusic));
    Button& sound = MakeButton(e, names::kSoundButton, mt, {-265, y}, {130, 130}, palette::kTeal,
                               "", Call(&menu, &HomeMenu::TurnSound));
    // Both icons are built with their "on" sprites; the menu receives the icons together with both
    // sprites of each switch.
    menu.Music = &Icon(e, names::kMusicIcon, music.transform(), {0, 0}, 80, sprites::kMusicOn);
    menu.Sound = &Icon(e, names::kSoundIcon, sound.transform(), {0, 0}, 80, sprites::kSoundOn);
    menu.musicOn = sprites::kMusicOn;
    menu.musicOff = sprites::kMusicOff;
    menu.soundOn = sprites::kSoundOn;
    menu.soundOff = sprites::kSoundOff;
    MakeButton(e, names::kRateButton, mt, {-70, y}, {200, 130}, palette::kPurple, "Rate",
               Call(&menu, &HomeMenu::RateGame), 36);
    Button& more = MakeButton(e, names::kMoreGameButton, mt, {170, y}, {220, 130}, palette::kPurple,
                              "More games", Call(&menu, &HomeMenu::MoreGame), 32);
    menu.btnMoreGame = &more.gameObject();
    // The caption is found by the child name, the button's name followed by "Label", and the
    // result is used without a test. That name has to stay in step with the one MakeButton gives
    // its caption.
    menu.moreGameText =
        ui::FindChild(more.gameObject(), std::string(names::kMoreGameButton) + "Label")
            ->GetComponent<Text>();
    // The wipe itself asks nothing; the button asks first.
    MakeButton(
        e, names::kResetButton, mt, {400, y}, {180, 130}, palette::kRed, "Reset",
        [ref = Ref<Reset>(&reset), progress, at = Ref<GameObject>(&canvas)] {
            // The confirm callback captures its own copies of the handles and of the shared
            // progress, since it runs from the dialog, after the click handler has finished.
            engine::Dialog::Show(
                "Reset all progress?\nLevels, scores and coins of every mode are lost.",
                {{"Reset",
                  [ref, progress, at] {
                      Reset* r = ref.Get();
                      GameObject* canvas = at.Get();
                      // Both objects are tested before the wipe, so a screen that has gone leaves
                      // the progress untouched instead of resetting it without a notice.
                      if (!r || !canvas) return;
                      // The wipe has to come before Refresh, which reads the stored levels; the
                      // other way round the labels would keep showing the old ones.
                      r->ResetAll();
                      progress->Refresh();
                      ShowResetNotice(canvas->transform());
                  }},
                 {"Cancel", {}}},
                true);
        },
        36);
}

}  // namespace

// The home screen: the six modes in two panels, the switches, the store links and the reset.
void BuildHomeScene(Engine& e) {
    GameObject& soundObj = e.CreateObject(names::kSoundManager);
    ConfigureSoundManager(soundObj.AddComponent<SoundManager>());
    ui::BuildBackground(e);

    GameObject& canvas = CreateCanvas(e, "HomeCanvas", 10);
    Transform& root = canvas.transform();
    GameObject& menuObj = Node(e, names::kHomeMenu, root, {0, 0}, {0, 0});
    HomeMenu& menu = menuObj.AddComponent<HomeMenu>();
    Reset& reset = menuObj.AddComponent<Reset>();
    // Shared ownership, because the reset button's callback still needs the labels after this
    // function returns.
    auto progress = std::make_shared<ProgressLabels>();

    GameObject& main = Node(e, names::kHomeUI, root, {0, 0}, {kReferenceWidth, kReferenceHeight});
    // Made after the main panel, so they lie over it.
    GameObject& classic = BuildModePanel(e, root, kClassicPanel, menu, *progress);
    GameObject& arcade = BuildModePanel(e, root, kArcadePanel, menu, *progress);
    // Runs after both panels are built, when the list holds the labels of all the modes found.
    progress->Refresh();
    BuildTitleAndModes(e, main.transform(), classic, arcade);
    BuildFootRow(e, main.transform(), menu, reset, progress, canvas);
    // Created last under the root, after the main screen and both panels, so it lies over them.
    GameObject& loading = LoadingCover(e, names::kHomeLoading, root).gameObject();

    menu.UI = &main;
    menu.Classic = &classic;
    menu.Arcade = &arcade;
    menu.Loading = &loading;
}

}  // namespace game
