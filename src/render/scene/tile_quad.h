#pragma once

// One battle tile filled in one colour, projected from its four world corners.

#include <SDL3/SDL.h>

#include <cstdint>

#include "base/result.h"
#include "world/state/world.h"

namespace halvren::render {

// Tile (column, row) of the World's battle grid, its corners raised by the
// level's grid floor height, projected and moved by minus the offset, drawn
// untextured as two triangles. Nothing without a battle grid.
Status drawTileQuad(const world::state::World& world, SDL_Renderer* renderer, float offsetX, float offsetY,
                    std::uint32_t column, std::uint32_t row, SDL_FColor colour);

}  // namespace halvren::render
