#pragma once

// One fighter's turn as the AI plans it: the path it walks this turn, the
// step it strikes from, the weapon and the aim, from its profile, the
// battle's grid and fighters, and its trait methods' answers.

#include <cstdint>

#include "base/result.h"
#include "battle/state/battle_state.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::combat::ai {

// How the planner walks the fighter's paths: pruned (the plan's own), or
// every path, scoring a tile again on each path that reaches it (the
// reference the pruned search answers as).
enum class MoveSearch : std::uint8_t { pruned = 0, literal = 1 };

// What one plan did.
struct PlanCounters {
    std::uint64_t tile_scorings = 0;
    std::uint32_t score_target_calls = 0;
    std::uint32_t can_aim_calls = 0;
};

// The planner: the fighter's best plan, the empty plan (no path, score
// -2147483648) for a start tile outside the grid or a budget below 0 or not
// finite. Fails with OutOfMemory while sizing its buffers (the grid
// untouched) or with the error of Enemy.PreferTarget. Writes its lines to an
// open battle log. Allocates nothing once the buffers fit the grid.
Status planTurn(battle::state::AiPlan& plan, battle::state::BattleState& battle, world::state::World& world,
                std::uint16_t fighter, MoveSearch search = MoveSearch::pruned, PlanCounters* counters = nullptr);

using EnemyPlanner = Status (*)(battle::state::AiPlan& plan, battle::state::BattleState& battle, world::state::World& world,
                                std::uint16_t fighter);
// A planner in place of the AI's own, for tests and the driver; none: the AI's.
void setEnemyPlanner(EnemyPlanner planner);
EnemyPlanner enemyPlanner();

// The plan of the fighter in that slot, by the planner set or the AI's own;
// a fighter index past the list gives the empty plan.
Status planEnemyTurn(battle::state::AiPlan& plan, battle::state::BattleState& battle, world::state::World& world,
                     std::uint16_t fighter);

}  // namespace halvren::combat::ai
