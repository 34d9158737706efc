// Class-file speed: parsing a large generated class file (MB/s beside the
// lexer alone) and loading 500 classes that include one base file (beside
// parsing the same 501 texts without the class loader).
#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>

#include "classic/class_loading.h"
#include "classic/class_script.h"
#include "script/runtime/runtime.h"
#include "side_by_side.h"

namespace {

using namespace halvren;

// The first line is exactly 18 characters with its newline ("#include " is 9, "Weapon.s" 8), and
// load500Classes relies on that length to cut it off. The prefix and the index together name each
// variable, function and sound: prefix "w" and index 3 give vw3, fw3 and hitw3.wav.
std::string generatedClass(int functions, const std::string& prefix) {
    std::string text = "#include Weapon.s\nint nameID;\nfloat speed;\n// generated\n";
    for (int i = 0; i < functions; ++i) {
        const std::string n = prefix + std::to_string(i);
        text += "int v" + n + ";\n";
        text += "function f" + n + "(int a, float b, string c) {\n";
        text += "    int total;\n    total = a * 2 + b / 3 - 1;\n";
        text += "    if (total > 10 && !done || this.nameID == 7) { PlaySound(\"hit" + n + ".wav\", 1.5); }\n";
        text += "    else { total = total - 1; }\n";
        text += "    /* block comment */ return Say(c, total, -a);\n}\n";
    }
    return text;
}

struct Files {
    std::map<std::string, std::string> texts;
};

// A path that is not in the map is answered with success holding an empty optional, not with an
// error. The context must be the Files set as readScriptContext, since the cast checks nothing.
Result<std::optional<std::string>> readFile(void* context, std::string_view path) {
    auto& files = *static_cast<Files*>(context);
    auto found = files.texts.find(std::string(path));
    if (found == files.texts.end()) return std::optional<std::string>();
    return std::optional<std::string>(found->second);
}

// Counts the tokens before the end token. The lexer only points at the text, so the text must
// outlive it. A token that fails to lex stops the count just as the end does.
std::size_t lexAll(const std::string& text) {
    classic::ClassicLexer lexer;
    lexer.text = text.data();
    lexer.length = static_cast<std::uint32_t>(text.size());
    std::size_t count = 0;
    for (;;) {
        auto token = classic::nextClassicToken(lexer);
        if (!token || token->kind == classic::ClassicTokenKind::end) return count;
        ++count;
    }
}

void parseLargeClassFile(benchmark::State& state) {
    Files files;
    files.texts["big.wpn"] = generatedClass(20000, "");
    // A reference to the map's own string, so the lexer and the MB/s figure use the same text that
    // readFile hands out.
    const std::string& text = files.texts["big.wpn"];
    bench::SideBySide timing;
    for (auto _ : state) {
        timing.reference([&] { benchmark::DoNotOptimize(lexAll(text)); });
        timing.measured([&] {
            // Built inside the lambda so that no pass can reuse what an earlier one left in its
            // runtime.
            script::runtime::ScriptRuntime runtime;
            runtime.readScript = readFile;
            runtime.readScriptContext = &files;
            auto script = classic::parseClassicFunctions(runtime, "big.wpn");
            if (!script) state.SkipWithError(runtime.diagnostic.message.c_str());
            benchmark::DoNotOptimize(script);
        });
    }
    timing.report(state, 1, 1e-3, "ms");
    const double parseMs = state.counters["ours_ms"].value;
    // Bytes / 1e6 is MB and ms * 1e-3 is seconds, so 6 MB in 40 ms gives 6 / 0.04 = 150. It has to
    // follow report: a missing ours_ms would be created as 0 by the counter map, and the guard
    // would then leave parse_MBps out.
    if (parseMs > 0) state.counters["parse_MBps"] = static_cast<double>(text.size()) / 1e6 / (parseMs * 1e-3);
}
BENCHMARK(parseLargeClassFile)->Unit(benchmark::kMillisecond);

void load500Classes(benchmark::State& state) {
    Files files;
    // substr(18) drops the "#include Weapon.s" line, so the base file does not include itself.
    // Changing the first line of generatedClass means changing this number.
    files.texts["Weapon.s"] = "int ammoUsed;\nint type;\n" + generatedClass(200, "w").substr(18);
    // Class 12 gets functions fc120 to fc123, while the base has fw0 to fw199, so their function
    // names never collide.
    for (int i = 0; i < 500; ++i) files.texts["c" + std::to_string(i) + ".wpn"] = generatedClass(4, "c" + std::to_string(i));
    bench::SideBySide timing;
    for (auto _ : state) {
        timing.reference([&] {
            script::runtime::ScriptRuntime runtime;
            runtime.readScript = readFile;
            runtime.readScriptContext = &files;
            for (const auto& [path, text] : files.texts) benchmark::DoNotOptimize(classic::parseClassicFunctions(runtime, path));
        });
        timing.measured([&] {
            // One runtime serves all 500 loads of a pass, so whatever it keeps of the base file
            // can help later classes, but not the next pass.
            script::runtime::ScriptRuntime runtime;
            runtime.readScript = readFile;
            runtime.readScriptContext = &files;
            for (int i = 0; i < 500; ++i) {
                auto cls = classic::loadClass(runtime, "c" + std::to_string(i) + ".wpn");
                if (!cls) state.SkipWithError(runtime.diagnostic.message.c_str());
                benchmark::DoNotOptimize(cls);
            }
        });
    }
    timing.report(state, 1, 1e-3, "ms");
}
BENCHMARK(load500Classes)->Unit(benchmark::kMillisecond);

}  // namespace
