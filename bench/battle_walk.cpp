// The player's walk search on a 45 x 45 open grid, from the centre to a
// tile south-east of it (the last direction the search tries) at the edge
// of the budget, for budgets 4 to 15: the pruned search beside the literal
// one in the same run, with the tiles each visits and the ratio printed.
#include <benchmark/benchmark.h>

#include "battle/walk_search.h"
#include "side_by_side.h"

namespace {

using namespace halvren;

constexpr std::uint32_t kSide = 45;

battle::state::BattleGrid openGrid() {
    battle::state::BattleGrid grid;
    grid.width = kSide;
    grid.height = kSide;
    grid.flags.assign(kSide * kSide, 0);
    grid.cells.assign(kSide * kSide, battle::state::kFreeTile);
    return grid;
}

void BM_BattleWalkSearch(benchmark::State& state) {
    const battle::state::BattleGrid grid = openGrid();
    const float budget = static_cast<float>(state.range(0));
    const battle::PathTile from{22, 22};
    // Diagonal steps first, then straight ones, as far as the budget goes.
    const std::int32_t diagonals = static_cast<std::int32_t>(budget / 3.02f);
    const std::int32_t straight = static_cast<std::int32_t>(budget - 1.51f * static_cast<float>(diagonals));
    const battle::PathTile to{22 + diagonals + straight, 22 + diagonals};
    const battle::WalkSearchResult literal = battle::searchWalkPath(grid, from, to, budget, false);
    const battle::WalkSearchResult pruned = battle::searchWalkPath(grid, from, to, budget, true);
    if (literal.path.size() != pruned.path.size() || literal.budgetLeft != pruned.budgetLeft) {
        state.SkipWithError("the pruned search answered another path");
        return;
    }
    bench::SideBySide side;
    for (auto _ : state) {
        side.measured([&] { benchmark::DoNotOptimize(battle::searchWalkPath(grid, from, to, budget, true).nodes); });
        side.reference([&] { benchmark::DoNotOptimize(battle::searchWalkPath(grid, from, to, budget, false).nodes); });
    }
    side.report(state, 1, 1e-6, "us");
    state.counters["nodes_pruned"] = static_cast<double>(pruned.nodes);
    state.counters["nodes_literal"] = static_cast<double>(literal.nodes);
    state.counters["path_tiles"] = static_cast<double>(pruned.path.size());
}
BENCHMARK(BM_BattleWalkSearch)->DenseRange(4, 15)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
