#pragma once

#include <string>

#include "game/common/types.h"

namespace game {

// Process-wide values (not stored) and the accessors of every stored per-mode key.
class GlobalValue {
public:
    static GameMode gameMode;
    static bool isSound;
    static bool isMusic;

    static void Mode(GameMode mode) { gameMode = mode; }

    static int Reach(const std::string& name);
    static void Reach(const std::string& name, int level);
    static int HighScore(const std::string& name);
    static void HighScore(const std::string& name, int score);
    static int CurrentScore(const std::string& name);
    static void CurrentScore(const std::string& name, int score);
    static int HINT(const std::string& name);
    static void HINT(const std::string& name, int hint);
    static int SWAP(const std::string& name);
    static void SWAP(const std::string& name, int swap);
    static void ResetMode(const std::string& name);

    // Keyed on the game controller's current mode name.
    static bool isWatchVideoAds();
    static void isWatchVideoAds(bool watched);

    // What a stored value may be; outside, the default is read (and the row kept). Scores and
    // coins are never negative; the level is one the controller plays; the stock has room far
    // beyond what play and rewards reach.
    static constexpr int kMaxReach = 10000;  // the controller's TotalLevel
    static constexpr int kMaxStock = 1000000;

    // Fixed keys.
    static constexpr const char* kCoins = "coins";
    static constexpr int kDefaultCoins = 10;
    static constexpr const char* kFirstStartApp = "firstStartApp";
    static constexpr const char* kAgreePrivacyPolicy = "agreePrivacyPolicy";
    static int Coins();
    static void Coins(int coins) { PlayerPrefs::SetInt(kCoins, coins); }
};

}  // namespace game
