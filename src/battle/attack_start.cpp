/*
 * Answers an attack request with a default Status, leaving the battle and world as they were and
 * `weapon` unread.
 */
#include "battle/attack_start.h"

#include "world/state/world.h"

namespace halvren::battle {

Status startAttack(state::BattleState& battle, world::state::World& world, std::uint16_t attacker,
                   script::runtime::ScriptObject* weapon, const state::AimTile& aim) {
    (void)battle, (void)world, (void)attacker, (void)weapon, (void)aim;
    return {};
}

}  // namespace halvren::battle
