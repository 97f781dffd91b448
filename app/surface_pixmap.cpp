/*
 * Copies an SDL surface into a Pixmap by way of a temporary ARGB8888 surface, which is freed again
 * here.
 */
#include "app/surface_pixmap.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace frontend {

Pixmap SurfaceToPixmap(SDL_Surface* s) {
    Pixmap p;
    if (!s) return p;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return p;
    p = Pixmap(argb->w, argb->h);
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        // Rows are stepped by pitch, in bytes, because a surface may pad them while the pixmap is
        // packed.
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch);
        std::copy(row, row + argb->w, p.pixels.begin() + static_cast<ptrdiff_t>(y) * argb->w);
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return p;
}

}  // namespace frontend
