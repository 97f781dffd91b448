#pragma once

#include <string>

#include "engine/ui/ui.h"

// The names of every picture the game shows. The front end draws each name in its own way (flat
// shapes of our own, or emoji for the tile pictures); an unknown name is drawn as a plain
// rounded rectangle in the image's tint.
namespace game::sprites {

inline constexpr int kPictureCount = 40;
// Tile picture n (0 .. kPictureCount-1): animals and fruit.
inline engine::Sprite Picture(int n) {
    return {"pic/" + std::to_string(n)};
}

inline const engine::Sprite kWhite{"ui/white"};    // plain rectangle
inline const engine::Sprite kRound{"ui/round"};    // rounded rectangle
inline const engine::Sprite kCircle{"ui/circle"};  // filled disc
inline const engine::Sprite kRing{"ui/ring"};      // thick ring (radial fill)
inline const engine::Sprite kTile{"ui/tile"};      // tile frame
inline const engine::Sprite kTilePicked{"ui/tile_picked"};
inline const engine::Sprite kTileMark{"ui/tile_mark"};       // glowing frame (hint, wrong pair)
inline const engine::Sprite kPlaceholder{"ui/placeholder"};  // empty cell mark
inline const engine::Sprite kGlow{"ui/glow"};                // soft highlight (picked effect)
inline const engine::Sprite kSpark{"ui/spark"};              // burst (correct / unlock effects)
inline const engine::Sprite kLock{"ui/lock"};
inline const engine::Sprite kBomb{"ui/bomb"};  // explosion marker
inline const engine::Sprite kPanel{"ui/panel"};
inline const engine::Sprite kButton{"ui/button"};
inline const engine::Sprite kStar{"ui/star"};
inline const engine::Sprite kCoin{"ui/coin"};
inline const engine::Sprite kBar{"ui/bar"};
inline const engine::Sprite kIconPause{"ui/icon_pause"};
inline const engine::Sprite kIconHint{"ui/icon_hint"};
inline const engine::Sprite kIconSwap{"ui/icon_swap"};
inline const engine::Sprite kIconTime{"ui/icon_time"};
inline const engine::Sprite kIconHome{"ui/icon_home"};
inline const engine::Sprite kIconRestart{"ui/icon_restart"};
inline const engine::Sprite kIconNext{"ui/icon_next"};
inline const engine::Sprite kIconClose{"ui/icon_close"};
inline const engine::Sprite kIconVideo{"ui/icon_video"};
inline const engine::Sprite kSoundOn{"ui/icon_sound_on"};
inline const engine::Sprite kSoundOff{"ui/icon_sound_off"};
inline const engine::Sprite kMusicOn{"ui/icon_music_on"};
inline const engine::Sprite kMusicOff{"ui/icon_music_off"};
// Backgrounds n = 0..2.
inline engine::Sprite Background(int n) {
    return {"ui/bg" + std::to_string(n)};
}

// Line materials.
inline constexpr const char* kLineLink = "line/link";
inline constexpr const char* kLineLightning = "line/lightning";

}  // namespace game::sprites
