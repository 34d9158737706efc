// Lexing and parsing speed of a large generated .hvs text, in bytes per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "script/lexer.h"
#include "script/parser.h"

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

void lexOnly(benchmark::State& state) {
    const std::string text = generatedSource(5000);
    for (auto _ : state) {
        halvren::script::LexerState lexer{text, 0, 1, 0};
        std::size_t count = 0;
        for (;;) {
            auto token = halvren::script::nextToken(lexer);
            if (!token || token->kind == halvren::script::TokenKind::end) break;
            ++count;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(lexOnly)->Unit(benchmark::kMillisecond);

void parseFunctions(benchmark::State& state) {
    using namespace halvren::script;
    const std::string text = generatedSource(5000);
    for (auto _ : state) {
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
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(parseFunctions)->Unit(benchmark::kMillisecond);

}  // namespace
