/*
 * Small helpers for the overlay passes, chiefly the mapping from tile coordinates to world points
 * and the choice of an additive blend mode that suits the active renderer.
 */
#include "render/overlays/overlay_common.h"

#include <cmath>
#include <cstring>

#include "base/log.h"

namespace halvren::render::overlays {

world::state::Vec3 gridPlanePoint(const data::GridMap& grid, float u, float v) {
    // Scales first, then rotates in radians about the corner: centerX and centerY are where (0, 0)
    // lands. With xSize 50 and no rotation, (2, 0) lies 100 further along x.
    const float su = u * grid.xSize, sv = v * grid.ySize;
    const float s = std::sin(grid.rotation), c = std::cos(grid.rotation);
    return {grid.centerX + su * c - sv * s, grid.centerY + su * s + sv * c, grid.centerZ};
}

SDL_FColor tunedColour(config::TunableKey key, config::TunableColor fallback, float alpha) {
    const config::TunableColor c = config::tunableColor(key, fallback);
    return {static_cast<float>(c.red) / 255.0f, static_cast<float>(c.green) / 255.0f,
            static_cast<float>(c.blue) / 255.0f, alpha};
}

raster::FrameArena& overlayScratch() {
    static raster::FrameArena arena;
    return arena;
}

SDL_BlendMode addBlendMode(const DrawContext& context) {
    const char* name = context.renderer != nullptr ? SDL_GetRendererName(context.renderer) : nullptr;
    if (name != nullptr && std::strcmp(name, SDL_SOFTWARE_RENDERER) == 0) return SDL_BLENDMODE_ADD;
    return static_cast<SDL_BlendMode>(context.blendModes[1]);
}

Status sdlFailed() {
    logSdlError();
    return Error::Sdl;
}

}  // namespace halvren::render::overlays
