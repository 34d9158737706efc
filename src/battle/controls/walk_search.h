#pragma once

// The player's walk path on the battle grid: the path to a tile that leaves
// the most of the walk budget, over single free tiles.

#include <cstdint>
#include <vector>

#include "battle/controls/battle_walk.h"
#include "battle/state/battle_state.h"

namespace halvren::battle {

inline constexpr std::size_t kWalkPathRoom = 100;

struct WalkSearchResult {
    std::vector<PathTile> path;  // the start first; empty when the target is not reached
    float budgetLeft = -1.0f;
    std::uint64_t nodes = 0;     // tiles visited, for the benchmark
};

// A depth-first search trying the eight neighbours in reading order, a
// straight step costing 1 and a diagonal 1.51, at most 100 tiles deep; of
// the paths that leave the same budget the first found is kept. Budgets are
// floats taken down step by step, so two orders of the same steps can
// differ in the last bit: the search keeps whichever the order of trying
// finds first. `pruned` skips a tile already searched with no less budget
// at no greater depth; it answers the same path as the literal search.
WalkSearchResult searchWalkPath(const state::BattleGrid& grid, PathTile from, PathTile to, float budget,
                                bool pruned = true);

}  // namespace halvren::battle
