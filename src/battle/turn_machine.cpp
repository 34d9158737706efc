#include "battle/turn_machine.h"

namespace halvren::battle {

Status tickBattle(state::BattleState& battle, world::state::World& world) {
    (void)battle, (void)world;
    return {};
}

}  // namespace halvren::battle
