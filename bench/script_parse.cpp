// Lexing and parsing speed of a large generated .hvs text, in bytes per second,
// and the generated project beside `luac5.4 -p` on its Lua twin, both read
// from a file.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "base/fs.h"
#include "support/script_project.h"
#include "support/temp_dir.h"

#include "script/lexer.h"
#include "script/parser.h"
#include "script/script_file.h"
#include "side_by_side.h"

namespace {

// Generates script text of a chosen size and measures how fast it is lexed and parsed, and how
// much memory the tree takes. The parse benchmarks time a bare lexer pass over the same text as
// their reference, so parsing cost can be read relative to lexing. The last benchmark instead
// writes a project and its Lua counterpart to disk and compares processor time with an external
// luac process. Parse trees live in an Arena made anew for each parse, so no run reuses the memory
// of an earlier one.
std::string generatedSource(int functions) {
    std::string text = "// generated\n";
    for (int i = 0; i < functions; ++i) {
        std::string n = std::to_string(i);
        text += "fn f" + n + "(a, b: int = 3, c: list<int>) {\n";
        text += "    var int total = 0;\n";
        text += "    for i in 0 .. b { total += i * 2 + a.count(\"x\", y: 1.5); }\n";
        text += "    if (total > 10 and not c.is_empty() || a is Fighter) { return [1, 2, {\"k\": @level::crate}]; }\n";
        text += "    while (total >= 0) { total -= 1; if (total % 7 == 0) break; }\n";
        text += "    /* block comment */ print(~t\"text" + n + "\", classic::add(total, 1));\n";
        text += "    return total;\n}\n";
    }
    return text;
}

// Pulls tokens one at a time until the end token or a failed token, neither of which is counted.
// The count is returned so that callers can hand it to DoNotOptimize and the work is kept.
std::size_t lexAll(const std::string& text) {
    halvren::script::LexerState lexer{text, 0, 1, 0};
    std::size_t count = 0;
    for (;;) {
        auto token = halvren::script::nextToken(lexer);
        if (!token || token->kind == halvren::script::TokenKind::end) break;
        ++count;
    }
    return count;
}

// Parse and lexer rates of one text, measured in the same iterations.
void reportRates(benchmark::State& state, const halvren::bench::SideBySide& timing, std::size_t bytes) {
    // Must run first: it fills ours_ms and ref_ms, which are read back below. Here "ours" is the
    // parse and "ref" the lexer pass.
    timing.report(state, 1, 1e-3, "ms");
    const double parseMs = state.counters["ours_ms"].value;
    const double lexMs = state.counters["ref_ms"].value;
    // Guards the divisions below; without two positive times only the plain timing is reported.
    if (parseMs <= 0 || lexMs <= 0) return;
    state.counters["parse_MBps"] = static_cast<double>(bytes) / 1e6 / (parseMs * 1e-3);
    state.counters["lex_MBps"] = static_cast<double>(bytes) / 1e6 / (lexMs * 1e-3);
    // Both times cover the same bytes, so the ratio of rates is the inverse ratio of times: lexing
    // in 10 ms and parsing in 40 ms gives 0.25.
    state.counters["rate_vs_lexer"] = lexMs / parseMs;
}

void lexOnly(benchmark::State& state) {
    const std::string text = generatedSource(5000);
    for (auto _ : state) benchmark::DoNotOptimize(lexAll(text));
    // Total bytes over all iterations, from which the library derives bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(lexOnly)->Unit(benchmark::kMillisecond);

void parseFunctions(benchmark::State& state) {
    using namespace halvren::script;
    const std::string text = generatedSource(5000);
    halvren::bench::SideBySide timing;
    for (auto _ : state) {
        timing.reference([&] { benchmark::DoNotOptimize(lexAll(text)); });
        timing.measured([&] {
        // The arena is local to the timed lambda, so obtaining and releasing the tree's memory is
        // part of the parse time. It is declared before the parser state that refers to it, and so
        // outlives it.
        Arena arena;
        ParserState s(arena);
        ParseDiagnostic diagnostic;
        if (!beginParse(s, text, "bench.hvs", &diagnostic)) state.SkipWithError("lex");
        std::size_t count = 0;
        // The text is nothing but functions after its first comment, so the loop ends at the first
        // token that is not "fn".
        while (atName(s, "fn")) {
            auto fn = parseFunction(s, nullptr);
            if (!fn) {
                state.SkipWithError(diagnostic.message.c_str());
                break;
            }
            ++count;
        }
        benchmark::DoNotOptimize(count);
        });
    }
    reportRates(state, timing, text.size());
}
BENCHMARK(parseFunctions)->Unit(benchmark::kMillisecond);

// A whole file of modules, components and data blocks with code.
std::string generatedProject(int units) {
    std::string text = "use foundation;\n";
    for (int i = 0; i < units; ++i) {
        std::string n = std::to_string(i);
        // The brace opened here is not closed in this function; the appended unit has to supply
        // the closing one.
        text += "module unit" + n + " {\n";
        halvren::testing::appendGuardedFighterUnit(text, n, "base::soldier");
    }
    return text;
}

// Unlike parseFunctions, this goes through parseScriptFile, the whole-file entry, on text with
// modules and declarations.
void parseProject(benchmark::State& state) {
    using namespace halvren::script;
    const std::string text = generatedProject(4000);
    halvren::bench::SideBySide timing;
    for (auto _ : state) {
        timing.reference([&] { benchmark::DoNotOptimize(lexAll(text)); });
        timing.measured([&] {
            Arena arena;
            ParseDiagnostic diagnostic;
            auto file = parseScriptFile(arena, text, "bench.hvs", diagnostic);
            if (!file) state.SkipWithError(diagnostic.message.c_str());
            benchmark::DoNotOptimize(file);
        });
    }
    reportRates(state, timing, text.size());
}
BENCHMARK(parseProject)->Unit(benchmark::kMillisecond);

// Bytes the parse tree holds per source byte, for code-heavy and for
// declaration-heavy text (the worse of the two): the arena's blocks from the
// system, beside the target of 10 bytes per byte that lets a script at the
// size cap load in a few hundred megabytes; a ratio above 1 misses it.
void treeBytesPerSourceByte(benchmark::State& state) {
    using namespace halvren::script;
    // Built before the loop; each text then gets its own arena, so bytesReserved covers one tree
    // alone.
    const std::string texts[] = {generatedSource(5000), generatedProject(4000)};
    double worst = 0;
    for (auto _ : state) {
        for (const std::string& text : texts) {
            Arena arena;
            ParseDiagnostic diagnostic;
            auto file = parseScriptFile(arena, text, "bench.hvs", diagnostic);
            if (!file) state.SkipWithError(diagnostic.message.c_str());
            // Keeps the larger ratio of the two texts: 6.0 and 8.5 bytes per byte leave 8.5,
            // reported as a ratio of 0.85 against the target.
            worst = std::max(worst, static_cast<double>(arena.bytesReserved()) / static_cast<double>(text.size()));
        }
    }
    constexpr double kTarget = 10.0;
    state.counters["ours_bytes_per_byte"] = worst;
    state.counters["target_bytes_per_byte"] = kTarget;
    state.counters["ratio"] = worst / kTarget;
}
BENCHMARK(treeBytesPerSourceByte)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same project written in Lua: tables for the blocks, functions for the
// handlers and scenes.
std::string generatedProjectLua(int units) {
    std::string text = "local foundation = {}\n";
    for (int i = 0; i < units; ++i) {
        std::string n = std::to_string(i);
        // Units are globals, and each Guard local is confined to its own do block. Lua allows at
        // most 200 active locals in a function, which thousands of units declared as locals of the
        // chunk would exceed.
        text += "unit" + n + " = {}\ndo\n";
        text += "  local Guard" + n + " = { host = \"fighter\", traits = { \"Fighter\" }, bonus = 2, hits = 0 }\n";
        text += "  function Guard" + n + ".OnHit(self, attacker, weapon, amount)\n";
        text += "    self.hits = self.hits + 1\n    if attacker.is_hero and self.hits > 2 then return amount - self.bonus end\n";
        // Lua's loop limit is inclusive, so stopping at hits - 1 gives exactly hits rounds, and
        // none when hits is 0.
        text += "    for i = 0, self.hits - 1 do amount = amount * 2 // 3 end\n    return amount\n  end\n";
        text += "  unit" + n + ".Guard" + n + " = Guard" + n + "\n";
        text += "  unit" + n + ".f" + n + " = { base = \"base::soldier\", hp = 30, tags = { \"a\", \"b\" }, look = \"soldier\",\n";
        text += "    attach = { { Guard" + n + ", bonus = 3 } },\n";
        text += "    OnStart = function(host) host:say(\"hi\", { loud = true }) end }\n";
        text += "  unit" + n + ".s" + n + " = function() say(\"line\", { who = unit" + n + ".f" + n + " }); wait(30) end\n";
        text += "end\n";
    }
    return text;
}

// Processor time of this process over all its threads. Time spent waiting for a child, or used by
// it, is not included.
double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// User plus system time of children that have ended and been waited for; a running child adds
// nothing yet.
double childSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Processor seconds of one `luac5.4 -p <path>`; negative when it cannot run.
double luacSeconds(const std::string& path) {
    // The argument array needs writable char pointers, so the words are held in local strings that
    // live through the spawn. The array must end in a null pointer.
    std::string program = "luac5.4", flag = "-p", file = path;
    char* argv[] = {program.data(), flag.data(), file.data(), nullptr};
    const double before = childSeconds();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "luac5.4", nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    // Waiting comes before the second reading, since the child's time is only added once it is
    // reaped. A child that was killed or exited with a nonzero status gives no figure.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return childSeconds() - before;
}

// Best of several runs on both sides, processor time: ours reads the file and
// parses it, luac reads, parses and generates code.
void parseProjectVsLuac(benchmark::State& state) {
    using namespace halvren::script;
    halvren::testing::TempDir dir;
    // About 3.6 MB of .hvs, as a large project's scripts.
    dir.write("project.hvs", generatedProject(6400));
    // The same unit count as the .hvs file, so both sides parse matching projects.
    dir.write("project.lua", generatedProjectLua(6400));
    const std::string ours = dir.path() + "/project.hvs";
    const std::string lua = dir.path() + "/project.lua";
    // Starting values far above any real run, so the first measurement replaces them.
    double best = 1e9;
    double bestLuac = 1e9;
    bool luac = true;
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The minimum of five runs drops those slowed by other load or a cold file cache. The
        // benchmark is registered for one iteration because the repeats happen here.
        for (int run = 0; run < 5; ++run) {
            const double start = processSeconds();
            auto text = halvren::fs::readFile(ours);
            if (!text) {
                state.SkipWithError("read");
                return;
            }
            Arena arena;
            ParseDiagnostic diagnostic;
            auto file = parseScriptFile(arena, *text, "project.hvs", diagnostic);
            if (!file) {
                state.SkipWithError(diagnostic.message.c_str());
                return;
            }
            benchmark::DoNotOptimize(file);
            // Taken while the arena is still alive, so freeing the tree is not timed. The luac
            // figure covers its entire process, startup and exit included.
            best = std::min(best, processSeconds() - start);
            bytes = text->size();
            // After one failed luac run no more are tried, but our side still completes its runs.
            if (!luac) continue;
            const double reference = luacSeconds(lua);
            if (reference < 0) luac = false;
            else bestLuac = std::min(bestLuac, reference);
        }
    }
    state.counters["ours_ms"] = best * 1e3;
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    // One failure drops the reference altogether, even if earlier runs succeeded, so bestLuac is
    // never reported at its starting value.
    if (!luac) {
        state.SetLabel("luac5.4 not found: no reference");
        return;
    }
    state.counters["luac_ms"] = bestLuac * 1e3;
    // Below 1 means our read and parse took less processor time than luac: 60 ms against 80 ms
    // gives 0.75.
    state.counters["ratio"] = bestLuac > 0 ? best / bestLuac : 0.0;
}
BENCHMARK(parseProjectVsLuac)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
