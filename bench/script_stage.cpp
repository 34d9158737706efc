// The level start's script stage (parse, join, register, the checking
// passes, the block hook and the party's hero blocks) over a generated
// project of about 1 MB: 500 components, 2,000 data blocks and 500 imports
// in ten modules. Reference, measured in the same run: the same stage over
// the half-size project (the ratio full/half should be near 2). A second
// reference: the parser alone over the full project's text.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/log.h"
#include "core/hooks/source_name.h"
#include "rules/rows/game_rows.h"
#include "rules/rules.h"
#include "script/arena.h"
#include "script/script_file.h"
#include "side_by_side.h"
#include "world/levels/script_stage.h"
#include "world/state/world.h"

namespace {

using namespace halvren;

// Units per generated file, and so per module. The unit counts asked of generatedProject have to
// be multiples of it: 500 gives ten files and 250 gives five, while a remainder would be dropped
// by the integer division there.
constexpr int kUnitsPerFile = 50;

// Both the module declaration and the imports that point into it take their spelling from here.
// The hero names in BM_ScriptStage's campaign row are written by hand and have to follow the same
// pattern.
std::string moduleName(int file) { return "units::part" + std::to_string(file); }

// One unit: a component with its helper function, a fighter, a fighter that
// imports a fighter of the next module, an item and a hero.
void appendUnit(std::string& text, int file, int files, int unit) {
    const std::string n = std::to_string(unit);
    const std::string k = std::to_string(file);
    // Wraps around, so the last module imports from the first and every import finds its target.
    // The modules form a ring, but the blocks don't: a g fighter imports an f fighter, and f
    // fighters import nothing.
    const int next = (file + 1) % files;
    // 7 shares no factor with 50, so the fifty units of a file reach fifty different units of the
    // next one. With ten files, unit 3 of file 0 gets 1 * 50 + 21 = 71, hence units::part1::f71;
    // unit 499 wraps to 0 * 50 + 43 = 43.
    const std::string other = std::to_string(next * kUnitsPerFile + (unit * 7) % kUnitsPerFile);
    const std::string otherModule = moduleName(next);
    text += "    // Unit " + n + ": a guard whose answer grows with its hits.\n";
    text += "    component Guard" + n + " for fighter : Sturdy" + k + " {\n";
    text += "        param int armor = 2 \"Armour\";\n";
    text += "        param float scale = 1.5 \"Scale\";\n";
    text += "        var int hits = 0;\n";
    text += "        var string last = \"none\";\n";
    // The trait declares Toughness without a body, so each guard supplies one; Bonus has a body in
    // the trait and is left out here.
    text += "        fn Toughness() { return armor + " + std::to_string(unit % 7) + "; }\n";
    text += "        fn OnHit(attacker, weapon, amount) {\n";
    text += "            hits += 1;\n";
    text += "            var total = amount - armor;\n";
    // Scale is declared after the component that calls it, so the generated text also exercises a
    // reference to a later declaration.
    text += "            for j in 0 .. 3 { total = total + Scale" + n + "(j, hits); }\n";
    text += "            if (total < 0 and hits > 2) { last = \"blocked\"; return 0; }\n";
    text += "            while (total > 1000) { total = total / 2; }\n";
    text += "            var parts = [total, hits, armor * 2, \"unit" + n + "\"];\n";
    text += "            if (parts[1] > 3 or attacker == nil) { last = \"hit\"; }\n";
    text += "            return total;\n";
    text += "        }\n";
    text += "    }\n";
    text += "    fn Scale" + n + "(x, y) {\n";
    text += "        var sum = x * 2 + " + n + ";\n";
    text += "        if (y > 4) { sum = sum - y; } else { sum = sum + y * 3; }\n";
    text += "        var steps = 0;\n";
    text += "        while (sum > 100 and steps < 8) { sum = sum / 2 - 1; steps += 1; }\n";
    text += "        var table = {\"x\": x, \"y\": y, \"sum\": sum, \"steps\": steps};\n";
    text += "        return sum + table[\"x\"];\n";
    text += "    }\n";
    text += "    fn Describe" + n + "(who, amount) {\n";
    text += "        var words = [\"guard\", \"" + n + "\", who];\n";
    text += "        var total = 0;\n";
    text += "        for i in 0 .. amount {\n";
    text += "            if (i % 2 == 0) { total += i * " + std::to_string(unit % 11 + 1) + "; } else { total -= 1; }\n";
    text += "        }\n";
    text += "        var label = \"unit \" + words[1] + \": \";\n";
    text += "        return {\"label\": label, \"total\": total + Scale" + n + "(amount, 2), \"ok\": total > 0};\n";
    text += "    }\n";
    text += "    fighter f" + n + " {\n";
    text += "        hp = " + std::to_string(30 + unit % 20) + "; max_hp = 60; level = 2; experience = " + n + ";\n";
    text += "        var int rank = " + std::to_string(unit % 5) + ";\n";
    text += "        attach Guard" + n + "(armor = 3, scale = 2.0);\n";
    text += "    }\n";
    text += "    fighter g" + n + " {\n";
    text += "        import " + otherModule + "::f" + other + ";\n";
    text += "        hp = 45; max_hp = 50; level = 3; experience = " + std::to_string(unit * 3) + ";\n";
    text += "        var int fury = " + std::to_string(unit % 4) + ";\n";
    // A second reference across modules, by component this time: the g fighter attaches the guard
    // with the same number as the fighter it imports.
    text += "        attach " + otherModule + "::Guard" + other + "(armor = 1);\n";
    text += "    }\n";
    text += "    item it" + n + " { count = " + std::to_string(1 + unit % 9) + "; hp = 5; }\n";
    text += "    hero h" + n + " {\n";
    text += "        hp = 80; max_hp = 80; level = 1;\n";
    text += "        var int morale = 10;\n";
    text += "        attach Guard" + n + "(armor = 4);\n";
    text += "    }\n";
}

// `units` units in files of kUnitsPerFile, one module per file.
std::vector<rules::ProjectSourceFile> generatedProject(int units) {
    // Also the modulus for the import ring, so the half-size project closes its ring over its own
    // five modules and names none that it lacks.
    const int files = units / kUnitsPerFile;
    std::vector<rules::ProjectSourceFile> sources;
    for (int file = 0; file < files; ++file) {
        const std::string k = std::to_string(file);
        std::string text = "// Generated: fifty guards, their fighters, items and heroes.\nuse foundation;\n\n";
        text += "module " + moduleName(file) + " {\n";
        text += "    trait Sturdy" + k + " {\n        fn Toughness();\n        fn Bonus() { return " + k + "; }\n    }\n";
        // Unit numbers run on across files instead of restarting: file 3 holds units 150 to 199.
        // Every generated name is therefore unique in the whole project, and a unit's module
        // follows from its number.
        for (int unit = file * kUnitsPerFile; unit < (file + 1) * kUnitsPerFile; ++unit)
            appendUnit(text, file, files, unit);
        text += "}\n";
        sources.push_back({"units/part" + k + ".hvs", std::move(text)});
    }
    return sources;
}

std::size_t textBytes(const std::vector<rules::ProjectSourceFile>& sources) {
    std::size_t bytes = 0;
    for (const rules::ProjectSourceFile& source : sources) bytes += source.text.size();
    return bytes;
}

// What a run leaves behind once its world is gone. The fault is built into a string of its own, so
// it can still be reported after runStage returns.
struct StageOutcome {
    bool ok = false;
    std::size_t kept = 0;
    std::size_t heroes = 0;
    std::string fault;
};

// Each call starts from a fresh world, so no run profits from an earlier one. Building and
// destroying that world falls inside the timed call, for the full and the half project alike. The
// rules aren't passed in; the caller installs them beforehand.
StageOutcome runStage(const std::vector<rules::ProjectSourceFile>& sources) {
    world::state::World world;
    core::SourceNameContext classic;
    StageOutcome outcome;
    outcome.ok = static_cast<bool>(world::runScriptStage(world, &sources, world::LevelStartOptions{}, classic));
    outcome.kept = world::keptProjectFiles(world);
    outcome.heroes = world.partyHeroBlocks.size();
    outcome.fault = std::string(world.lastScriptFault.file) + ":" + std::to_string(world.lastScriptFault.line) + ": " +
                    world.lastScriptFault.message;
    return outcome;
}

// One arena serves all files and is released when the function returns. Each text is copied into
// it before parsing, so parse_ms includes that copy and the arena's release.
void parseAll(const std::vector<rules::ProjectSourceFile>& sources) {
    script::Arena arena;
    for (const rules::ProjectSourceFile& source : sources) {
        script::ParseDiagnostic diagnostic;
        auto file = script::parseScriptFile(arena, arena.copyText(source.text), source.path, diagnostic);
        benchmark::DoNotOptimize(file);
    }
}

void BM_ScriptStage(benchmark::State& state) {
    setLogLevel(LogLevel::none);
    const std::vector<rules::ProjectSourceFile> full = generatedProject(500);
    const std::vector<rules::ProjectSourceFile> half = generatedProject(250);

    // A party of six names, two of them without a hero block.
    rules::CampaignRow campaign;
    // The four qualified names match the numbering of fifty units per module: h60 lies in part1,
    // h180 in part3. All four modules exist in the half-size project too, so both projects should
    // yield four heroes. The bare h1 carries no module and is expected to find nothing, like
    // nobody.
    campaign.panelFirst = "units::part0::h0 units::part1::h60, units::part2::h120 units::part3::h180 nobody h1";
    rules::Rules record = rules::builtinRules();
    // The slot holds a pointer to the local campaign row and a count of one. That row must outlive
    // the installed rules, which is why the exits after a successful install call resetRules
    // first.
    record.slots[static_cast<std::size_t>(rules::RuleSlot::Campaign)] = {&campaign, 1};
    if (!rules::installRules(record)) {
        state.SkipWithError("rules");
        return;
    }

    // An untimed run of each project comes first: a stage that dropped files would look fast. It
    // must keep ten files for the full project and five for the half, with four hero blocks each.
    for (const auto* project : {&full, &half}) {
        const StageOutcome outcome = runStage(*project);
        if (!outcome.ok || outcome.kept != project->size() || outcome.heroes != 4) {
            state.SkipWithError(("a file was left out: " + outcome.fault).c_str());
            rules::resetRules();
            return;
        }
    }

    bench::SideBySide timing;
    // SideBySide holds two durations only, so the parser's time is summed by hand in the same
    // iterations.
    std::chrono::steady_clock::duration parseTime{};
    for (auto _ : state) {
        timing.measured([&] { benchmark::DoNotOptimize(runStage(full)); });
        timing.reference([&] { benchmark::DoNotOptimize(runStage(half)); });
        const auto start = std::chrono::steady_clock::now();
        parseAll(full);
        parseTime += std::chrono::steady_clock::now() - start;
    }
    rules::resetRules();

    timing.report(state, 1, 1e-3, "ms");
    // Reads back the counter that report has just stored, so the name must match the "ms" suffix
    // passed above. It is in milliseconds, hence the 1e-3 below: 1 MB in 20 ms gives 50 MB/s.
    const double fullMs = state.counters["ours_ms"].value;
    const double parseMs =
        std::chrono::duration<double, std::milli>(parseTime).count() / static_cast<double>(state.iterations());
    const double megabytes = static_cast<double>(textBytes(full)) / 1e6;
    state.counters["full_MB"] = megabytes;
    if (fullMs > 0) state.counters["MBps"] = megabytes / (fullMs * 1e-3);
    state.counters["parse_ms"] = parseMs;
    // A value of 3 would mean that parsing alone takes a third of the stage's time.
    if (parseMs > 0) state.counters["stage_vs_parse"] = fullMs / parseMs;
}
// The library's own time column covers the full stage, the half stage and the parse together; the
// separate figures are in the counters.
BENCHMARK(BM_ScriptStage)->Unit(benchmark::kMillisecond);

}  // namespace
