#include "app/level_tracker.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>

#include "engine/platform/files.h"
#include "game/board/handle_gameplay.h"
#include "game/board/onet_item.h"
#include "game/rules/game_manager.h"
#include "game/rules/global_value.h"
#include "game/rules/ui_stars_manager.h"
#include "game/screens/menu_manager.h"

namespace frontend {
namespace {

bool Shown(const engine::GameObject* panel) {
    return panel && panel->activeInHierarchy();
}

int StrandedTiles() {
    game::HandleGameplay* board = game::HandleGameplay::Instance;
    if (!board) return 0;
    std::map<int, int> perPicture;
    for (const game::OnetItem* tile : board->onetItems)
        if (tile->enabled()) ++perPicture[tile->ID];
    int alone = 0;
    for (const auto& [id, count] : perPicture)
        alone += count == 1 ? 1 : 0;
    return alone;
}

}  // namespace

void LevelTracker::Observe(const engine::Engine& engine) {
    game::GameManager* gm = game::GameManager::Instance;
    if (!manager_.Is(gm)) {
        // A new scene (or none): the level watched before has been left.
        if (open_) {
            results_.back().coins = game::GlobalValue::Coins();
            ++closed_;
        }
        open_ = ended_ = starsTaken_ = false;
        manager_ = gm;
    }
    if (!gm) return;
    game::MenuManager* menu = game::MenuManager::Instance;
    if (!ended_) {
        std::string outcome;
        if (gm->State == game::GameState::GameSuccess) {
            outcome = "won";
        } else if (gm->State == game::GameState::GameOver) {
            outcome = menu && Shown(menu->GUI_ShowRunOutOfTime) ? "lost-time" : "lost-swaps";
        } else if (gm->State == game::GameState::Playing && menu && Shown(menu->GUI_OutOfSwap)) {
            outcome = "lost-swaps";  // a wrong pair where no mistake is allowed
        }
        if (outcome.empty()) return;
        ended_ = open_ = true;
        LevelResult r;
        r.mode = gm->GameMode;
        r.level = gm->CurrentLevel;
        r.outcome = outcome;
        r.stranded = StrandedTiles();
        results_.push_back(r);
    }
    if (!open_) return;
    LevelResult& r = results_.back();
    r.score = gm->Score;
    r.seconds = gm->time;
    r.coins = game::GlobalValue::Coins();
    // The panel pays at the start of the frame after it shows, before anything else can move
    // the star bar: what the bar holds now is what it pays for.
    if (r.outcome == "won" && !starsTaken_ && menu &&
        (Shown(menu->GUI_Success) || Shown(menu->GUI_WIN))) {
        if (auto* stars = engine.FindObjectOfType<game::UI_StarsManager>())
            r.stars = stars->numberStar;
        starsTaken_ = true;
    }
}

void LevelTracker::Finish() {
    if (open_) {
        results_.back().coins = game::GlobalValue::Coins();
        ++closed_;
        open_ = false;
    }
}

std::string LevelTracker::ReportJson() const {
    nlohmann::ordered_json levels = nlohmann::ordered_json::array();
    for (const LevelResult& r : results_)
        levels.push_back(nlohmann::ordered_json{{"mode", r.mode},
                                                {"level", r.level},
                                                {"outcome", r.outcome},
                                                {"score", r.score},
                                                {"stars", r.stars},
                                                {"coins", r.coins},
                                                {"seconds", std::round(r.seconds * 1000) / 1000},
                                                {"stranded", r.stranded}});
    return nlohmann::ordered_json{{"levels", levels}}.dump(2) + "\n";
}

bool LevelTracker::WriteReport(const std::string& path, std::string* error) const {
    return engine::WriteFileAtomic(path, ReportJson(), error);
}

}  // namespace frontend
