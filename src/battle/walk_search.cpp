/*
 * Gives a default result for every request, whatever the grid, tiles or budget.
 */
#include "battle/walk_search.h"

namespace halvren::battle {

WalkSearchResult searchWalkPath(const state::BattleGrid& grid, PathTile from, PathTile to, float budget, bool pruned) {
    (void)grid, (void)from, (void)to, (void)budget, (void)pruned;
    return {};
}

}  // namespace halvren::battle
