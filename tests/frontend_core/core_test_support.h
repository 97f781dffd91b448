#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/input_router.h"
#include "app/null_session.h"
#include "app/options.h"
#include "app/pixmap.h"
#include "engine/temp_dir.h"
#include "game/board/onet_item.h"
#include "game/desktop/desktop_platform.h"
#include "game/rules/game_manager.h"
#include "game/scenes/scene_names.h"

namespace frontend::testing {

// A fresh folder per test, removed afterwards; its paths come as text, as the options take them.
class ScratchDir : public TempDir {
public:
    std::string operator/(const std::string& name) const { return (path() / name).string(); }
};

// The log file a run keeps in its data folder, read as it stands.
class LogFile {
public:
    explicit LogFile(const ScratchDir& dir) : path_(dir.path() / "pairlane.log") {}
    std::string Text() const {
        std::ifstream f(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    bool ContainsSubstring(const std::string& part) const {
        return Text().find(part) != std::string::npos;
    }
    // Lines equal to `line`.
    int Count(const std::string& line) const {
        std::istringstream in(Text());
        int n = 0;
        for (std::string l; std::getline(in, l);)
            n += l == line ? 1 : 0;
        return n;
    }

private:
    std::filesystem::path path_;
};

inline int Alpha(uint32_t px) {
    return static_cast<int>(px >> 24);
}
inline int Red(uint32_t px) {
    return static_cast<int>((px >> 16) & 0xFF);
}
inline int Green(uint32_t px) {
    return static_cast<int>((px >> 8) & 0xFF);
}
inline int Blue(uint32_t px) {
    return static_cast<int>(px & 0xFF);
}

// Share of pixels whose coverage (alpha above half) differs between two same-sized pixmaps.
inline double MaskDifference(const Pixmap& a, const Pixmap& b) {
    size_t differ = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if ((Alpha(a.pixels[i]) > 127) != (Alpha(b.pixels[i]) > 127)) ++differ;
    return static_cast<double>(differ) / static_cast<double>(a.pixels.size());
}

// A tile of the board (what the arrows move over).
inline bool IsTile(const engine::GameObject* go) {
    return go && go->GetComponent<game::OnetItem>();
}

inline Options Headless(game::GameMode mode, uint64_t seed, const ScratchDir& dir) {
    Options o;
    o.headless = true;
    o.mode = mode;
    o.seed = seed;
    o.dataDir = dir.path().string();
    o.frames = 3000;  // a safety net: every test ends long before
    return o;
}

// Plays the opening of a level as a person would, through taps: agrees to the privacy notice,
// waits for the board to deal, presses play. True once play has started.
class Opening {
public:
    bool Advance(engine::Engine& e, InputRouter& input, const Letterbox& box) {
        if (started_) return true;
        if (auto* p = game::desktop::InstalledDesktopPlatform(); p && p->privacyShowing()) {
            input.TapWorld(e, box, InputRouter::WorldCentre(p->privacyAgreeButton()->gameObject()));
            return false;
        }
        game::GameManager* gm = game::GameManager::Instance;
        if (!gm) return false;
        if (gm->State == game::GameState::Playing) return started_ = ++playingFrames_ > 15;
        if (engine::GameObject* play = InputRouter::FindTappable(e, game::names::kPlayButton))
            input.TapWorld(e, box, InputRouter::WorldCentre(*play));
        return false;
    }

private:
    int playingFrames_ = 0;  // lets the start panel's closing finish
    bool started_ = false;
};

}  // namespace frontend::testing
