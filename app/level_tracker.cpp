/*
 * Turns the play scene's state into one LevelResult per finished level. Observe is meant to run
 * after every frame: it compares the current GameManager with the one it last saw, appends an
 * entry when CurrentOutcome first reports an end, and keeps refreshing that entry until the
 * manager changes. Finish closes a last entry that no scene change has closed, so it belongs
 * before ReportJson or WriteReport.
 */
#include "app/level_tracker.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>

#include "engine/platform/files.h"
#include "game/control/play_status.h"
#include "game/rules/game_manager.h"
#include "game/rules/global_value.h"

namespace frontend {
namespace {

const char* OutcomeName(game::LevelOutcome outcome) {
    switch (outcome) {
        case game::LevelOutcome::Won:
            return "won";
        case game::LevelOutcome::LostTime:
            return "lost-time";
        case game::LevelOutcome::LostSwaps:
            return "lost-swaps";
        case game::LevelOutcome::None:
            break;
    }
    return "";
}

}  // namespace

void LevelTracker::Observe(const engine::Engine& engine) {
    game::GameManager* gm = game::GameManager::Instance;
    if (!manager_.Is(gm)) {
        // A new scene (or none): the level watched before has been left.
        if (open_) {
            // Coins may still change between the last look at the level and its leaving, so they
            // are read once more before the entry closes.
            results_.back().coins = game::GlobalValue::Coins();
            ++closed_;
        }
        open_ = ended_ = starsTaken_ = false;
        manager_ = gm;
    }
    // This return must follow the block above, which closes an open entry even when no new scene
    // has come.
    if (!gm) return;
    if (!ended_) {
        const game::LevelOutcome outcome = game::CurrentOutcome();
        if (outcome == game::LevelOutcome::None) return;
        // ended_ outlives open_: after Finish the entry is closed, yet this same scene cannot
        // append a second one.
        ended_ = open_ = true;
        LevelResult r;
        r.mode = gm->GameMode;
        r.level = gm->CurrentLevel;
        r.outcome = OutcomeName(outcome);
        r.stranded = game::StrandedTiles();
        results_.push_back(r);
    }
    if (!open_) return;
    LevelResult& r = results_.back();
    r.score = gm->Score;
    r.seconds = gm->time;
    r.coins = game::GlobalValue::Coins();
    // The panel pays at the start of the frame after it shows, before anything else can move
    // the star bar: what the bar holds now is what it pays for.
    if (r.outcome == "won" && !starsTaken_) {
        // An empty answer leaves starsTaken_ false, so the next frame asks again; the first value
        // found is final.
        if (std::optional<int> stars = game::StarsOnShow(engine)) {
            r.stars = *stars;
            starsTaken_ = true;
        }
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
    // Seconds are rounded to milliseconds: 12.34567 becomes 12346 / 1000, written as 12.346. The
    // ordered JSON type keeps the keys in the order given here.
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
