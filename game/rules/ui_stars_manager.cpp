/*
 * Turns the score gained since IPlay into a bar length and up to three lit stars. Start greys the
 * stars and empties the bar, IPlay fixes the starting score and the full-bar score, and Update
 * eases the bar towards its target and lights stars from the length shown. The third star also
 * pays the swap reward and ends the updates.
 */
#include "game/rules/ui_stars_manager.h"

#include <string>
#include <vector>

#include "engine/core/facades.h"
#include "game/board/handle_gameplay.h"
#include "game/rules/game_manager.h"

namespace game {
namespace {

void Light(Image* star, Color color) {
    if (!star) return;
    star->color = color;
    star->transform().SetLocalScale({2, 2, 2});
}

constexpr float kOneStar = 0.3f;
constexpr float kTwoStars = 0.65f;
constexpr float kThreeStars = 0.98f;

}  // namespace

void UI_StarsManager::Start() {
    for (Image* star : {Star1, Star2, Star3})
        if (star) star->color = colorDisable;
    if (StarBar) {
        Vec3 s = StarBar->transform().localScale();
        s.x = 0;
        StarBar->transform().SetLocalScale(s);
    }
}

// The tile count is read once here, so the board must already hold its tiles. With 32 tiles and
// hard at 15, a full bar stands for 480 points, and a gain of 240 aims at 0.5.
void UI_StarsManager::IPlay() {
    GameManager* gm = GameManager::Instance;
    HandleGameplay* board = HandleGameplay::Instance;
    offet = gm ? gm->Score : 0;
    maxPoint = board ? static_cast<int>(board->onetItems.size()) * hard : 0;
    Log::Info(std::to_string(maxPoint));
}

void UI_StarsManager::Update() {
    GameManager* gm = GameManager::Instance;
    // Stopping once is3Stars is set keeps the reward from being paid again on the next frame.
    if (is3Stars || !gm || !StarBar) return;
    // A board without tiles gives no full-bar score; its bar stays empty.
    const float target =
        maxPoint > 0
            ? Clamp01(static_cast<float>((static_cast<double>(gm->Score) - offet) / maxPoint))
            : 0.0f;
    Vec3 s = StarBar->transform().localScale();
    percent = Lerp(s.x, target, speed * Time::deltaTime());
    s.x = percent;
    StarBar->transform().SetLocalScale(s);

    // The highest threshold is tested first and lights the lower stars too, since one long frame
    // can carry the bar past several thresholds.
    if (percent >= kThreeStars) {
        is3Stars = true;
        gm->SwapLeft += swapRewardIf3Stars;
        Light(Star3, colorEnable);
        Light(Star2, colorEnable);
        Light(Star1, colorEnable);
        numberStar = 3;
    } else if (percent >= kTwoStars) {
        Light(Star2, colorEnable);
        Light(Star1, colorEnable);
        numberStar = 2;
    } else if (percent >= kOneStar) {
        Light(Star1, colorEnable);
        numberStar = 1;
    }
}

}  // namespace game
