// One call of a small compiled classic function (local arithmetic, an if and
// a native by name) beside one call of an empty classic function.
#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>

#include "classic/class_loading.h"
#include "classic/classic_compiler.h"
#include "core/natives/natives.h"
#include "script/runtime/runtime.h"
#include "script/symbols.h"
#include "side_by_side.h"

namespace {

using namespace halvren;

// Ignores the context, which is why classicCall sets no readScriptContext. One path has a text;
// the others get success with an empty optional. The function named empty still takes and returns
// its argument, so the reference call pays for both.
Result<std::optional<std::string>> readClass(void*, std::string_view path) {
    if (path != "classes/bench.cls") return std::optional<std::string>();
    return std::optional<std::string>(
        "function work(int a) { int i; i = a * 3 + 1; if (i > 10) { i = i - 2; } "
        "if (EqualsIgnoreCase(\"a\", \"A\")) { i = i + 1; } return i; }\n"
        "function empty(int a) { return a; }\n");
}

// Everything up to the loop is setup and stays untimed; a step that fails ends the run with a
// short label naming it.
void classicCall(benchmark::State& state) {
    script::runtime::ScriptRuntime runtime;
    runtime.readScript = readClass;
    classic::ClassicFunctionCompiler compiler;
    // The runtime gets only a pointer, so the compiler must stay alive for as long as calls may
    // use it.
    runtime.classicCompiler = &compiler;
    if (!core::registerNatives(runtime, nullptr)) return state.SkipWithError("natives");
    auto cls = classic::loadClass(runtime, "classes/bench.cls");
    if (!cls) return state.SkipWithError("class");
    auto object = runtime.createObject("bench", *cls);
    if (!object) return state.SkipWithError("object");
    // Both names are interned once here, which keeps that work out of the timed calls.
    const script::SymbolId work = *script::internName("work");
    const script::SymbolId empty = *script::internName("empty");
    // With 5, work computes 5 * 3 + 1 = 16, takes the first branch to 14, and adds 1 when the
    // native finds "a" and "A" equal, returning 15.
    const script::ScriptValue arg = script::ScriptValue::ofInt(5);
    bench::SideBySide timing;
    for (auto _ : state) {
        timing.measured([&] {
            auto r = script::runtime::callByName(runtime, *object, work, "work", &arg, 1);
            benchmark::DoNotOptimize(r);
        });
        timing.reference([&] {
            auto r = script::runtime::callByName(runtime, *object, empty, "empty", &arg, 1);
            benchmark::DoNotOptimize(r);
        });
    }
    timing.report(state, 1, 1e-9, "ns");
}
BENCHMARK(classicCall);

}  // namespace
