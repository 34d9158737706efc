#pragma once

// The sprite layers of a level's animated objects, loaded once per name and view.

#include <string_view>

#include "base/result.h"
#include "data/image/texture_set.h"
#include "render/scene/draw_scene.h"

namespace halvren::render {

inline constexpr std::size_t kMaxSpriteName = 108;

// The view's sprite of that name (1 to 108 bytes, any letter case), read and
// decoded from "levels/<level>/sprites/<name>.spr" on its first use; a name
// that cannot be loaded warns once and is kept as an empty set. None for a
// name of another length, one whose path does not fit, or when the entry
// cannot be stored (tried again next time).
data::TextureSet* spriteLayer(world::state::LevelView& view, SDL_Renderer* renderer, std::string_view name);

// Every anim and active anim that is present, enabled and drawn, last object
// first, at its frame (clamped to the sprite's) and (pos_x, pos_y).
Status drawSpriteLayers(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input);

}  // namespace halvren::render
