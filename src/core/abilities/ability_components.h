#pragma once

// The ability components the engine gives a fighter from its Abilities row,
// and the facing a fighter takes when a battle starts.

#include <cstdint>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "script/runtime/runtime.h"
#include "world/state/world.h"

namespace halvren::core {

// Once per fighter: a second call finds the abilities attached. What was
// attached before an OutOfMemory stays.
Status attachAbilityComponents(script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject& fighter);

// The Fighter.StandAngle answer, else the quarter turn toward the nearest
// opponent; neutral fighters and unset grids keep their facing.
void chooseStandAngle(battle::state::BattleState& battle, world::state::World& world, std::size_t fighterIndex, bool turnNow);

}  // namespace halvren::core
