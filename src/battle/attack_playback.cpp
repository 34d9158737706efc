/*
 * Takes the battle and world but changes neither, returning a default Status.
 */
#include "battle/attack_playback.h"

#include "world/state/world.h"

namespace halvren::battle {

Status playAttackTick(state::BattleState& battle, world::state::World& world) {
    (void)battle, (void)world;
    return {};
}

}  // namespace halvren::battle
