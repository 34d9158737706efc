#pragma once

// Taking items and using one item on another object.

#include "base/result.h"
#include "world/state/world.h"

namespace halvren::world {

// The hero takes the item or weapon.
Status takeItem(state::World& world, script::runtime::ScriptObject* item, script::runtime::ScriptObject* hero);

// The item-use hooks of a hero using `item` on `target`; true when one handled it.
Result<bool> runItemUseHooks(state::World& world, script::runtime::ScriptObject* hero,
                             script::runtime::ScriptObject* item, script::runtime::ScriptObject* target);

}  // namespace halvren::world
