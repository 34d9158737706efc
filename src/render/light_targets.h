#pragma once

// The level view's software raster layers and the three streaming textures they reach the frame through.

#include <cstdint>

#include "base/result.h"
#include "render/frame_target.h"
#include "world/state/view/level_view.h"

namespace halvren::render {

// Makes (or remakes) the layers for factor `factor` (1 to 4) over a base of
// baseWidth × baseHeight. An allocation that fails, or a size that does not
// fit, frees what this call made and is OutOfMemory: the view then has no
// layers and no layer textures. A texture the renderer refuses stays empty.
Status createLightTargets(world::state::LevelView& view, std::uint32_t factor, std::uint32_t baseWidth,
                          std::uint32_t baseHeight);

// Frees the layers' buffers through the allocator they came from; the state is left cleared.
void freeLevelViewBuffers(world::state::LightLayers& layers, const world::state::ViewAllocator& allocator);

// The custom blend modes of the additive and the screen layer.
SDL_BlendMode additiveBlendMode();
SDL_BlendMode screenBlendMode();

}  // namespace halvren::render
