#pragma once

// Fighters of the World taken into its battle: their slots, sides and
// tiles, their rule weapons and components, and Fighter.OnSpawn.

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "world/state/world.h"

namespace halvren::world {

// Adds a slot for every fighter the battle does not hold yet (at most 32
// in all); true when it added one. Fighters whose tile lies off the grid are
// left for a later call. Handlers it calls may enlist or spawn fighters.
Result<bool> enlistFighters(battle::state::BattleState& battle, state::World& world);

// The generated class text of a rule weapon the fighter is given.
std::string ruleWeaponClassText(std::string_view weapon, std::string_view fighter);

}  // namespace halvren::world
