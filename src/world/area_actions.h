#pragma once

// What an area does when a hero acts on it, leaves by it or examines it.

#include <cstdint>

#include "base/result.h"
#include "world/state/world.h"

namespace halvren::world {

// Area.OnExit of a level exit the hero has reached.
Status callAreaOnExit(state::World& world, script::runtime::ScriptObject* area);

// Whether a plain click on the target opens the examine screen.
bool opensExamineScreen(const script::runtime::ScriptObject* target);

// Bit N set: use_item_N may be used on the target by the hero.
Result<std::uint16_t> acceptedUseItems(state::World& world, script::runtime::ScriptObject* target,
                                       script::runtime::ScriptObject* hero);

// Runs the target's action number `action` (0: its plain action) for the hero.
Status runAreaAction(state::World& world, script::runtime::ScriptObject* target, script::runtime::ScriptObject* hero,
                     std::uint8_t action);

}  // namespace halvren::world
