#pragma once

// The screen point of a world object, where its sounds and texts come from.

#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::world {

// Sprite objects (anim, active_anim) stand at their pos_x and pos_y; every
// other object at its projected world position.
state::Vec2 objectScreenPoint(const state::World& world, script::runtime::ScriptObject& object);

}  // namespace halvren::world
