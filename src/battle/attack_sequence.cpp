#include "battle/attack_sequence.h"

namespace halvren::battle {

Status performAttack(state::BattleState& battle, world::state::World& world, std::uint16_t attacker,
                     script::runtime::ScriptObject* weapon, const state::AimTile& aim, state::StrikeRoll* roll,
                     bool secondEffect) {
    (void)battle, (void)world, (void)attacker, (void)weapon, (void)aim, (void)roll, (void)secondEffect;
    return {};
}

}  // namespace halvren::battle
