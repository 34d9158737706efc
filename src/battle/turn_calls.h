#pragma once

// The battle's turn calls, recorded in the battle until its turn flow is built; its blows are death.h's.

#include <cstddef>
#include <cstdint>

#include "base/result.h"
#include "battle/death.h"
#include "battle/state/battle_state.h"
#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::battle {

// Ends the running side's turn; `caller` may be null. Recorded in the battle.
Status switchTurnSide(state::BattleState& battle, world::state::World& world, script::runtime::ScriptObject* caller);

}  // namespace halvren::battle
