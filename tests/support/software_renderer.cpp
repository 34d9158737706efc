/*
 * Brings SDL's video up over a CPU surface and keeps any failure as text instead of throwing; the
 * gtest fixture builds one such object per test and borrows its raw pointers.
 */
#include "support/software_renderer.h"

namespace halvren::testing {

SoftwareRenderer::SoftwareRenderer(int side) {
    if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_setenv_unsafe("SDL_VIDEODRIVER", "offscreen", 1);
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        error_ = SDL_GetError();
        // ok() is nothing but an empty error_, so a failure without SDL text must still leave some
        // words here.
        if (error_.empty()) error_ = "SDL_Init failed";
        return;
    }
    surface_ = SDL_CreateSurface(side, side, SDL_PIXELFORMAT_RGBA32);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        error_ = SDL_GetError();
        if (error_.empty()) error_ = "no software renderer";
    }
}

SoftwareRenderer::~SoftwareRenderer() {
    // The renderer draws into the surface, so it goes first; after handOver() the pointer is null
    // and the step is skipped.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_DestroySurface(surface_);
    SDL_Quit();
}

void SoftwareRendererTest::SetUp() {
    gfx_ = std::make_unique<SoftwareRenderer>(side_);
    surface_ = gfx_->surface();
    renderer_ = gfx_->renderer();
    ASSERT_TRUE(gfx_->ok()) << gfx_->error();
}

void SoftwareRendererTest::TearDown() {
    gfx_.reset();
    surface_ = nullptr;
    renderer_ = nullptr;
}

}  // namespace halvren::testing
