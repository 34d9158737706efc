// Lexing and parsing speed of a large generated .hvs text, in bytes per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "script/lexer.h"
#include "script/parser.h"
#include "script/script_file.h"
#include "side_by_side.h"

namespace {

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
    timing.report(state, 1, 1e-3, "ms");
    const double parseMs = state.counters["ours_ms"].value;
    const double lexMs = state.counters["ref_ms"].value;
    if (parseMs <= 0 || lexMs <= 0) return;
    state.counters["parse_MBps"] = static_cast<double>(bytes) / 1e6 / (parseMs * 1e-3);
    state.counters["lex_MBps"] = static_cast<double>(bytes) / 1e6 / (lexMs * 1e-3);
    state.counters["rate_vs_lexer"] = lexMs / parseMs;
}

void lexOnly(benchmark::State& state) {
    const std::string text = generatedSource(5000);
    for (auto _ : state) benchmark::DoNotOptimize(lexAll(text));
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
        Arena arena;
        ParserState s(arena);
        ParseDiagnostic diagnostic;
        if (!beginParse(s, text, "bench.hvs", &diagnostic)) state.SkipWithError("lex");
        std::size_t count = 0;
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
        text += "module unit" + n + " {\n";
        text += "component Guard" + n + " for fighter : Fighter {\n";
        text += "    param bonus = 2 \"Bonus\";\n    var int hits = 0;\n";
        text += "    fn OnHit(attacker, weapon, amount) {\n";
        text += "        hits += 1;\n        if (attacker is Hero and hits > 2) { return amount - bonus; }\n";
        text += "        for i in 0 .. hits { amount = amount * 2 / 3; }\n        return amount;\n    }\n}\n";
        text += "fighter f" + n + " : base::soldier {\n    hp = 30; tags = [\"a\", \"b\"]; look = ~k\"soldier\";\n";
        text += "    attach Guard" + n + "(bonus = 3);\n    fn OnStart() { host.say(~t\"hi\", loud: true); }\n}\n";
        text += "scene s" + n + " { say(\"line\", who = @unit" + n + "::f" + n + "); wait(30); }\n}\n";
    }
    return text;
}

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
// declaration-heavy text: the arena's blocks from the system against the
// text itself (the reference, 1 byte per byte).
void treeBytesPerSourceByte(benchmark::State& state) {
    using namespace halvren::script;
    const std::string texts[] = {generatedSource(5000), generatedProject(4000)};
    double worst = 0;
    for (auto _ : state) {
        for (const std::string& text : texts) {
            Arena arena;
            ParseDiagnostic diagnostic;
            auto file = parseScriptFile(arena, text, "bench.hvs", diagnostic);
            if (!file) state.SkipWithError(diagnostic.message.c_str());
            worst = std::max(worst, static_cast<double>(arena.bytesReserved()) / static_cast<double>(text.size()));
        }
    }
    state.counters["ours_bytes_per_byte"] = worst;
    state.counters["ref_bytes_per_byte"] = 1.0;
    state.counters["ratio"] = worst;
}
BENCHMARK(treeBytesPerSourceByte)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
