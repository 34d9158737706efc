#pragma once

// The battle's state machine, advanced once per world tick.

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "world/state/world.h"

namespace halvren::battle {

// Advances the battle by one tick: the floating texts, the transformation
// countdown, Battle.OnTick, then the phase's work (the appearance, the
// side-change pause, the playing action and the checks of an idle tick, or
// the wind-down of a battle that is over).
Status tickBattle(state::BattleState& battle, world::state::World& world);

}  // namespace halvren::battle
