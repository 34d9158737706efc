// A row-cache hit beside an uncached pick of the same kind, over 200
// fighters' Resist, KillIcon and MonsterAttack rows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "classic/object_row_cache.h"
#include "rules/row_load.h"
#include "rules/rules.h"
#include "side_by_side.h"
#include "support/row_calls.h"

namespace {

using namespace halvren;

// Installs three kinds of rows for 200 fighters, picks each fighter's Resist rows once to warm the
// cache, then times repeated picks beside picks whose answers are not kept. The rows must be
// installed before the first pick, and the warm-up must use the same keys as the measured picks.
// The rules and the store-failure count live outside this function, so both are reset at the end.
void BM_ObjectRowCacheHit(benchmark::State& state) {
    constexpr int kFighters = 200;
    std::string rows;
    for (int i = 0; i < kFighters; ++i) {
        const std::string name = "fighter_" + std::to_string(i);
        rows += "Resist(fighter = \"" + name + "\", armor = 1);\n";
        rows += "KillIcon(fighter = \"" + name + "\", icon = \"skull\");\n";
        rows += "MonsterAttack(fighter = \"" + name + "\", anim = \"bite\", hit_delay = 3);\n";
    }
    rules::resetRules();
    rules::setProjectMode(true);
    for (const script::ExprNode* call : testing::parseRowCalls(rules::rulesArena(), rows)) {
        if (!rules::dispatchRowCall(*call, "bench.hvs")) return state.SkipWithError("row");
    }
    if (!rules::installBuiltRows()) return state.SkipWithError("install");

    std::vector<std::string> names;
    // Asked for with a capital F, while the rows spell the names in lower case.
    for (int i = 0; i < kFighters; ++i) names.push_back("Fighter_" + std::to_string(i));
    for (const std::string& name : names) (void)classic::pickResistRows({name, "", 0});

    bench::SideBySide timing;
    std::size_t next = 0;
    for (auto _ : state) {
        // 37 and 200 share no factor, so the walk visits all 200 names before repeating one: 37,
        // 74, 111, 148, 185, 22.
        next = (next + 37) % names.size();
        const classic::ObjectRowKey key{names[next], "", 0};
        timing.measured([&] { benchmark::DoNotOptimize(classic::pickResistRows(key)); });
        // The same question answered without keeping the answer.
        const classic::ObjectRowKey fresh{names[next], "boss", 0};
        // Set anew before each reference pick. If the answer were stored, a later pick with the
        // same "boss" key could be a hit, and the reference would no longer be uncached.
        classic::failNextObjectRowStores(1);
        timing.reference([&] { benchmark::DoNotOptimize(classic::pickResistRows(fresh)); });
    }
    classic::failNextObjectRowStores(0);
    timing.report(state, 1, 1e-9, "ns");
    rules::resetRules();
}
BENCHMARK(BM_ObjectRowCacheHit);

}  // namespace
