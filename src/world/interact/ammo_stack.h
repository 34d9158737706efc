#pragma once

// A hero's own stack of a kind of ammunition, found or made.

#include <cstddef>
#include <string_view>

#include "base/result.h"
#include "script/runtime/object.h"
#include "world/state/item_kinds.h"
#include "world/state/world.h"

namespace halvren::world {

using state::kAmmoItemKind;
// The bytes a new stack's name is built in, its terminating zero included.
inline constexpr std::size_t kAmmoStackNameBytes = 96;

// The first live ammunition item or weapon of the item's classic id that
// the target owns; else a new one, "<target>_am_<id>", of the item's class
// in the target's backpack. None when the name does not fit its bytes or
// the class makes no object. OutOfMemory and the errors of the object's
// start.
Result<script::runtime::ScriptObject*> findAmmoStack(state::World& world, script::runtime::ScriptObject& target,
                                                     script::runtime::ScriptObject& item);

}  // namespace halvren::world
