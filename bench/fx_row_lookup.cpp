// Effect row lookups over 43 rows named among 2k entities, beside a scan of
// 43 plain number pairs.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "classic/entity_table.h"
#include "classic/fx_row_lookup.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/row_kind.h"
#include "rules/rules.h"
#include "side_by_side.h"

namespace {

using namespace halvren;

// Times one weapon effect lookup through the installed rules beside a linear walk over the same 43
// keys. The entity table goes in first, then the rows are appended to the rule builders and
// installed, and then the loop asks both sides for the same weapon in turn. A failing setup step
// ends the run with an error instead of a figure.
void BM_WeaponFxLookup(benchmark::State& state) {
    std::vector<std::string> names;
    std::vector<classic::EntityInstall> entities;
    for (int i = 0; i < 2000; ++i) names.push_back("entity" + std::to_string(i));
    for (int i = 0; i < 2000; ++i) entities.push_back({names[i], static_cast<std::uint32_t>(1000 + i), 2});
    if (!classic::installEntityTable(entities).ok()) return state.SkipWithError("entity table");
    rules::resetRules();
    rules::setProjectMode(true);
    std::vector<std::pair<std::int32_t, std::int32_t>> plain;
    for (int i = 0; i < 43; ++i) {
        rules::WeaponFxRow row;
        // Odd rows refer to their entity by name and even rows by number, so both forms get looked
        // up. Row 3 names entity120, whose number is 1120; row 2 holds 1080 directly.
        if (i % 2) row.id.name = names[static_cast<std::size_t>(i * 40)];
        else row.id.id = 1000 + i * 40;
        plain.push_back({1000 + i * 40, 0});
        if (!rules::appendBuilderRow(rules::rulesArena(), rules::rowKindSpec<rules::WeaponFxRow>(),
                                     rules::extraRulesBuilder().list(rules::ExtraSlot::WeaponFx), &row))
            return state.SkipWithError("row");
    }
    if (!rules::installRules(rules::rulesBuilder().record())) return state.SkipWithError("install");
    rules::installExtraRows(rules::extraRulesBuilder());

    bench::SideBySide timing;
    std::int32_t weapon = 1000;
    for (auto _ : state) {
        // The first probe is 1040, and 2720 wraps back to 1000. Rows end at 1000 + 42 * 40 = 2680,
        // so 2720 has none: one probe in 44 is a miss that walks all 43 pairs.
        weapon = weapon >= 2720 ? 1000 : weapon + 40;
        timing.measured([&] { benchmark::DoNotOptimize(classic::findWeaponFxRow(weapon, 5)); });
        timing.reference([&] {
            const std::pair<std::int32_t, std::int32_t>* found = nullptr;
            for (const auto& p : plain) {
                // A second number of 0 matches whatever is asked for, and every pair here holds 0,
                // so the weapon number decides the match.
                if (p.first == weapon && (p.second == 0 || p.second == 5)) {
                    found = &p;
                    break;
                }
            }
            benchmark::DoNotOptimize(found);
        });
    }
    timing.report(state, 1, 1e-9, "ns");
    rules::resetRules();
}
BENCHMARK(BM_WeaponFxLookup);

}  // namespace
