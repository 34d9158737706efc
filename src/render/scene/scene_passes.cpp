// The passes not drawn yet: each answers success and draws nothing until
// its part of the renderer replaces it here.
#include "render/scene/scene_passes.h"

namespace halvren::render {

Status drawEffects(world::state::LevelView&, SDL_Renderer*, const SceneInput&) { return {}; }

}  // namespace halvren::render
