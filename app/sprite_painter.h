#pragma once

#include <string>
#include <string_view>

#include "app/pixmap.h"

namespace frontend {

// The focus frame drawn around the keyboard's target (our own name; the game does not use it).
inline constexpr const char* kFocusSprite = "app/focus";

// How a painted sprite meets the rectangle it is drawn into.
enum class SpriteFit {
    Stretch,  // painted at the rectangle's own aspect, so corners and borders keep their size
    Square,   // painted square and stretched to the rectangle, like a picture
};

struct SpriteInfo {
    bool known = false;  // drawn by its own painter (unknown names become a rounded rect)
    SpriteFit fit = SpriteFit::Stretch;
    bool smooth = false;  // soft content (gradients) that may be painted small and scaled up
};

SpriteInfo DescribeSprite(std::string_view name);

// Paints a "ui/..." sprite (or an unknown name) into a w x h pixmap. Shapes meant to take the
// image's tint are white or grey; the others keep their own colours. `pixelsPerCanvasUnit` caps
// corner radii, so that cards keep the same corners at every size.
Pixmap PaintSprite(std::string_view name, int width, int height, float pixelsPerCanvasUnit = 1);

// The drawn stand-in for tile picture n when no colour emoji font is there: each picture has its
// own outline and inner mark (and colour), so pairs are told apart by shape alone.
Pixmap PaintFallbackPicture(int n, int size);
inline constexpr int kFallbackPictureCount = 40;

}  // namespace frontend
