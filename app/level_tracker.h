#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace frontend {

// One finished level, as the run report lists it.
struct LevelResult {
    std::string mode;  // the mode's name (its stored keys' prefix)
    int level = 0;
    std::string outcome;  // "won", "lost-time" or "lost-swaps"
    int score = 0;
    int stars = 0;
    int coins = 0;  // as stored once the level was left
    double seconds = 0;
    // Tiles left when the level ended whose picture no other tile left shows: a board that
    // could no longer be finished, however it was lost.
    int stranded = 0;
};

// Watches the play scene after every frame and notes each level that ends: won, lost on time,
// or lost for want of a move or swap (also a wrong pair in the no-mistake mode). An entry stays
// open, taking in the stars the level-complete panel pays and the coins stored, until the scene
// that played it is left.
class LevelTracker {
public:
    void Observe(const engine::Engine& engine);
    // Takes in the final coin count of a level still open (the run ends).
    void Finish();

    const std::vector<LevelResult>& results() const { return results_; }
    // The current scene's level has ended (its entry is the last one).
    bool levelEnded() const { return ended_; }
    // Levels whose scene has been left since they ended.
    int closedLevels() const { return closed_; }

    // {"levels": [...]} as text.
    std::string ReportJson() const;
    bool WriteReport(const std::string& path, std::string* error) const;

private:
    engine::Ref<engine::Component> manager_;  // the game controller of the scene being watched
    bool ended_ = false;
    bool open_ = false;
    bool starsTaken_ = false;
    int closed_ = 0;
    std::vector<LevelResult> results_;
};

}  // namespace frontend
