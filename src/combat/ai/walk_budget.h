#pragma once

// How far a fighter may still walk this turn, for the planner, the side
// runner and the player's reach alike.

#include <cstdint>

#include "battle/state/battle_state.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::combat::ai {

// The walk range of this turn: the stored Fighter.WalkRange answer when
// set, else the fighter's `walk_range`.
std::int64_t walkRangeThisTurn(const battle::state::FighterSlot& slot);
// The walk range of this turn plus, for a hero, the walk of its HealBonus row.
std::int64_t walkRangeWithBonus(world::state::World& world, const battle::state::FighterSlot& slot);
// What is left of it after this turn's walks.
float walkBudget(world::state::World& world, const battle::state::FighterSlot& slot);

}  // namespace halvren::combat::ai
