#pragma once

// The selected fighter's reach over the battle grid and its aim candidates,
// rebuilt after every change the player's hand makes.

#include <cstdint>

#include "battle/state/battle_state.h"
#include "combat/ai/walk_budget.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle {

// The walk ranges live with the planner, which shares them.
using combat::ai::walkBudget;
using combat::ai::walkRangeThisTurn;
using combat::ai::walkRangeWithBonus;

// The reach map becomes -1 on every tile and the aim candidates empty; then,
// for a selected fighter in play, awake and not frozen, in the player or
// counter phase: its reach (player phase, without Immobile), and unless it
// has acted the aim tiles of its weapon that Weapon.CanAim does not refuse.
void buildReachAndAim(state::BattleState& battle, world::state::World& world);

}  // namespace halvren::battle
