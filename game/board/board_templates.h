#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/common/types.h"

namespace game {

class HandleGameplay;

// The board's scene assets: templates for the tile, the placeholder, the link effect and the
// unlock burst. Tile and placeholder are built at kTemplateCell canvas units; the board fits every
// copy to its own cell size, so one template serves every board.
inline constexpr float kTemplateCell = 100;

// The tile: frame Image (imageBox, sprites::kTile / kTilePicked), picture Image child (itemImage),
// picked glow, correct burst, lock and explosion marker children, a Button whose click calls
// Pick(), a BoxCollider2D the size of the cell, the tile Animator (TileAnimatorController) and a
// Moving behaviour, switched off until MoveNewPosition.
Template MakeTileTemplate();

// The empty-cell mark laid under every tile; it carries no collider.
Template MakePlaceholderTemplate();

// What the link effect draws: straight segment lines (DrawLineEffect, sprites::kLineLink), a
// lightning polyline (EffectLighning, sprites::kLineLightning), or both over each other.
enum class LinkLook { Lines, Lightning, LinesAndLightning };
Template MakeLinkEffectTemplate(LinkLook look = LinkLook::LinesAndLightning);

// The burst shown where a lock opens; world space, removes itself after a moment.
Template MakeUnlockFxTemplate();

// States: "hidden" (scale 0, until shown), "showup" (pop-in), "idle", "picked" (pulse while the
// flag "ispicked" is true), "hint" (gentle pulse), "swap" (spin and squash), "correct" (shrink and
// fade, then the message "DisableAnimator"). Triggers: "showup", "reset", "hint", "correct",
// "swap". Shared by every tile.
std::shared_ptr<const AnimatorController> TileAnimatorController();

// Every tile picture, sprites::Picture(0) to Picture(kPictureCount - 1).
std::vector<Sprite> DefaultTilePictures();

// A board object under `parent` (a UI element of a canvas): a GridLayoutGroup and a HandleGameplay
// whose onetObj, emptySprite, LineEffect and itemSprites are the defaults above. It is made
// switched off: set the level's fields (Mode, matrixSize, counts, timer), then switch the object
// on, which builds the grid.
HandleGameplay& CreateBoardObject(Engine& engine, Transform& parent,
                                  const std::string& name = "Board");

}  // namespace game
