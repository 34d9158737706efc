// Actor_SetState called a million times from script code, by name and as a
// linked call, each beside a reference measured in the same run: the same
// loop calling a script function of the same arguments that returns 0. Also
// the heap allocations and arena bytes per call (counted by operator new and
// the arenas), which must stay 0.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/natives/natives.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "support/script_rig.h"
#include "world/state/world.h"
#include "support/counting_allocator.h"

namespace {

using namespace halvren;
using namespace halvren::script;
using namespace halvren::script::runtime;

constexpr int kCalls = 1'000'000;

const char* kProgram =
    "component T {\n"
    "fn stance(n) { for i in 0 .. n { Actor_SetState(\"guard\", 1); } return 0; }\n"
    "fn plain(name, value) { return 0; }\n"
    "fn reference(n) { for i in 0 .. n { plain(\"guard\", 1); } return 0; }\n"
    "}\n";

// A rig whose runtime holds the natives, the World as their context and a
// busy actor (an idle one would start its idle animation each call).
struct Stage {
    explicit Stage(bool linked) : rig(kProgram) {
        if (!rig.ok() || !core::registerNatives(*rig.runtime, &world)) return;
        ScriptObject* guard = *rig.runtime->createObject("guard", nullptr);
        record.kind = world::state::ObjectKind::actor;
        record.order_wait = 1;
        guard->engine = &record;
        // A call by name keeps every call starting "Actor_" unlinked.
        rig.linkCalls(linked ? std::string_view() : std::string_view("Actor_"));
        ready = true;
    }
    std::size_t arenaBytes() const {
        return rig.runtime->arena.bytesUsed() + rig.runtime->scratch.bytesUsed() + world.arena->bytesUsed();
    }
    world::state::World world;
    world::state::WorldObject record;
    test::ScriptRig rig;
    bool ready = false;
};

void run(benchmark::State& state, bool linked) {
    Stage stage(linked);
    if (!stage.ready) {
        state.SkipWithError(stage.rig.error.empty() ? "no natives" : stage.rig.error.c_str());
        return;
    }
    const std::vector<ScriptValue> args = {ScriptValue::ofInt(kCalls)};
    // One warm run each: first calls may size the runtime's stacks.
    (void)stage.rig.run("stance", {ScriptValue::ofInt(1)});
    (void)stage.rig.run("reference", {ScriptValue::ofInt(1)});
    double ours = 0, reference = 0;
    long allocations = 0;
    std::size_t arena = 0;
    for (auto _ : state) {
        std::vector<ScriptValue> moved = args;  // copied before counting starts
        const long before = bench::heapAllocations();
        const std::size_t bytes = stage.arenaBytes();
        auto start = std::chrono::steady_clock::now();
        auto result = stage.rig.run("stance", std::move(moved));
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += bench::heapAllocations() - before;
        arena += stage.arenaBytes() - bytes;
        if (!result) {
            state.SkipWithError(std::string(errorName(result.error())).c_str());
            return;
        }
        start = std::chrono::steady_clock::now();
        auto plain = stage.rig.run("reference", args);
        reference += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!plain) {
            state.SkipWithError(std::string(errorName(plain.error())).c_str());
            return;
        }
    }
    const double calls = static_cast<double>(state.iterations()) * kCalls;
    state.counters["calls_per_s"] = ours > 0 ? calls / ours : 0;
    state.counters["ref_calls_per_s"] = reference > 0 ? calls / reference : 0;
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
    state.counters["allocs_per_call"] = static_cast<double>(allocations) / calls;
    state.counters["arena_bytes_per_call"] = static_cast<double>(arena) / calls;
    if (stage.record.stance != 1) state.SkipWithError("the stance was not set");
}

void BM_SetStateByName(benchmark::State& state) { run(state, false); }
void BM_SetStateLinked(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_SetStateByName)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SetStateLinked)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
