#pragma once

// One attack of one fighter with one weapon at one aim tile.

#include <cstddef>
#include <cstdint>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "world/state/world.h"

namespace halvren::battle {

// Carries the attack out from the moment the weapon goes off. With `roll`
// given, the attack makes no roll of its own and varies that roll's damage.
Status performAttack(state::BattleState& battle, world::state::World& world, std::uint16_t attacker,
                     script::runtime::ScriptObject* weapon, const state::AimTile& aim, state::StrikeRoll* roll,
                     bool secondEffect);

// The burn and gas states of the tiles under the fighter's footprint, with
// no extra turn.
void applyTileStates(state::BattleState& battle, world::state::World& world, std::size_t fighter);

// The world point of a tile's centre on the battle grid, at the floor height.
world::state::EffectVec3 tilePoint(const world::state::World& world, std::int32_t x, std::int32_t y);

}  // namespace halvren::battle
