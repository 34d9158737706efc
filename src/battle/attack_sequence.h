#pragma once

// One attack of one fighter with one weapon at one aim tile.

#include <cstdint>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "world/state/world.h"

namespace halvren::battle {

// Carries the attack out from the moment the weapon goes off. With `roll`
// given, the attack makes no roll of its own.
Status performAttack(state::BattleState& battle, world::state::World& world, std::uint16_t attacker,
                     script::runtime::ScriptObject* weapon, const state::AimTile& aim, state::StrikeRoll* roll,
                     bool secondEffect);

}  // namespace halvren::battle
