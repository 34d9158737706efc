/*
 * Accepts an attack or a fighter's tile states without touching the battle, the world or the given
 * roll.
 */
#include "battle/attack_sequence.h"

namespace halvren::battle {

Status performAttack(state::BattleState& battle, world::state::World& world, std::uint16_t attacker,
                     script::runtime::ScriptObject* weapon, const state::AimTile& aim, state::StrikeRoll* roll,
                     bool secondEffect) {
    (void)battle, (void)world, (void)attacker, (void)weapon, (void)aim, (void)roll, (void)secondEffect;
    return {};
}

void applyTileStates(state::BattleState& battle, world::state::World& world, std::size_t fighter) {
    (void)battle, (void)world, (void)fighter;
}

// Gives the same default point whatever the tile, so the result cannot tell a caller that a tile
// lies off the grid.
world::state::EffectVec3 tilePoint(const world::state::World& world, std::int32_t x, std::int32_t y) {
    (void)world, (void)x, (void)y;
    return {};
}

}  // namespace halvren::battle
