#pragma once

#include "app/pixmap.h"

struct SDL_Surface;

namespace frontend {

// The surface's pixels as a Pixmap (empty when there is no surface or it cannot be converted).
// The surface stays the caller's.
Pixmap SurfaceToPixmap(SDL_Surface* s);

}  // namespace frontend
