#pragma once

// The scene's small markers on the ground: the facing arrows around the
// selected fighter, the comets around its tile, the walk marker and the
// speaker's marker; and the drawing context's 3DF textures by name.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "world/state/view/play_view.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace halvren::world::state {
struct LevelView;
struct World;
}  // namespace halvren::world::state

namespace halvren::script::runtime {
struct ScriptObject;
}

namespace halvren::render {

struct DrawContext;
struct SceneInput;

// The texture "textures/<name>" through the context's texture source, with
// linear scaling; kept by the exact name for the run, also when it cannot be
// loaded (none, not tried again). A name that does not fit the 96-byte path
// is none and not kept; a name that is no safe relative path is never read.
SDL_Texture* cachedTexture3df(DrawContext& context, std::string_view name);

// The walk marker's size dt ticks after it was set: from 30 up by 24 a tick
// to 174, then back down; below 0 once it is over (dt 14).
float walkMarkerSize(std::uint64_t dt);

// The actor the speaker's marker stands on: the first present, enabled and
// placed actor whose name, or whose game text by its classic id, is the
// dialogue's speaker (ASCII case-insensitively); none for a fighter gone
// from the battle.
script::runtime::ScriptObject* dialogueSpeaker(const world::state::World& world);

// The four arrows beside the selected fighter pointing away from it, while
// the player turns it. Loads the arrow texture once per view.
Status drawFacingArrows(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input);

// Two comets of 25 sparks running round the selected fighter's tile, half a
// lap apart. Needs the view's drawing context.
Status drawSelectedTileComets(world::state::LevelView& view, const SceneInput& input);

}  // namespace halvren::render
