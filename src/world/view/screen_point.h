#pragma once

// The screen point of a world object, where its sounds and texts come from.

#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::world {

struct ObjectPoint {
    state::Vec2 point;
    bool found = false;
};
// Actors and ground items stand at their projected world position, sprite
// objects (anim, active_anim) at their pos_x and pos_y; other objects and
// items not on the ground have no point.
ObjectPoint objectScreenPoint(const state::World& world, script::runtime::ScriptObject& object);
// Where the object's sounds come from and its panels open: its screen
// point, else its projected world position (an area, a carried item).
state::Vec2 objectAnchorPoint(const state::World& world, script::runtime::ScriptObject& object);

}  // namespace halvren::world
