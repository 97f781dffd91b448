#include "game/rules/global_value.h"

#include <limits>

#include "game/rules/game_manager.h"

namespace game {
namespace {

// A stored value outside what play can produce (a hand-edited file, another program) is not
// played on: its default is used, and the row stays in the file for whoever wants to look.
int Checked(const std::string& key, int fallback, int lo, int hi) {
    if (!PlayerPrefs::HasKey(key)) return fallback;
    int v = PlayerPrefs::GetInt(key, fallback);
    if (v >= lo && v <= hi) return v;
    engine::Log::Error("settings: the stored \"" + key + "\" of " + std::to_string(v) +
                       " is outside " + std::to_string(lo) + " to " + std::to_string(hi) +
                       "; using " + std::to_string(fallback) + " (the stored value is kept)");
    return fallback;
}

}  // namespace

GameMode GlobalValue::gameMode = GameMode::ClassicEasy;
bool GlobalValue::isSound = true;
bool GlobalValue::isMusic = true;

int GlobalValue::Reach(const std::string& name) {
    return Checked(name + "Reach", 1, 1, kMaxReach);
}

void GlobalValue::Reach(const std::string& name, int level) {
    if (level == 1) isWatchVideoAds(false);
    PlayerPrefs::SetInt(name + "Reach", level);
}

int GlobalValue::HighScore(const std::string& name) {
    return Checked(name + "NHighScore", 0, 0, std::numeric_limits<int>::max());
}
void GlobalValue::HighScore(const std::string& name, int score) {
    PlayerPrefs::SetInt(name + "NHighScore", score);
}
int GlobalValue::CurrentScore(const std::string& name) {
    return Checked(name + "NCurrentScore", 0, 0, std::numeric_limits<int>::max());
}
void GlobalValue::CurrentScore(const std::string& name, int score) {
    PlayerPrefs::SetInt(name + "NCurrentScore", score);
}
int GlobalValue::HINT(const std::string& name) {
    return Checked(name + "HINT", 0, 0, kMaxStock);
}
void GlobalValue::HINT(const std::string& name, int hint) {
    PlayerPrefs::SetInt(name + "HINT", hint);
}
int GlobalValue::SWAP(const std::string& name) {
    return Checked(name + "SWAP", 0, 0, kMaxStock);
}
void GlobalValue::SWAP(const std::string& name, int swap) {
    PlayerPrefs::SetInt(name + "SWAP", swap);
}

int GlobalValue::Coins() {
    return Checked(kCoins, kDefaultCoins, 0, std::numeric_limits<int>::max());
}

void GlobalValue::ResetMode(const std::string& name) {
    Reach(name, 1);
    CurrentScore(name, 0);
}

// The flag belongs to the mode being played; without a controller there is no such mode, so it
// reads false and writes nothing rather than filing it under an empty name.
bool GlobalValue::isWatchVideoAds() {
    if (!GameManager::Instance) return false;
    return PlayerPrefs::GetInt(GameManager::Instance->GameMode + "isWatchVideoAds", 0) == 1;
}

void GlobalValue::isWatchVideoAds(bool watched) {
    if (!GameManager::Instance) return;
    PlayerPrefs::SetInt(GameManager::Instance->GameMode + "isWatchVideoAds", watched ? 1 : 0);
}

}  // namespace game
