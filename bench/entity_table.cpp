// buildEntityTable over a project of 5,000 entities beside parsing the same
// text, and findNamedId beside a hash-map find of the lower-cased names.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "base/log.h"
#include "base/text.h"
#include "classic/build_entity_table.h"
#include "classic/entity_table.h"
#include "script/arena.h"
#include "script/script_file.h"
#include "side_by_side.h"

namespace {

using namespace halvren;

// Split by projectText into 2500 Things, 1250 Kids and 1250 Coins. Keep it a multiple of 4, or the
// integer divisions make fewer entities than buildTable checks for.
constexpr int kEntities = 5000;

// A mix of fixed ids, auto ids, parents and level members with texts.
std::string projectText() {
    std::string text = "game main { party = [Hero0, Hero1]; party_order = [Hero0, Hero1]; }\n";
    for (int i = 0; i < kEntities / 2; ++i) {
        const char* kind = i % 4 == 0 ? "fighter" : i % 4 == 1 ? "item" : i % 4 == 2 ? "weapon" : "hero";
        // Every third Thing has a fixed id: Thing9 is an item with classic_id 109, while Thing10
        // is a weapon without one.
        text += i % 3 == 0 ? text::cat(kind, " Thing", i, " { classic_id = ", 100 + i, "; name = \"Thing ", i, "\"; }\n")
                           : text::cat(kind, " Thing", i, " { name = \"Thing ", i, "\"; }\n");
    }
    text += "module pkg {\n";
    // The parent index is always a multiple of 4, so each Kid, a fighter, extends a fighter. It
    // wraps at 2500: Kid624 extends Thing2496 and Kid625 extends Thing0 again.
    for (int i = 0; i < kEntities / 4; ++i) text += text::cat("fighter Kid", i, " : Thing", (i * 4) % (kEntities / 2), " {}\n");
    text += "}\nlevel town {\n";
    for (int i = 0; i < kEntities / 4; ++i) text += text::cat("item Coin", i, " { examine = \"A coin\"; }\n");
    text += "}\n";
    return text;
}

// The reference must run first here, because its parse fills the file that the measured build
// reads. The arena is new in each iteration and declared before the file, so it outlives it.
void buildTable(benchmark::State& state) {
    setLogLevel(LogLevel::none);
    const std::string text = projectText();
    bench::SideBySide timing;
    for (auto _ : state) {
        script::Arena arena;
        script::ParseDiagnostic diagnostic;
        script::ScriptFile file;
        timing.reference([&] {
            auto parsed = script::parseScriptFile(arena, text, "bench.hvs", diagnostic);
            if (parsed) file = *parsed;
        });
        timing.measured([&] { classic::buildEntityTableFrom({&file, 1}, "en"); });
    }
    // A failed parse leaves the file empty, and this check then reports the run as an error
    // instead of giving times for an empty table.
    if (classic::currentEntityTable().entities.size() < kEntities) return state.SkipWithError("entities");
    timing.report(state, 1, 1e-3, "ms");
}
BENCHMARK(buildTable)->Unit(benchmark::kMillisecond);

// Shares its name with the function it times, so the call in the loop needs the classic::
// qualifier.
void findNamedId(benchmark::State& state) {
    setLogLevel(LogLevel::none);
    const std::string text = projectText();
    script::Arena arena;
    script::ParseDiagnostic diagnostic;
    auto file = script::parseScriptFile(arena, text, "bench.hvs", diagnostic);
    if (!file) return state.SkipWithError("parse");
    classic::buildEntityTableFrom({&*file, 1}, "en");
    std::vector<std::string> names;
    std::unordered_map<std::string, std::uint32_t> reference;
    for (const classic::Entity& e : classic::currentEntityTable().entities) {
        // try_emplace keeps the first id when two names differ only in case.
        reference.try_emplace(text::toLowerAscii(e.name), e.classicId);
        names.emplace_back(e.name);
    }
    // Upper-cases the queries, Thing12 to THING12, so they do not match the spelling in the
    // project text. The reference gets keys lowered ahead of time and pays for no case folding.
    for (std::string& name : names)
        for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    std::vector<std::string> lowered;
    for (const std::string& name : names) lowered.push_back(text::toLowerAscii(name));
    bench::SideBySide timing;
    std::size_t i = 0;
    for (auto _ : state) {
        // Walks through the names in turn and wraps at the end; both lookups of an iteration use
        // the same entity.
        const std::size_t at = i++ % names.size();
        timing.measured([&] { benchmark::DoNotOptimize(classic::findNamedId(names[at])); });
        timing.reference([&] { benchmark::DoNotOptimize(reference.find(lowered[at])); });
    }
    timing.report(state, 1, 1e-9, "ns");
}
BENCHMARK(findNamedId);

}  // namespace
