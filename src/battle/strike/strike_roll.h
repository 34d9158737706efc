#pragma once

// One attack's roll: the tiles its zone hits from the aim tile, the
// CanBeStruck vetoes, the hit chance and its hooks, the miss roll and the
// damage spread with skill, luck, rage and the hero's damage bonus.

#include <cstdint>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "script/runtime/object.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle {

// Draws from the program-wide generator only on its own paths: the miss
// roll, the spread and its sign, and a hero's two luck draws. Allocates
// nothing of its own. An error of a hook or of the lucky text ends it.
Result<state::StrikeRoll> rollStrike(state::BattleState& battle, world::state::World& world, std::uint16_t attacker,
                                     script::runtime::ScriptObject& weapon, const state::AimTile& aim);

}  // namespace halvren::battle
