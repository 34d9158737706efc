#pragma once

// What the overlay drawers share: points on the grid's own plane, tuned
// colours, the frame's scratch arena and the failed-draw convention.

#include <SDL3/SDL.h>

#include <array>

#include "app/config/tuning.h"
#include "base/result.h"
#include "data/level/level_geometry.h"
#include "render/raster/frame_arena.h"
#include "render/scene/draw_context.h"
#include "world/state/view/camera_projection.h"

namespace halvren::render::overlays {

// A point (u, v) in tiles on the grid's own plane at its corner's height,
// without the level's grid floor height.
world::state::Vec3 gridPlanePoint(const data::GridMap& grid, float u, float v);

// A colour tunable's red, green and blue over 255, with the given alpha.
SDL_FColor tunedColour(config::TunableKey key, config::TunableColor fallback, float alpha);

// The scratch of the overlay passes: reset at the start of each pass that
// uses it (main thread only), so that a steady frame allocates nothing.
raster::FrameArena& overlayScratch();

// The context's "add" mode for a texture drawn as geometry. SDL's software
// renderer draws that composed mode (one, one) as a plain copy, so there it
// is SDL's own add, the same sum for opaque texels.
SDL_BlendMode addBlendMode(const DrawContext& context);

// Logs SDL's error and answers Sdl.
Status sdlFailed();

// Whether both coordinates are finite numbers.
inline bool finitePoint(float x, float y) { return x - x == 0.0f && y - y == 0.0f; }

}  // namespace halvren::render::overlays
