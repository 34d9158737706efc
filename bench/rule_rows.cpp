// Rule rows and tunables: each figure is printed beside a reference measured
// in the same run, with the ratio (figure / reference).
//   tunable lookup, hit and miss, over 2,000 names; reference: a standard
//     hash map of the same names
//   amending 10,000 rows of one kind through the key index; reference: the
//     plain rule that tries every earlier row
//   findMaterialRow over 1,000 names; reference: a scan from the last row
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/config/tuning.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/extra_store.h"
#include "rules/rules.h"
#include "script/script_file.h"

namespace {

using namespace halvren;
using Clock = std::chrono::steady_clock;

// Runs f once and divides the time by ops, which must be the number of operations f does itself
// and must not be zero. Reading the clock is part of the time, so f should do many operations.
template <class F>
double nanosPerOp(F&& f, std::size_t ops) {
    auto start = Clock::now();
    f();
    auto end = Clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(ops);
}

// Both figures are nanoseconds per operation, so a ratio below 1 means the measured code is faster
// than its reference. A reference of zero gives a ratio of 0 instead of a division by zero.
void report(benchmark::State& state, double figure, double reference) {
    state.counters["ns_per_op"] = figure;
    state.counters["reference_ns"] = reference;
    state.counters["ratio"] = reference > 0 ? figure / reference : 0;
}

// Gives names such as attack_tunable_0_level. They share their start and end and differ only in
// the number between.
std::vector<std::string> tunableNames(const char* prefix, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(std::string(prefix) + std::to_string(i) + "_level");
    return names;
}

// Hot paths look fixed names up by a key whose hash is worked out once.
void lookup(benchmark::State& state, bool hits, bool precomputed = false) {
    // The tunables are shared by the whole program, so they are cleared here and again at the end;
    // names left by another case would change the size of the table.
    config::clearTunables();
    const auto names = tunableNames("attack_tunable_", 2000);
    // The keys are views into the strings of names, which must therefore stay unchanged for as
    // long as the map is used.
    std::unordered_map<std::string_view, std::int32_t> reference;
    for (std::size_t i = 0; i < names.size(); ++i) {
        (void)config::setTunable(names[i], config::TunableValue::ofInt(static_cast<std::int32_t>(i)));
        reference.emplace(names[i], static_cast<std::int32_t>(i));
    }
    // The missing names have another prefix, so none of them is in either table.
    const auto asked = hits ? names : tunableNames("missing_tunable_", 2000);
    // The keys are made before any timing, so the cost of hashing them is not in the figure for
    // lookups by key.
    std::vector<config::TunableKey> keys(asked.begin(), asked.end());
    double figure = 0, base = 0;
    for (auto _ : state) {
        std::int64_t sum = 0;
        figure += nanosPerOp([&] {
            if (precomputed) {
                // The fallback of 1 is the value the reference adds for a name it does not find,
                // so both sides do the same sum.
                for (const config::TunableKey& key : keys) sum += config::tunableInt(key, 1);
            } else {
                for (const std::string& name : asked) sum += config::tunableInt(name, 1);
            }
        }, asked.size());
        base += nanosPerOp([&] {
            for (const std::string& name : asked) {
                auto found = reference.find(name);
                sum += found == reference.end() ? 1 : found->second;
            }
        }, asked.size());
        // Both passes add to this sum, so the compiler can drop neither.
        benchmark::DoNotOptimize(sum);
    }
    // figure and base have gathered one average per iteration, so dividing by the iterations gives
    // the mean.
    const auto n = static_cast<double>(state.iterations());
    report(state, figure / n, base / n);
    config::clearTunables();
}
void tunableLookupHit(benchmark::State& state) { lookup(state, true); }
void tunableLookupMiss(benchmark::State& state) { lookup(state, false); }
void tunableLookupHitByKey(benchmark::State& state) { lookup(state, true, true); }
void tunableLookupMissByKey(benchmark::State& state) { lookup(state, false, true); }
BENCHMARK(tunableLookupHit);
BENCHMARK(tunableLookupHitByKey);
BENCHMARK(tunableLookupMissByKey);
BENCHMARK(tunableLookupMiss);

struct AmendRow {
    rules::NameOrId fighter;
    std::int32_t hp = 0;
    std::int32_t speed = 1;
};
const AmendRow kAmendDefaults{};
// Rows are filled through these byte offsets, so a change to AmendRow must be made here too. Only
// fighter is marked as key. The amending calls leave out hp, though it is marked required for a
// row.
const rules::FieldSpec kAmendFields[] = {
    {"fighter", rules::FieldReader::nameOrId, rules::FieldUse::defaulted, true, offsetof(AmendRow, fighter)},
    {"hp", rules::FieldReader::int32, rules::FieldUse::required, false, offsetof(AmendRow, hp)},
    {"speed", rules::FieldReader::int32, rules::FieldUse::defaulted, false, offsetof(AmendRow, speed)},
};
// The last number is the length of kAmendFields and must change with it.
const rules::RowKindSpec kAmendKind{"Amend", sizeof(AmendRow), alignof(AmendRow), &kAmendDefaults, kAmendFields, 3};

// 5,000 rows appended, then each amended once: 10,000 rows of one kind.
std::vector<const script::ExprNode*> amendCalls(script::Arena& arena, std::string& text) {
    for (int i = 0; i < 5000; ++i) text += "Amend(fighter = \"f" + std::to_string(i) + "\", hp = 1);\n";
    // The names differ from the first batch only in case, F0 against f0, so amending relies on
    // keys being matched without regard to case.
    for (int i = 0; i < 5000; ++i) text += "Amend(fighter = \"F" + std::to_string(i) + "\", speed = 2);\n";
    script::ParseDiagnostic diagnostic;
    auto file = script::parseScriptFile(arena, text, "amend.hvs", diagnostic);
    std::vector<const script::ExprNode*> calls;
    if (file)
        for (const script::ScriptModule* module : file->modules)
            for (const script::ExprNode* call : module->calls) calls.push_back(call);
    // A failed parse gives an empty list; the row count check in amendTenThousandRows then reports
    // it.
    return calls;
}

void amendTenThousandRows(benchmark::State& state) {
    // The nodes in calls live in this arena and were parsed from text, so both are kept here until
    // the benchmark ends.
    script::Arena parseArena;
    std::string text;
    const auto calls = amendCalls(parseArena, text);
    double figure = 0, base = 0;
    for (auto _ : state) {
        // Each iteration needs a new arena and empty lists; with rows left from the last one, the
        // first 5,000 calls would no longer append. The two ways get a list each for the same
        // reason.
        script::Arena arena;
        rules::BuilderList indexed, plain;
        rules::RowError code = rules::RowError::notAValue;
        figure += nanosPerOp([&] {
            for (const script::ExprNode* call : calls) (void)rules::dispatchRow(arena, kAmendKind, indexed, *call, code);
        }, calls.size());
        base += nanosPerOp([&] {
            for (const script::ExprNode* call : calls)
                (void)rules::dispatchRowNaive(arena, kAmendKind, plain, *call, code);
        }, calls.size());
        // 10,000 calls must leave 5,000 rows: more would mean that amendments were added as new
        // rows, fewer that rows were refused.
        if (indexed.count != 5000 || plain.count != 5000) state.SkipWithError("rows were lost");
    }
    const auto n = static_cast<double>(state.iterations());
    report(state, figure / n, base / n);
}
// One pass is enough, as the plain rule grows with the square of the rows: appending 5,000 alone
// can take 5,000 * 4,999 / 2 = 12,497,500 tries.
BENCHMARK(amendTenThousandRows)->Iterations(1)->Unit(benchmark::kMillisecond);

const rules::MaterialRow kMaterialDefaults{};
// Only the key is described, because the rows below are appended ready-made and not read from
// script calls.
const rules::FieldSpec kMaterialKey[] = {
    {"name", rules::FieldReader::exactString, rules::FieldUse::required, true, offsetof(rules::MaterialRow, name)}};
const rules::RowKindSpec kMaterialLayout{"Material", sizeof(rules::MaterialRow), alignof(rules::MaterialRow),
                                         &kMaterialDefaults, kMaterialKey, 1};

void findMaterialRowAmongThousand(benchmark::State& state) {
    rules::resetRules();
    rules::setProjectMode(true);
    const auto names = tunableNames("material_", 1000);
    rules::ExtraRulesBuilder& builder = rules::extraRulesBuilder();
    for (const std::string& name : names) {
        // The row keeps only a view of its name, so the text is copied into the arena that holds
        // the rows and lives as long as they do.
        std::string_view kept = rules::rulesArena().copyText(name);
        rules::MaterialRow row{kept};
        (void)rules::appendBuilderRow(rules::rulesArena(), kMaterialLayout, builder.list(rules::ExtraSlot::Material),
                                      &row);
    }
    (void)rules::installRules(rules::rulesBuilder().record());
    rules::installExtraRows(builder);
    // The view is taken after the install, so it shows the installed rows that findMaterialRow is
    // compared against.
    const rules::RowView<rules::MaterialRow> rows = rules::extraRows<rules::MaterialRow>();
    double figure = 0, base = 0;
    for (auto _ : state) {
        std::size_t found = 0;
        figure += nanosPerOp([&] {
            for (const std::string& name : names) found += rules::findMaterialRow(name) != nullptr;
        }, names.size());
        base += nanosPerOp([&] {
            for (const std::string& name : names) {
                // Going from the end lets the last of several equal names win. The test comes
                // before the decrement takes effect, so an unsigned i visits 999 down to 0 and an
                // empty list is skipped. The names are all different, so a search takes 500.5
                // comparisons on average.
                for (std::size_t i = rows.size(); i-- > 0;) {
                    if (rows[i].name == name) {
                        ++found;
                        break;
                    }
                }
            }
        }, names.size());
        benchmark::DoNotOptimize(found);
    }
    const auto n = static_cast<double>(state.iterations());
    report(state, figure / n, base / n);
    // The rules are shared by the program, so the thousand rows are removed before another
    // benchmark runs.
    rules::resetRules();
}
BENCHMARK(findMaterialRowAmongThousand);

}  // namespace
