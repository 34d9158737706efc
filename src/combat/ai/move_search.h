#pragma once

// The search inside the planner: every path the fighter can walk this turn,
// depth first, each reached tile scored for its best strike and its own
// terms, the plan replaced by a better one.

#include <cstdint>

#include "combat/ai/plan_state.h"

namespace halvren::combat::ai {

// Walks on from the tile at that depth with the budget left and the best
// strike along the path so far. With the state's marks set, a state is
// skipped when one entered earlier at its tile had no greater depth, at
// least its budget, the same has-weapon flag and at least its option's
// score: the plan, the tiles' strikes and the script calls counted come
// out as without them.
void searchMoves(PlanState& state, std::uint32_t depth, std::int32_t x, std::int32_t y, float budget,
                 StrikeOption option);
// Scores the tile: its best strike (once per plan) may improve the path's
// option; with the tile's terms the plan may be replaced.
void scoreTileOptions(PlanState& state, std::uint32_t depth, std::int32_t x, std::int32_t y, StrikeOption& option);
// The score after the fighter's Enemy.ScoreTarget chain; counted.
std::int32_t scoreTargetChain(PlanState& state, std::uint16_t occupant, script::runtime::ScriptObject& weapon,
                              std::int32_t score);

// Scores in 64 bits, saturated into the 32-bit range the empty plan's
// -2147483648 stays out of.
std::int32_t saturateScore(std::int64_t value);
std::int64_t mulScore(std::int64_t a, std::int64_t b);

}  // namespace halvren::combat::ai
