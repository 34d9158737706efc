// The passes not drawn yet: each answers success and draws nothing until
// its part of the renderer replaces it here.
#include "render/scene/scene_passes.h"

namespace halvren::render {

Status drawGridLines(world::state::LevelView&, SDL_Renderer*, const SceneInput&) { return {}; }

Status drawBattleOverlays(world::state::LevelView&, SDL_Renderer*, const SceneInput&) { return {}; }

Status drawWalkMarker(world::state::LevelView&, SDL_Renderer*, const SceneInput&) { return {}; }

Status drawSpeakerMarker(world::state::LevelView&, SDL_Renderer*, const SceneInput&) { return {}; }

Status drawEffects(world::state::LevelView&, SDL_Renderer*, const SceneInput&) { return {}; }

}  // namespace halvren::render
