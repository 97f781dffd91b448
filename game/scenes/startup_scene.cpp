#include "game/scenes/scene_names.h"

#include <memory>
#include "game/common/sprites.h"
#include "game/scenes/scenes.h"
#include "game/scenes/ui_kit.h"
#include "game/screens/loading.h"
#include "game/screens/loading_in_game.h"
#include "game/services/orvane_sdk_manager.h"
#include "game/visuals/audo_rotate.h"

namespace game {

// The first scene: makes the bridge object that lives for the whole run, shows the title and a
// cycling caption, and moves on to the home screen after 6 or 7 seconds.
void BuildStartupScene(Engine& e) {
    using namespace ui;
    MakeSdkBridgeObject(e);

    GameObject& canvas = CreateCanvas(e, names::kStartupCanvas, 0);
    Transform& root = canvas.transform();
    Box(e, "Backdrop", root, {0, 0}, {kReferenceWidth, kReferenceHeight}, sprites::Background(0),
        palette::kWhite);
    Label(e, "Title", root, {0, 120}, {1400, 180}, "Pair Lane", 140, palette::kWhite, true);
    Label(e, "Subtitle", root, {0, -10}, {1400, 60}, "Link the matching tiles", 40,
          palette::kWhite);
    Image& spinner = Icon(e, "Spinner", root, {0, -200}, 90, sprites::kRing, palette::kWhite);
    spinner.gameObject().AddComponent<AudoRotate>().speed = -240;
    Text& caption = Label(e, names::kLoadingText, root, {0, -300}, {600, 70}, kLoadingCaptions[0],
                          44, palette::kWhite);
    caption.gameObject().AddComponent<LoadingInGame>().loadingText = &caption;
}

}  // namespace game
