#pragma once

// The developer's layers over the scene: the battle grid's cells, the walk
// grid, and the level's areas and paths.

#include "base/result.h"
#include "render/scene/draw_scene.h"

namespace halvren::render {

// Every tile, row by row: blocked ones red at alpha 0.3, the others green at 0.25.
Status drawCellLayer(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input);
// The walk grid's texture (1) or the second walk grid's (2) over its 8 × 8 cells.
Status drawWalkLayer(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input);
// Paths (their first 64 points) and area outlines (their first 63 and the
// first again) with their names.
Status drawAreasAndPaths(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input);

}  // namespace halvren::render
