// The level start's script stage over a chain of traits, each on the one
// before: n traits measured, 2n as the reference, so that the ratio (2n over
// n, printed as "doubled") is near 2 when checking is linear. A second row
// gives every trait a default member and adds 200 components on the top.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "core/hooks/source_name.h"
#include "side_by_side.h"
#include "support/script_project.h"
#include "world/levels/script_stage.h"
#include "world/state/world.h"

namespace {

using namespace halvren;

bool runStage(const std::vector<rules::ProjectSourceFile>& sources) {
    world::state::World world;
    core::SourceNameContext classic;
    return static_cast<bool>(world::runScriptStage(world, &sources, world::LevelStartOptions{}, classic)) &&
           world::keptProjectFiles(world) == sources.size();
}

void chainDoubled(benchmark::State& state, int traits, int components, bool members) {
    setLogLevel(LogLevel::none);
    const std::vector<rules::ProjectSourceFile> single{
        {"chain.hvs", testing::traitChainText(traits, components, members)}};
    const std::vector<rules::ProjectSourceFile> doubled{
        {"chain.hvs", testing::traitChainText(2 * traits, components, members)}};
    if (!runStage(single) || !runStage(doubled)) {
        state.SkipWithError("the chain was left out");
        return;
    }
    bench::SideBySide timing;
    for (auto _ : state) {
        timing.measured([&] { benchmark::DoNotOptimize(runStage(single)); });
        timing.reference([&] { benchmark::DoNotOptimize(runStage(doubled)); });
    }
    timing.report(state, 1, 1e-3, "ms");
    // ours_ms: n traits; ref_ms: 2n traits.
    const double ratio = state.counters["ratio"].value;
    state.counters["doubled"] = ratio > 0 ? 1.0 / ratio : 0.0;
    state.counters.erase("ratio");
    state.counters["n"] = traits;
}

void bareChain(benchmark::State& state) { chainDoubled(state, 4000, 0, false); }
BENCHMARK(bareChain)->Unit(benchmark::kMillisecond);

void chainWithComponents(benchmark::State& state) { chainDoubled(state, 1000, 200, true); }
BENCHMARK(chainWithComponents)->Unit(benchmark::kMillisecond);

}  // namespace
