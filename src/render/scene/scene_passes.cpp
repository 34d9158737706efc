// The passes not drawn yet: each answers success and draws nothing until
// its part of the renderer replaces it here.
#include "render/scene/scene_passes.h"

#include "render/effects/draw_effects.h"

namespace halvren::render {

Status drawEffects(world::state::LevelView& view, SDL_Renderer*, const SceneInput& input) {
    return drawEffects(view, input.scrollX, input.scrollY);
}

}  // namespace halvren::render
