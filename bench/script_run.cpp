// Interpreter speed against Lua 5.4 running the same programs in the same
// run: ns per operation, Lua's figure, the ratio, and the bytes the World's
// arena kept. A row per construct, a row per call kind, and a mix of general
// programs as a modder writes them, whose ratios mixGeomean joins.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "script/runtime/object.h"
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
    "component T { var int hits; var string word = \"ab\";\n"
    "fn intLoop(n) { var s = 0; for i in 0 .. n { s = s + i; } return s; }\n"
    "fn fib(k) { if (k < 2) { return k; } return fib(k - 1) + fib(k - 2); }\n"
    "fn hit() { hits += 1; }\n"
    "fn methodLoop(n) { for i in 0 .. n { self.hit(); } return hits; }\n"
    "fn stringBuild(n) { var t = \"\"; for i in 0 .. n { t = t + \"x\"; } return 0; }\n"
    // One program per construct.
    "fn whileMod(n) { var i = 0; var s = 0; while (i < n) { s = (s + i % 7 + i / 3) % 1000; i = i + 1; } return s; }\n"
    "fn floatAnd(n) { var c = 0; for i in 0 .. n { var x = i * 0.5;\n"
    "  if (x * 2.0 > 10.0 and x / 3.0 < 100000.0) { c += 1; } } return c; }\n"
    "fn add1(x) { return x + 1; }\n"
    "fn whileCall(n) { var i = 0; var s = 0; while (i < n) { s = add1(s); i = i + 1; } return s; }\n"
    "fn listIndex(n) { var l = [3, 1, 4, 1, 5, 9, 2, 6, 5, 3]; var s = 0;\n"
    "  for i in 0 .. n { s = s + l[i % 10]; } return s; }\n"
    "fn forList(n) { var l = [3, 1, 4, 1, 5, 9, 2, 6, 5, 3]; var s = 0;\n"
    "  for k in 0 .. n / 10 { for x in l { s = s + x; } } return s; }\n"
    "fn forMap(n) { var m = {\"a\": 1, \"b\": 2, \"c\": 3, \"d\": 4, \"e\": 5}; var s = 0;\n"
    "  for k in 0 .. n / 5 { for key in m { s = s + m[key]; } } return s; }\n"
    "fn logic(n) { var c = 0; for i in 0 .. n { if (not (i % 3 == 0) or i > n) { c += 1; } } return c; }\n"
    "fn negate(n) { var s = 0; for i in 0 .. n { s = -s + i; } return s; }\n"
    "fn mixed(n) { var x = 0.0; var c = 0; for i in 0 .. n { x = x * 0.5 + i; if (x >= i) { c += 1; } } return c; }\n"
    "fn selfField(n) { for i in 0 .. n { self.hits = self.hits + 1; } return self.hits; }\n"
    "fn otherField(n, o) { for i in 0 .. n { o.hits = o.hits + 1; } return o.hits; }\n"
    "fn otherMethod(n, o) { for i in 0 .. n { o.hit(); } return 0; }\n"
    "fn step(x, by = 1) { return x + by; }\n"
    "fn namedArgs(n) { var s = 0; for i in 0 .. n { s = step(s, by: 2); s = step(s); } return s; }\n"
    "fn hostVar(n) { for i in 0 .. n { hits = hits + shared; } return hits; }\n"
    "fn stringJoin(n) { var t = \"\"; for i in 0 .. n { t = word + \"-\" + word; } return t; }\n"
    // One program per call kind.
    "fn mix3(a, b, c) { return a + b * c; }\n"
    "fn callArgs(n) { var s = 0; for i in 0 .. n { s = mix3(s, i, 2) % 1000; } return s; }\n"
    "fn plus(x, y) { return x + y; }\n"
    "fn selfCall(n) { var s = 0; for i in 0 .. n { s = self.plus(s, 1); } return s; }\n"
    "fn otherCall(n, o) { var s = 0; for i in 0 .. n { s = o.plus(s, i) % 1000; } return s; }\n"
    "fn nativeCall(n) { var s = 0; for i in 0 .. n { s = s + absolute(i - 500); } return s; }\n"
    // The mix: programs as a modder writes them.
    "fn gcd(a, b) { while (b != 0) { var t = a % b; a = b; b = t; } return a; }\n"
    "fn gcdGrid(n) { var s = 0; for a in 1 .. n + 1 { for b in 1 .. 101 { s += gcd(a, b); } } return s; }\n"
    "fn flight(n) { var c = 0;\n"
    "  for shot in 0 .. n { var x = 0.0; var y = 0.0; var vx = 3.0 + shot % 7 * 0.5; var vy = 10.0 + shot % 5;\n"
    "    while (y >= 0.0) { x = x + vx * 0.1; y = y + vy * 0.1; vy = vy - 9.8 * 0.1; vx = vx * 0.99; }\n"
    "    if (x > 6.0) { c += 1; } }\n"
    "  return c; }\n"
    "fn paths(x, y) { if (x == 0 or y == 0) { return 1; } return paths(x - 1, y) + paths(x, y - 1); }\n"
    "fn pathsRun(n) { return paths(n, n); }\n"
    "fn terrain(n) { var costs = {\"grass\": 1, \"road\": 1, \"forest\": 2, \"hill\": 3, \"water\": 5};\n"
    "  var row = [\"grass\", \"road\", \"forest\", \"grass\", \"hill\", \"water\", \"grass\", \"forest\"]; var total = 0;\n"
    "  for k in 0 .. n { for t in row { var c = costs[t]; if (c < 3) { total += c; } else { total += c * 2; } } }\n"
    "  return total; }\n"
    "fn fight(n, u) { var total = 0;\n"
    "  for i in 0 .. n { var d = u.damageFrom(i % 9); total += d; if (u.alive()) { total += u.hp % 3; } }\n"
    "  return total; }\n"
    "fn dist(ax, ay, bx, by) { var dx = ax - bx; var dy = ay - by; if (dx < 0) { dx = -dx; } if (dy < 0) { dy = -dy; }\n"
    "  return dx + dy; }\n"
    "fn scoreTile(x, y, tx, ty) { var d = dist(x, y, tx, ty); var s = 100 - d * 3; if (x % 4 == 0) { s += 5; }\n"
    "  return s * 0.5; }\n"
    "fn planTiles(n) { var best = 0.0;\n"
    "  for k in 0 .. n { for y in 0 .. 16 { for x in 0 .. 16 { var s = scoreTile(x, y, 7, k % 16); if (s > best) { best = s; } } } }\n"
    "  return best; }\n"
    "}\n"
    "component U { var int hits; fn hit() { hits += 1; } fn plus(x, y) { return x + y; } }\n"
    "component Unit { var int hp = 30; var int armor = 2;\n"
    "  fn damageFrom(power) { var d = power - armor; if (d < 1) { d = 1; } return d; }\n"
    "  fn alive() { return hp > 0; } }\n";

struct Row {
    const char* function;
    const char* lua;
    int n;
    double operations;
    // An argument after n: a reference to this component.
    const char* other = nullptr;
    // One of the mix of general programs, whose ratios join in a geometric mean.
    bool mix = false;
};

// abs as a native: the row of a native call, beside Lua's math.abs.
halvren::Result<ScriptValue> absoluteNative(void*, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    if (count < 1 || args[0].kind != ValueKind::int_) return ScriptValue::ofInt(0);
    const std::int32_t x = args[0].payload.i;
    return ScriptValue::ofInt(x < 0 ? -x : x);
}

// The mix's ratios by row, for the geometric mean after them: a row runs
// more than once (the library first finds its iteration count), and only
// its last run counts.
std::map<std::string, double>& mixRatios() {
    static std::map<std::string, double> ratios;
    return ratios;
}

void run(benchmark::State& state, const Row& row) {
    ScriptRig rig(kProgram);
    if (!rig.ok()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    if (!registerNativeEntry(*rig.runtime, "absolute", absoluteNative, nullptr,
                             NativeDescriptor{"int(int)", "", 0, 0, 0, 0})) {
        state.SkipWithError("native not registered");
        return;
    }
    rig.linkCalls();
    if (!setObjectVar(*rig.host, "shared", {ScriptValue::ofInt(2), VarKind::int_})) {
        state.SkipWithError("no host variable");
        return;
    }
    std::vector<ScriptValue> args = {ScriptValue::ofInt(row.n)};
    if (row.other != nullptr) args.push_back(referenceTo(*rig.componentObject(row.other)));
    const std::size_t keptBefore = rig.runtime->arena.bytesUsed();
    double elapsed = 0;
    double best = 0;
    const double lua = luaAround(row.lua, row.lua == std::string("fib") ? 1 : row.n, [&] {
        for (auto _ : state) {
            const double start = cpuNanoseconds();
            auto result = rig.run(row.function, args);
            const double took = cpuNanoseconds() - start;
            elapsed += took;
            if (best == 0 || took < best) best = took;
            if (!result) state.SkipWithError(std::string(halvren::errorName(result.error())).c_str());
            else benchmark::DoNotOptimize(result->value);
        }
    });
    // The best run, as the Lua reference reports its best of five; the mean
    // beside it.
    const double ns = best / row.operations;
    state.counters["mean_ns_per_op"] = elapsed / (static_cast<double>(state.iterations()) * row.operations);
    state.counters["ns_per_op"] = ns;
    state.counters["lua_ns_per_op"] = lua;
    state.counters["ratio"] = lua > 0 ? ns / lua : 0;
    state.counters["bytes_kept"] = static_cast<double>(rig.runtime->arena.bytesUsed() - keptBefore);
    if (lua <= 0) state.SetLabel("lua5.4 not installed");
    if (row.mix && lua > 0 && ns > 0) mixRatios()[row.function] = ns / lua;
}

// Each program, its Lua twin, n and the operations a run makes.
const Row kRows[] = {
    {"intLoop", "int_loop", kLoop, kLoop},
    {"fib", "fib", 24, 1},
    {"methodLoop", "method", kLoop, kLoop},
    {"stringBuild", "string_build", kStrings, kStrings},
    {"whileMod", "while_mod", kLoop, kLoop},
    {"floatAnd", "float_and", kLoop, kLoop},
    {"whileCall", "while_call", kLoop, kLoop},
    {"listIndex", "list_index", kLoop, kLoop},
    {"forList", "for_list", kLoop, kLoop},
    {"forMap", "for_map", kLoop, kLoop},
    {"logic", "logic", kLoop, kLoop},
    {"negate", "negate", kLoop, kLoop},
    {"mixed", "mixed", kLoop, kLoop},
    {"selfField", "self_field", kLoop, kLoop},
    {"otherField", "other_field", kLoop, kLoop, "U"},
    {"otherMethod", "other_method", kLoop, kLoop, "U"},
    {"namedArgs", "named_args", kLoop, 2.0 * kLoop},
    {"hostVar", "host_var", kLoop, kLoop},
    {"stringJoin", "string_join", kStrings, kStrings},
    {"callArgs", "call_args", kLoop, kLoop},
    {"selfCall", "self_call", kLoop, kLoop},
    {"otherCall", "other_call", kLoop, kLoop, "U"},
    {"nativeCall", "native_call", kLoop, kLoop},
    {"gcdGrid", "gcd_grid", 2000, 2000 * 100, nullptr, true},
    {"flight", "flight", 20000, 20000, nullptr, true},
    {"pathsRun", "paths", 10, 1, nullptr, true},
    {"terrain", "terrain", 100000, 100000 * 8, nullptr, true},
    {"fight", "fight", kLoop, kLoop, "Unit", true},
    {"planTiles", "plan_tiles", 2000, 2000 * 256, nullptr, true},
};

const Row& rowOf(std::string_view function) {
    for (const Row& row : kRows)
        if (row.function == function) return row;
    return kRows[0];
}

// The mix's rows that ran before it: each ratio, their geometric mean as
// our time over Lua's (below 1: faster), and Lua's speed over ours.
void mixGeomean(benchmark::State& state) {
    for (auto _ : state) {
    }
    const std::map<std::string, double>& ratios = mixRatios();
    if (ratios.empty()) {
        state.SetLabel("no mix row ran");
        return;
    }
    double logs = 0;
    double worst = 0;
    for (const auto& [name, ratio] : ratios) {
        logs += std::log(ratio);
        worst = std::max(worst, ratio);
    }
    const double mean = std::exp(logs / static_cast<double>(ratios.size()));
    state.counters["programs"] = static_cast<double>(ratios.size());
    state.counters["ratio"] = mean;
    state.counters["speed_vs_lua"] = 1.0 / mean;
    state.counters["worst_ratio"] = worst;
}

constexpr int kDispatches = 100'000;

// The engine's dispatch beside Lua and beside a plain C++ loop over function
// pointers doing the same work; `once` makes one dispatch.
template <class Once, class Plain>
void dispatch(benchmark::State& state, ScriptRig& rig, const char* luaName, Once&& once, Plain&& plain) {
    if (!rig.ok()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    // The best batch on each side, as the rows above take their best run: a
    // shared machine slows some batches, never speeds one up.
    double best = 0;
    double plainBest = 0;
    double elapsed = 0;
    const double lua = luaAround(luaName, kDispatches, [&] {
        for (auto _ : state) {
            double start = cpuNanoseconds();
            for (int i = 0; i < kDispatches; ++i)
                if (!once()) {
                    state.SkipWithError("dispatch failed");
                    return;
                }
            const double took = cpuNanoseconds() - start;
            elapsed += took;
            if (best == 0 || took < best) best = took;
            start = cpuNanoseconds();
            for (int i = 0; i < kDispatches; ++i) plain();
            const double plainTook = cpuNanoseconds() - start;
            if (plainBest == 0 || plainTook < plainBest) plainBest = plainTook;
        }
    });
    const double ns = best / kDispatches;
    const double cpp = plainBest / kDispatches;
    state.counters["mean_ns_per_op"] = elapsed / (static_cast<double>(state.iterations()) * kDispatches);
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

#define ROW(name, function)                                              \
    void name(benchmark::State& state) { run(state, rowOf(function)); } \
    BENCHMARK(name)->Unit(benchmark::kMillisecond);
ROW(intLoop, "intLoop")
ROW(fib24, "fib")
ROW(componentMethod, "methodLoop")
ROW(stringBuild, "stringBuild")
ROW(whileMod, "whileMod")
ROW(floatAnd, "floatAnd")
ROW(whileCall, "whileCall")
ROW(listIndex, "listIndex")
ROW(forList, "forList")
ROW(forMap, "forMap")
ROW(logic, "logic")
ROW(negate, "negate")
ROW(mixed, "mixed")
ROW(selfField, "selfField")
ROW(otherField, "otherField")
ROW(otherMethod, "otherMethod")
ROW(namedArgs, "namedArgs")
ROW(hostVar, "hostVar")
ROW(stringJoin, "stringJoin")
ROW(callArgs, "callArgs")
ROW(selfCall, "selfCall")
ROW(otherCall, "otherCall")
ROW(nativeCall, "nativeCall")
ROW(mixGcdGrid, "gcdGrid")
ROW(mixFlight, "flight")
ROW(mixPaths, "pathsRun")
ROW(mixTerrain, "terrain")
ROW(mixFight, "fight")
ROW(mixPlanTiles, "planTiles")
#undef ROW
BENCHMARK(traitChain)->Unit(benchmark::kMillisecond);
BENCHMARK(emitTen)->Unit(benchmark::kMillisecond);
// After the mix's rows, whose ratios it joins.
BENCHMARK(mixGeomean)->Iterations(1);

}  // namespace
