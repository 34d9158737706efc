/*
 * Advances a running attack by one tick; with another action kind the tick succeeds without
 * changes.
 */
#include "battle/turn_machine.h"

#include "battle/attack_playback.h"

namespace halvren::battle {

Status tickBattle(state::BattleState& battle, world::state::World& world) {
    if (battle.action.kind == state::BattleActionKind::attack) return playAttackTick(battle, world);
    return {};
}

}  // namespace halvren::battle
