#pragma once

// A struck hero's counterattack, the automatic counter strike and the
// struck fighter's hit reaction.

#include <cstdint>

#include "base/result.h"
#include "battle/state/battle_state.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle {

// Turns the first hero with a pending counter and a weapon into the
// counter phase's fighter; true when a counterattack began.
bool resolveCounterAttacks(state::BattleState& battle, world::state::World& world);
// The selected fighter's strike at the aim candidate its weapon hurts most;
// the enemies' phase when it cannot strike.
Status attackBestTarget(state::BattleState& battle, world::state::World& world);
// The first struck fighter's hit animation and blood, away from the attacker.
void playHitReaction(state::BattleState& battle, world::state::World& world, std::uint16_t attacker);

}  // namespace halvren::battle
