#pragma once

// The battle's damage and turn calls, recorded in the battle until its turn flow is built.

#include <cstddef>
#include <cstdint>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::battle {

// Deals `amount` to the slot's fighter; a fighter of the neutral side, or a
// slot past the list, is skipped. Recorded in the battle.
Status killFighter(state::BattleState& battle, world::state::World& world, std::size_t slot, std::int32_t amount,
                   std::int32_t flag);
// Ends the running side's turn; `caller` may be null. Recorded in the battle.
Status switchTurnSide(state::BattleState& battle, world::state::World& world, script::runtime::ScriptObject* caller);

}  // namespace halvren::battle
