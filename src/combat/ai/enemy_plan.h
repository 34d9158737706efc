#pragma once

// One fighter's turn as the AI plans it. The planner proper is not built:
// the plan comes from the planner a test or the driver hands in, and
// without one the fighter stays on its tile and does not strike.

#include <cstdint>

#include "base/result.h"
#include "battle/state/battle_state.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::combat::ai {

using EnemyPlanner = Status (*)(battle::state::AiPlan& plan, battle::state::BattleState& battle, world::state::World& world,
                                std::uint16_t fighter);
// None: the stay-put plan.
void setEnemyPlanner(EnemyPlanner planner);
EnemyPlanner enemyPlanner();

// The plan of the fighter in that slot; a fighter index past the list gives
// an empty plan.
Status planEnemyTurn(battle::state::AiPlan& plan, battle::state::BattleState& battle, world::state::World& world,
                     std::uint16_t fighter);

}  // namespace halvren::combat::ai
