// createObjectFromBlock per object over a project of 5,000 fighter blocks
// with archetypes, a look and an item each, beside the entity lookup alone
// that the making does for a block without a classic id (same run).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/text.h"
#include "classic/build_entity_table.h"
#include "core/blocks/block_apply.h"
#include "script/runtime/runtime.h"
#include "side_by_side.h"
#include "world/objects/block_objects.h"
#include "world/levels/script_stage.h"
#include "world/state/world.h"

namespace {

using namespace halvren;

// Number of fighters generated, not counting the base they derive from; the setup checks the
// collected blocks against it.
constexpr int kEntities = 5000;

// Builds the source text: a component, a look and a base fighter once, then one line per fighter
// that inherits from the base and overrides hp. For i = 95 the line gives f95 an hp of 95 % 90 = 5
// and an item named kit95.
std::string projectText() {
    std::string text = "component Guard for fighter { param int armor = 1; }\n"
                       "look plain { reference = \"stand\"; idles = [Idle(anim = \"idle\", weight = 2)]; }\n"
                       "fighter base { look = plain; hp = 5; walk_range = 3; attach Guard(armor = 2); }\n";
    for (int i = 0; i < kEntities; ++i)
        text += text::cat("fighter f", i, " : base { hp = ", i % 90, "; item kit", i, " { count = 1; } }\n");
    return text;
}

void makeObjects(benchmark::State& state) {
    setLogLevel(LogLevel::none);
    std::vector<rules::ProjectSourceFile> sources{{"bench.hvs", projectText()}};
    auto world = std::make_unique<world::state::World>();
    // The stage must succeed and also keep the one source file; if the file were dropped there
    // would be no fighters to make, so the run is skipped with an error.
    if (!world::runScriptStage(*world, &sources, world::LevelStartOptions{}, world->source_names) ||
        world::keptProjectFiles(*world) != 1)
        return state.SkipWithError("stage");
    // The entity table is built from copies of the registry's files without the first one.
    std::vector<script::ScriptFile> files(world->registry.files.begin() + 1, world->registry.files.end());
    classic::buildEntityTableFrom({files.data(), files.size()}, "en");
    std::vector<script::BlockMatch> blocks;
    std::vector<std::string> names;
    for (const script::ScriptModule& module : world->registry.modules)
        for (const script::DataBlock& block : module.blocks)
            if (block.kind == "fighter" && block.name != "base") {
                // These are pointers into the registry's modules, so the registry must not change
                // while the loop uses them. The names are pushed in step, so one index serves both
                // lists.
                blocks.push_back({&module, &block});
                names.push_back(std::string(block.name));
            }
    if (blocks.size() != kEntities) return state.SkipWithError("blocks");
    bench::SideBySide timing;
    std::size_t i = 0;
    for (auto _ : state) {
        // Wraps after the last block: iteration 5000 starts again at block 0. The lookup and the
        // making in one iteration use the same block.
        const std::size_t at = i++ % blocks.size();
        timing.reference([&] { benchmark::DoNotOptimize(core::entityClassicId(names[at])); });
        timing.measured([&] {
            auto made = world::createObjectFromBlock(*world, blocks[at].module, *blocks[at].block, {}, {}, nullptr);
            benchmark::DoNotOptimize(made);
        });
    }
    timing.report(state, 1, 1e-6, "us");
}
// 10000 iterations over 5000 blocks make an object from each block exactly twice.
BENCHMARK(makeObjects)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
