#pragma once

// The selected fighter's reach over the battle grid and its aim candidates,
// rebuilt after every change the player's hand makes.

#include <cstdint>

#include "battle/state/battle_state.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle {

// The walk range of this turn: the stored Fighter.WalkRange answer when
// set, else the fighter's `walk_range`.
std::int64_t walkRangeThisTurn(const state::FighterSlot& slot);

// The walk range of this turn plus, for a hero, the walk of its HealBonus row.
std::int64_t walkRangeWithBonus(world::state::World& world, const state::FighterSlot& slot);
// What is left of it after this turn's walks.
float walkBudget(world::state::World& world, const state::FighterSlot& slot);

// The reach map becomes -1 on every tile and the aim candidates empty; then,
// for a selected fighter in play, awake and not frozen, in the player or
// counter phase: its reach (player phase, without Immobile), and unless it
// has acted the aim tiles of its weapon that Weapon.CanAim does not refuse.
void buildReachAndAim(state::BattleState& battle, world::state::World& world);

}  // namespace halvren::battle
