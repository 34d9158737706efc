#pragma once

// The scene's passes that other parts of the renderer draw, in drawScene's
// order. Each takes the view, the renderer and the frame's input, and draws
// in scene pixels.

#include "base/result.h"
#include "render/scene/draw_scene.h"

namespace halvren::render {

// The battle grid's lines, rebuilt when the grid changes; with a battle grid.
Status drawGridLines(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input);
// The flash level, the hovered tile and fighter, the range overlays, facing
// arrows and selected-tile comets; in battle with a battle grid.
Status drawBattleOverlays(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input);
// The walk marker while it is active, with a drawing context.
Status drawWalkMarker(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input);
// The speaker's marker while a dialogue runs, with a drawing context.
Status drawSpeakerMarker(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input);
// The depth-bearing layer of models and depth sprites.
Status drawWorldObjects(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input);
// The effect list, clouds and particles over the world objects.
Status drawEffects(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input);

}  // namespace halvren::render
