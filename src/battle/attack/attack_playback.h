#pragma once

// One tick of the attack action the battle is playing.

#include "base/result.h"
#include "battle/state/battle_state.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle {

// Plays one tick of the current attack action; at its end the action
// becomes aftermath. Errors are those of the strike, the ball placement and
// the attacker's after-delay order.
Status playAttackTick(state::BattleState& battle, world::state::World& world);

}  // namespace halvren::battle
