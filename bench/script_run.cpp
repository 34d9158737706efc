// Interpreter speed against Lua 5.4 running the same programs in the same
// run: ns per operation, Lua's figure, the ratio, and the bytes the World's
// arena kept.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "script/runtime/runtime.h"
#include "support/script_rig.h"

namespace {

using namespace halvren::script;
using halvren::test::ScriptRig;

constexpr int kLoop = 1'000'000;
constexpr int kStrings = 4'000;

// Processor time, as Lua's os.clock counts it, so that a loaded machine
// weighs on both figures alike.
double cpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// Lua's ns per operation for a program, or 0 when lua5.4 is not installed.
double luaReference(const char* program, int n) {
    const auto script = std::filesystem::path(__FILE__).parent_path() / "lua" / "script_run.lua";
    const std::string command = "lua5.4 '" + script.string() + "' " + program + " " + std::to_string(n) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return 0;
    double ns = 0;
    if (std::fscanf(pipe, "%lf", &ns) != 1) ns = 0;
    pclose(pipe);
    return ns;
}

const char* kProgram =
    "component T { var int hits;\n"
    "fn intLoop(n) { var s = 0; for i in 0 .. n { s = s + i; } return s; }\n"
    "fn fib(k) { if (k < 2) { return k; } return fib(k - 1) + fib(k - 2); }\n"
    "fn hit() { hits += 1; }\n"
    "fn methodLoop(n) { for i in 0 .. n { self.hit(); } return hits; }\n"
    "fn stringBuild(n) { var t = \"\"; for i in 0 .. n { t = t + \"x\"; } return 0; }\n"
    "}";

void linkFib(ScriptRig& rig) {
    ScriptFunction* fib = rig.function("fib");
    const ExprNode* sum = fib->body[1].ops.expr;
    for (const ExprNode* call : {sum->ops.binary.left, sum->ops.binary.right}) {
        call->ops.call.target->kind = CallTargetKind::function;
        call->ops.call.target->function = fib;
    }
}

void run(benchmark::State& state, const char* function, const char* luaName, int n, double operations) {
    ScriptRig rig(kProgram);
    if (!rig.ok()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    linkFib(rig);
    const ScriptValue arg = ScriptValue::ofInt(n);
    const std::size_t keptBefore = rig.runtime->arena.bytesUsed();
    double elapsed = 0;
    for (auto _ : state) {
        const double start = cpuNanoseconds();
        CallResult result = rig.run(function, {arg});
        elapsed += cpuNanoseconds() - start;
        if (result.error) state.SkipWithError(std::string(halvren::errorName(*result.error)).c_str());
        benchmark::DoNotOptimize(result.value);
    }
    const double ns = elapsed / (static_cast<double>(state.iterations()) * operations);
    const double lua = luaReference(luaName, luaName == std::string("fib") ? 1 : n);
    state.counters["ns_per_op"] = ns;
    state.counters["lua_ns_per_op"] = lua;
    state.counters["ratio"] = lua > 0 ? ns / lua : 0;
    state.counters["bytes_kept"] = static_cast<double>(rig.runtime->arena.bytesUsed() - keptBefore);
    if (lua <= 0) state.SetLabel("lua5.4 not installed");
}

void intLoop(benchmark::State& state) { run(state, "intLoop", "int_loop", kLoop, kLoop); }
void fib24(benchmark::State& state) { run(state, "fib", "fib", 24, 1); }
void componentMethod(benchmark::State& state) { run(state, "methodLoop", "method", kLoop, kLoop); }
void stringBuild(benchmark::State& state) { run(state, "stringBuild", "string_build", kStrings, kStrings); }

BENCHMARK(intLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(fib24)->Unit(benchmark::kMillisecond);
BENCHMARK(componentMethod)->Unit(benchmark::kMillisecond);
BENCHMARK(stringBuild)->Unit(benchmark::kMillisecond);

}  // namespace
