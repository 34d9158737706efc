#pragma once

// What an area does when a hero acts on it, leaves by it or examines it,
// and the opening of boxes.

#include <cstdint>
#include <string>

#include "base/result.h"
#include "rules/rows/game_rows.h"
#include "world/state/world.h"

namespace halvren::world {

// The first Action row of the active rules with that classic id; none.
const rules::ActionRow* actionRowOf(std::int32_t classicId);

// Area.OnExit of a level exit the hero has reached.
Status callAreaOnExit(state::World& world, script::runtime::ScriptObject* area);

// Whether a plain click on the target opens the examine screen.
bool opensExamineScreen(const script::runtime::ScriptObject* target);

// Bit N set: the examine menu drops the row use_item_N.
Result<std::uint16_t> acceptedUseItems(state::World& world, script::runtime::ScriptObject* target,
                                       script::runtime::ScriptObject* hero);

// "use_item_<j>".
std::string formatUseItemKey(std::uint32_t j);

// Runs the target's action of menu slot `action` (0: its plain action) for the hero.
Status runAreaAction(state::World& world, script::runtime::ScriptObject* target, script::runtime::ScriptObject* hero,
                     std::uint8_t action);

// Fills the box on its first opening, then opens the loot screen.
Status openBoxFirstTime(state::World& world, script::runtime::ScriptObject& box, script::runtime::ScriptObject& hero);

// The auto_open flag of a container's action row; 0 for no container or row.
std::uint8_t containerActionFlag(script::runtime::ScriptObject& object);

}  // namespace halvren::world
