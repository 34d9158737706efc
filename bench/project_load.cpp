// A whole project load: a synthetic project of 1,000 data blocks, 200
// battles and 500 level::Load calls in location scripts goes through
// loadProject (data blocks, rows, install, parse and link, required rows,
// battle places). Reference, measured in the same run: parsing the same
// files once, which the load does twice. Beside it, the bytes the load
// holds per source byte (the rules arena with the texts the rules keep, and
// the project's linked definition) against the target of 10, for a file of
// data blocks and a code-heavy one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "base/log.h"
#include "rules/load/data_blocks.h"
#include "rules/project.h"
#include "rules/rules.h"
#include "script/arena.h"
#include "script/script_file.h"
#include "support/game_folder.h"
#include "support/script_project.h"
#include "support/temp_dir.h"

namespace {

using namespace halvren;
using Clock = std::chrono::steady_clock;

std::vector<rules::ProjectSourceFile> syntheticProject() {
    std::vector<rules::ProjectSourceFile> sources;
    sources.push_back({"required.hvs", testing::requiredProjectRows()});
    for (int file = 0; file < 10; ++file) {
        std::string text = "module m" + std::to_string(file) + " {\n";
        for (int i = 0; i < 100; ++i) {
            const std::string n = std::to_string(i);
            switch (i % 4) {
                case 0: text += "fighter f" + n + " { report_icon = \"icon" + n + "\"; extra_wait = true; }\n"; break;
                case 1: text += "weapon w" + n + " { class = \"c" + n + "\"; skill_icon = \"s\"; fx = Flame(range = 200); }\n"; break;
                case 2: text += "action a" + n + " { label = \"Act " + n + "\"; }\n"; break;
                default: text += "level l" + n + " { music = \"track" + n + "\"; }\n"; break;
            }
        }
        text += "}\n";
        sources.push_back({"blocks" + std::to_string(file) + ".hvs", std::move(text)});
    }
    std::string battles;
    for (int i = 0; i < 200; ++i) battles += "battle b" + std::to_string(i) + " { }\n";
    sources.push_back({"battles.hvs", std::move(battles)});
    for (int folder = 0; folder < 50; ++folder) {
        std::string text;
        for (int i = 0; i < 10; ++i) text += "level::Load(\"b" + std::to_string((folder * 10 + i) % 200) + "\")\n";
        sources.push_back({"locations/place" + std::to_string(folder) + "/main.hvs", std::move(text)});
    }
    return sources;
}

double parseOnceMs(const std::vector<rules::ProjectSourceFile>& sources) {
    const auto start = Clock::now();
    script::Arena arena;
    for (const rules::ProjectSourceFile& source : sources) {
        script::ParseDiagnostic diagnostic;
        auto file = script::parseScriptFile(arena, arena.copyText(source.text), source.path, diagnostic);
        benchmark::DoNotOptimize(file);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_ProjectLoad(benchmark::State& state) {
    setLogLevel(LogLevel::none);
    testing::TempDir dir;
    dir.write("game/dat/keep", "");
    const std::vector<rules::ProjectSourceFile> sources = syntheticProject();
    double loadMs = 0, parseMs = 0;
    std::size_t battles = 0;
    for (auto _ : state) {
        rules::ProjectDescription description;
        description.manifest.game = "game";
        auto copy = sources;
        const auto start = Clock::now();
        auto dat = rules::loadProject(dir.path(), std::move(description), std::move(copy));
        loadMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!dat) state.SkipWithError("load failed");
        battles = rules::battleLocations().size();
        parseMs += parseOnceMs(sources);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = loadMs / n;
    state.counters["parse_ms"] = parseMs / n;
    state.counters["ratio"] = parseMs > 0 ? loadMs / parseMs : 0;
    state.counters["battle_places"] = static_cast<double>(battles);
}
BENCHMARK(BM_ProjectLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same load of one big file of 100,000 data blocks, and of one big
// code-heavy file: each case's bytes held per source byte beside the target,
// and its ratio to it.
void BM_ProjectLoadBytesPerSourceByte(benchmark::State& state) {
    setLogLevel(LogLevel::none);
    testing::TempDir dir;
    dir.write("game/dat/keep", "");
    const std::vector<rules::ProjectSourceFile> blocks{{"required.hvs", testing::requiredProjectRows()},
                                                       {"big.hvs", testing::bigBlockScriptText(100000)}};
    const std::vector<rules::ProjectSourceFile> code{{"required.hvs", testing::requiredProjectRows()},
                                                     {"big.hvs", testing::bigScriptText(8u << 20)}};
    constexpr double kTarget = 10.0;
    double worst = 0;
    for (auto _ : state) {
        for (const auto& [name, sources] : {std::pair{"blocks", &blocks}, std::pair{"code", &code}}) {
            std::size_t bytes = 0;
            for (const rules::ProjectSourceFile& source : *sources) bytes += source.text.size();
            rules::ProjectDescription description;
            description.manifest.game = "game";
            if (!rules::loadProject(dir.path(), std::move(description), *sources)) state.SkipWithError("load failed");
            std::size_t kept = 0;
            for (const rules::ProjectSourceFile& source : rules::projectSources()) kept += source.text.size();
            const double rulesHeld = static_cast<double>(rules::rulesArena().bytesReserved() + kept) / static_cast<double>(bytes);
            const rules::LoadedProject* project = rules::loadedProject();
            const double projectHeld =
                project ? static_cast<double>(project->scriptArena->bytesReserved()) / static_cast<double>(bytes) : 0;
            const std::string prefix = name;
            state.counters[prefix + "_rules_bytes_per_byte"] = rulesHeld;
            state.counters[prefix + "_rules_ratio"] = rulesHeld / kTarget;
            state.counters[prefix + "_project_bytes_per_byte"] = projectHeld;
            state.counters[prefix + "_project_ratio"] = projectHeld / kTarget;
            worst = std::max({worst, rulesHeld, projectHeld});
        }
    }
    state.counters["target_bytes_per_byte"] = kTarget;
    state.counters["ratio"] = worst / kTarget;
}
BENCHMARK(BM_ProjectLoadBytesPerSourceByte)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
