// Numbering the WeaponClass and Pattern rows written without a classic id,
// at n and 2n rows of each kind: the ratio of the two times stays about 2
// while the numbering is linear. A quarter of the rows carry a number, and
// every Pattern row shares its name with a WeaponClass row of another case.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "rules/load/classic_ids.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/pattern_row.h"
#include "rules/rows/weapon_rows.h"

namespace {

using namespace halvren;
using Clock = std::chrono::steady_clock;

struct Table {
    std::vector<std::string> names;
    std::vector<rules::WeaponClassRow> classes;
    std::vector<rules::PatternRow> patterns;
};

Table makeTable(std::uint32_t n) {
    Table t;
    t.names.reserve(2 * std::size_t{n});
    for (std::uint32_t i = 0; i < n; ++i) t.names.push_back("class" + std::to_string(i));
    for (std::uint32_t i = 0; i < n; ++i) t.names.push_back("CLASS" + std::to_string((i * 7919u) % n));
    t.classes.resize(n);
    t.patterns.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        t.classes[i].name = t.names[i];
        t.classes[i].classicId = i % 4 == 0 ? static_cast<std::int32_t>(i + 1) : 0;
        t.patterns[i].name = t.names[n + i];
    }
    return t;
}

template <class Row>
void point(rules::BuilderList& list, std::vector<Row>& rows) {
    list.data = reinterpret_cast<unsigned char*>(rows.data());
    list.count = static_cast<std::uint32_t>(rows.size());
    list.capacity = list.count;
    list.rowSize = sizeof(Row);
}

double numberOnceMs(const Table& fresh) {
    Table t = fresh;
    for (std::size_t i = 0; i < t.classes.size(); ++i) t.classes[i].name = t.names[i];
    for (std::size_t i = 0; i < t.patterns.size(); ++i) t.patterns[i].name = t.names[t.classes.size() + i];
    rules::RulesBuilder builder;
    point(builder.list(rules::RuleSlot::WeaponClass), t.classes);
    point(builder.list(rules::RuleSlot::Pattern), t.patterns);
    const auto start = Clock::now();
    rules::assignClassicIds(builder);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    benchmark::DoNotOptimize(t.patterns.back().classicId);
    // The lists point into the vectors; the builder must not free them.
    for (auto& list : builder.lists) list = rules::BuilderList{};
    return ms;
}

void ClassicIdsDoubled(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const Table small = makeTable(n);
    const Table large = makeTable(2 * n);
    double smallMs = 0, largeMs = 0;
    for (auto _ : state) {
        smallMs += numberOnceMs(small);
        largeMs += numberOnceMs(large);
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["n_ms"] = smallMs / runs;
    state.counters["2n_ms"] = largeMs / runs;
    state.counters["ratio"] = smallMs > 0 ? largeMs / smallMs : 0.0;
}
BENCHMARK(ClassicIdsDoubled)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
