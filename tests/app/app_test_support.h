#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include "app/app.h"
#include "frontend_core/core_test_support.h"

namespace frontend::testing {

// SDL_ttf plus a software renderer drawing into a w x h picture in memory.
class SoftwareTarget {
public:
    SoftwareTarget(int w, int h) {
        TTF_Init();
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
    }
    ~SoftwareTarget() {
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
        TTF_Quit();
    }
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;
    SDL_Renderer* renderer() const { return renderer_; }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace frontend::testing
