// Interpreter speed against Lua 5.4 running the same programs in the same
// run: ns per operation, Lua's figure, the ratio, and the bytes the World's
// arena kept.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "support/script_rig.h"

namespace {

using namespace halvren::script;
using namespace halvren::script::runtime;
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
double luaRun(const char* program, int n) {
    const auto script = std::filesystem::path(HALVREN_BENCH_DIR) / "lua" / "script_run.lua";
    const std::string command = "lua5.4 '" + script.string() + "' " + program + " " + std::to_string(n) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return 0;
    double ns = 0;
    if (std::fscanf(pipe, "%lf", &ns) != 1) ns = 0;
    pclose(pipe);
    return ns;
}

// The better of Lua's runs before and after ours: a core of a shared
// machine that changes speed halfway weighs on neither side alone.
template <class Ours>
double luaAround(const char* program, int n, Ours&& ours) {
    const double before = luaRun(program, n);
    ours();
    const double after = luaRun(program, n);
    if (before <= 0 || after <= 0) return std::max(before, after);
    return std::min(before, after);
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
        call->ops.call->target->kind = CallTargetKind::function;
        call->ops.call->target->function = fib;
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
    double best = 0;
    const double lua = luaAround(luaName, luaName == std::string("fib") ? 1 : n, [&] {
        for (auto _ : state) {
            const double start = cpuNanoseconds();
            auto result = rig.run(function, {arg});
            const double took = cpuNanoseconds() - start;
            elapsed += took;
            if (best == 0 || took < best) best = took;
            if (!result) state.SkipWithError(std::string(halvren::errorName(result.error())).c_str());
            else benchmark::DoNotOptimize(result->value);
        }
    });
    // The best run, as the Lua reference reports its best of five; the mean
    // beside it.
    const double ns = best / operations;
    state.counters["mean_ns_per_op"] = elapsed / (static_cast<double>(state.iterations()) * operations);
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

constexpr int kDispatches = 100'000;

// The engine's dispatch beside Lua and beside a plain C++ loop over function
// pointers doing the same work; `once` makes one dispatch.
template <class Once, class Plain>
void dispatch(benchmark::State& state, ScriptRig& rig, const char* luaName, Once&& once, Plain&& plain) {
    if (!rig.ok()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    double elapsed = 0;
    double plainElapsed = 0;
    for (auto _ : state) {
        double start = cpuNanoseconds();
        for (int i = 0; i < kDispatches; ++i)
            if (!once()) {
                state.SkipWithError("dispatch failed");
                return;
            }
        elapsed += cpuNanoseconds() - start;
        start = cpuNanoseconds();
        for (int i = 0; i < kDispatches; ++i) plain();
        plainElapsed += cpuNanoseconds() - start;
    }
    const double operations = static_cast<double>(state.iterations()) * kDispatches;
    const double ns = elapsed / operations;
    const double cpp = plainElapsed / operations;
    const double lua = luaRun(luaName, kDispatches);
    state.counters["ns_per_op"] = ns;
    state.counters["lua_ns_per_op"] = lua;
    state.counters["ratio"] = lua > 0 ? ns / lua : 0;
    state.counters["cpp_ns_per_op"] = cpp;
    state.counters["cpp_ratio"] = cpp > 0 ? ns / cpp : 0;
    if (lua <= 0) state.SetLabel("lua5.4 not installed");
}

int lessOne(int amount) { return amount - 1; }
int gHits = 0;
void countHit() { ++gHits; }

// Fighter.OnHit over three components, each `return amount - 1;`.
void traitChain(benchmark::State& state) {
    ScriptRig rig("component A { fn OnHit(a, w, amount) { return amount - 1; } }\n"
                  "component B { fn OnHit(a, w, amount) { return amount - 1; } }\n"
                  "component C { fn OnHit(a, w, amount) { return amount - 1; } }\n");
    const TraitMethod* onHit = findTraitMethod("Fighter.OnHit");
    ScriptObject* hosts[] = {rig.host};
    int (*handlers[3])(int) = {lessOne, lessOne, lessOne};
    dispatch(
        state, rig, "chain",
        [&] {
            ScriptValue args[] = {ScriptValue::nil(), ScriptValue::nil(), ScriptValue::ofInt(10)};
            auto result = callTraitMethod(*rig.runtime, hosts, 1, *onHit, args, 3);
            if (!result) return false;
            benchmark::DoNotOptimize(result->value);
            return result->value.kind == ValueKind::int_ && result->value.payload.i == 7;
        },
        [&] {
            benchmark::DoNotOptimize(handlers);
            int amount = 10;
            for (auto* handler : handlers) amount = handler(amount);
            benchmark::DoNotOptimize(amount);
        });
}

// One event with ten subscribers, each counting its runs.
void emitTen(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "component L" + std::to_string(i) + " { var int hits; fn Handle() { hits += 1; } }\n";
    ScriptRig rig(text);
    if (rig.ok())
        for (ScriptObject* listener : rig.components)
            if (!subscribeHandler(*rig.runtime, listener, "E", "Handle")) state.SkipWithError("subscribe failed");
    void (*handlers[10])() = {countHit, countHit, countHit, countHit, countHit,
                              countHit, countHit, countHit, countHit, countHit};
    dispatch(
        state, rig, "emit",
        [&] {
            halvren::Result<std::int32_t> ran = emitEvent(*rig.runtime, nullptr, "E", nullptr, 0);
            return ran && *ran == 10;
        },
        [&] {
            benchmark::DoNotOptimize(handlers);
            for (auto* handler : handlers) handler();
            benchmark::DoNotOptimize(gHits);
        });
}

BENCHMARK(intLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(fib24)->Unit(benchmark::kMillisecond);
BENCHMARK(componentMethod)->Unit(benchmark::kMillisecond);
BENCHMARK(stringBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(traitChain)->Unit(benchmark::kMillisecond);
BENCHMARK(emitTen)->Unit(benchmark::kMillisecond);

}  // namespace
