#pragma once

// What the battle asks of a fighter before it plans: whether it may walk,
// the weapons it can strike with, and the variables the AI reads.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "battle/state/battle_state.h"
#include "combat/strike_lookups.h"
#include "script/runtime/object.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::combat::ai {

// False when `move_locked` reads as an int other than 0, the fighter
// carries the Immobile mark, its frozen or sleep turns are above 0, or it
// cannot walk this turn.
bool canMoveThisTurn(const battle::state::FighterSlot& slot);

// At most 16 weapons in world order that are enabled, have an attack zone,
// are owned by the fighter (for the heroes' side also the party's unowned
// ones at place 200), are recharged, and need no ammunition or have some
// the fighter holds.
HeldWeapons listHeldWeapons(world::state::World& world, const battle::state::FighterSlot& slot);


// Variables read as ints (0 when missing) and slots (none when missing).
// Reading a slot as an int: an int as it is, a float truncated (0 from
// 2^63 on), a text trimmed and read as a decimal integer (0 when it is not
// one), a bool 0 or 1, anything else 0.
std::int32_t aiModeValue(script::runtime::ScriptObject& object);  // `ai_mode`: AiMode, passive is 2
script::runtime::VarSlot* aiModeSlot(script::runtime::ScriptObject& object);
std::int32_t battleClassValue(script::runtime::ScriptObject& object);
script::runtime::VarSlot* battleClassSlot(script::runtime::ScriptObject& object);
std::int32_t secondaryValue(script::runtime::ScriptObject& object);  // a weapon's `secondary`
script::runtime::VarSlot* moveLockedSlot(script::runtime::ScriptObject& object);

}  // namespace halvren::combat::ai
