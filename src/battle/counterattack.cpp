/*
 * Gives the counter-attack, best-target and hit-reaction calls bodies that leave the battle and
 * the world unchanged: the first answers false, the second an empty Status.
 */
#include "battle/counterattack.h"

#include "world/state/world.h"

namespace halvren::battle {

bool resolveCounterAttacks(state::BattleState& battle, world::state::World& world) {
    (void)battle, (void)world;
    return false;
}

Status attackBestTarget(state::BattleState& battle, world::state::World& world) {
    (void)battle, (void)world;
    return {};
}

void playHitReaction(state::BattleState& battle, world::state::World& world, std::uint16_t attacker) {
    (void)battle, (void)world, (void)attacker;
}

}  // namespace halvren::battle
