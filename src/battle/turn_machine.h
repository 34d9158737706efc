#pragma once

// The battle's state machine, advanced once per world tick.

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "world/state/world.h"

namespace halvren::battle {

// Advances the battle by one tick.
Status tickBattle(state::BattleState& battle, world::state::World& world);

}  // namespace halvren::battle
