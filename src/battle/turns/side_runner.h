#pragma once

// The turn of a side the engine plays: the enemies' turn, and the heroes'
// turn under automatic play. Each call does one step for one fighter.

#include <cstdint>
#include <string>

#include "base/result.h"
#include "battle/state/battle_state.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle {

// One step of the side's turn (0 the heroes, 1 the enemies): it returns as
// soon as it has started a walk, a strike or a pause; past the last fighter
// the side's turn ends.
Status runSideTurn(state::BattleState& battle, world::state::World& world, std::uint8_t side);

// The runner's order of the slots for this pass: by Fighter.TurnPriority,
// highest first, equal priorities in slot order; the slot order itself when
// every priority is 0 or there is one slot. Asked of every slot each call.
Result<std::uint16_t> runnerFighterAt(state::BattleState& battle, world::state::World& world, std::uint8_t side,
                                      std::uint64_t position);

// The shortest decimal text that reads back to the same value; "(float)" when none can be made.
std::string shortestText(double value);
std::string shortestText(float value);

}  // namespace halvren::battle
