#include "game/rules/global_value.h"

#include "game/rules/game_manager.h"

namespace game {

GameMode GlobalValue::gameMode = GameMode::ClassicEasy;
bool GlobalValue::isSound = true;
bool GlobalValue::isMusic = true;

int GlobalValue::Reach(const std::string& name) {
    return PlayerPrefs::GetInt(name + "Reach", 1);
}

void GlobalValue::Reach(const std::string& name, int level) {
    if (level == 1) isWatchVideoAds(false);
    PlayerPrefs::SetInt(name + "Reach", level);
}

int GlobalValue::HighScore(const std::string& name) {
    return PlayerPrefs::GetInt(name + "NHighScore", 0);
}
void GlobalValue::HighScore(const std::string& name, int score) {
    PlayerPrefs::SetInt(name + "NHighScore", score);
}
int GlobalValue::CurrentScore(const std::string& name) {
    return PlayerPrefs::GetInt(name + "NCurrentScore", 0);
}
void GlobalValue::CurrentScore(const std::string& name, int score) {
    PlayerPrefs::SetInt(name + "NCurrentScore", score);
}
int GlobalValue::HINT(const std::string& name) {
    return PlayerPrefs::GetInt(name + "HINT", 0);
}
void GlobalValue::HINT(const std::string& name, int hint) {
    PlayerPrefs::SetInt(name + "HINT", hint);
}
int GlobalValue::SWAP(const std::string& name) {
    return PlayerPrefs::GetInt(name + "SWAP", 0);
}
void GlobalValue::SWAP(const std::string& name, int swap) {
    PlayerPrefs::SetInt(name + "SWAP", swap);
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
