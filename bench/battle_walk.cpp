// The player's walk search on a 45 x 45 open grid, from the centre to the
// tile budget / 3 diagonal steps north-west of it, for budgets 4 to 15: the
// pruned search beside the literal one in the same run, with the tiles each
// visits and the ratio printed. North-west is the first direction tried, so
// the literal search finds the target at once and cuts what cannot beat it;
// a target behind the first direction keeps it going for hours at budget 15.
#include <benchmark/benchmark.h>

#include "battle/controls/walk_search.h"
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
    const std::int32_t steps = static_cast<std::int32_t>(state.range(0) / 3);
    const battle::PathTile to{22 - steps, 22 - steps};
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
BENCHMARK(BM_BattleWalkSearch)->DenseRange(4, 15)->Unit(benchmark::kMillisecond);

}  // namespace
