// Reading a save of 20 levels × 500 objects × 20 variables into a snapshot,
// beside a plain reference that only splits the same text into lines and
// words with std::istringstream.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "base/text.h"
#include "side_by_side.h"
#include "world/saves/save_reader.h"

namespace {

using namespace halvren;

// The text as the save writer lays it out, every kind of value among the variables.
std::string generatedSave() {
    std::string out = "HVSAVE 2\ncurrent level0\nhero hero0\nname bench\nimm 125 1022\n";
    for (int level = 0; level < 20; ++level) {
        out += text::cat("world level", level, "\n");
        for (int object = 0; object < 500; ++object) {
            out += text::cat("obj obj", level, "_", object, " classes/thing", object % 7, ".ftr actor 5 0 0 0\n");
            for (int var = 0; var < 20; ++var) {
                switch (var % 5) {
                case 0: out += text::cat("var v", var, " i:", object * 31 + var, "\n"); break;
                case 1: out += text::cat("var v", var, " f:", object, ".25\n"); break;
                case 2: out += text::cat("var v", var, " s:some text\\nwith a line feed\n"); break;
                case 3: out += text::cat("var v", var, " b:1\n"); break;
                default: out += text::cat("var v", var, " v:[1, 2.5, \"x\", @\"level", level, "::obj\", {1: nil}]\n"); break;
                }
            }
            out += "skill 1 2 3\nidle stand\n";
        }
        out += text::cat("walk 1 0 area", level, "\nend\n");
    }
    return out;
}

void BM_SaveRead(benchmark::State& state) {
    const std::string save = generatedSave();
    halvren::bench::SideBySide timing;
    std::size_t objects = 0;
    std::size_t words = 0;
    for (auto _ : state) {
        timing.measured([&] {
            auto read = world::readSaveText(save, "hero0");
            if (!read) state.SkipWithError("the generated save does not read");
            else objects += read->levels[0].objects.size();
        });
        timing.reference([&] {
            std::istringstream in(save);
            std::string line;
            while (std::getline(in, line)) {
                std::istringstream fields(line);
                std::string word;
                while (fields >> word) ++words;
            }
        });
    }
    benchmark::DoNotOptimize(objects);
    benchmark::DoNotOptimize(words);
    // MB/s of ours and of the reference: the bytes over each one's time.
    timing.report(state, 1.0, 1e-3, "ms");
    state.counters["ours_MBps"] = benchmark::Counter(static_cast<double>(save.size()) / 1e6 /
                                                         (state.counters["ours_ms"] / 1e3),
                                                     benchmark::Counter::kDefaults);
    state.counters["ref_MBps"] =
        benchmark::Counter(static_cast<double>(save.size()) / 1e6 / (state.counters["ref_ms"] / 1e3));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(save.size()));
}
BENCHMARK(BM_SaveRead)->Unit(benchmark::kMillisecond);

}  // namespace
