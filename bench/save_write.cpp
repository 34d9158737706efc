// A save of 20 levels × 500 objects × 20 variables: snapshot and write into
// one buffer, beside a plain snprintf writer of the same lines straight from
// the Worlds (no snapshot) as the reference.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "script/symbols.h"
#include "side_by_side.h"
#include "world/levels/game_view.h"
#include "world/levels/level_snapshots.h"
#include "world/saves/save_writer.h"
#include "world/objects/world_objects.h"

namespace {

using namespace halvren;
using script::ScriptValue;

// Builds one fixed set of worlds in memory and times two ways of turning it into text over the
// same iterations. The current world and the kept ones together form a GameView, which both sides
// only read. The measured side goes through a LevelSnapshot and then the save writer, while the
// reference walks the objects and formats each line itself. The timing is reported first, because
// the throughput counters are worked out from the reported milliseconds.
constexpr int kLevels = 20, kObjects = 500, kVars = 20;

// Values cycle by v % 3, so the 20 variables are 7 ints, 7 floats and 6 strings. Kinds cycle by o
// % 3, giving 167 items and 333 actors.
std::unique_ptr<world::state::World> level(int index) {
    auto w = std::make_unique<world::state::World>();
    w->level_name = "level" + std::to_string(index);
    w->selected_hero = "hero";
    for (int o = 0; o < kObjects; ++o) {
        world::state::WorldObject record;
        record.kind = o % 3 == 0 ? world::state::ObjectKind::item : world::state::ObjectKind::actor;
        const std::string name = "object_" + std::to_string(o);
        auto* object = *world::createObject(*w, name, nullptr, record);
        for (int v = 0; v < kVars; ++v) {
            // With o below 1000, v * 1000 + o differs for each int in a level: v = 3 and o = 5
            // give 3005. Dividing by 7 gives floats with long fractions, so formatting them costs
            // real work.
            script::runtime::VarSlot slot;
            if (v % 3 == 0) slot.value = ScriptValue::ofInt(v * 1000 + o);
            else if (v % 3 == 1) slot.value = ScriptValue::ofFloat(static_cast<float>(o) / 7.0f);
            else slot.value = ScriptValue::ofString("a text of a variable");
            (void)script::runtime::setObjectVar(*object, "variable_" + std::to_string(v), slot);
        }
    }
    return w;
}

void referenceWrite(world::GameView& view, std::string& out) {
    // Clearing keeps the string's capacity in practice, so later iterations append into memory
    // already obtained.
    out.clear();
    char line[512];
    auto writeWorld = [&](world::state::World& w) {
        out += "world " + w.level_name + "\n";
        for (const auto& object : w.runtime->objects) {
            // Names are string views without a promised terminator, so the precision argument
            // bounds the read.
            const int n = std::snprintf(line, sizeof line, "obj %.*s %s %d 1 0 0 0\n", int(object->name.size()),
                                        object->name.data(), "", int(object->engine->kind));
            out.append(line, std::size_t(n));
            for (std::uint32_t i = 0; i < object->vars.count(); ++i) {
                const std::string_view name = script::symbolName(object->vars.keyAt(i));
                const ScriptValue& v = object->vars.slotAt(i).value;
                int k = 0;
                // The kind tag selects which payload member may be read. Whatever is neither int
                // nor float is read as a string, which fits the three kinds level() stores. Nine
                // significant digits are enough to restore a float exactly.
                if (v.kind == script::ValueKind::int_)
                    k = std::snprintf(line, sizeof line, "var %.*s i:%d\n", int(name.size()), name.data(), v.payload.i);
                else if (v.kind == script::ValueKind::float_)
                    k = std::snprintf(line, sizeof line, "var %.*s f:%.9g\n", int(name.size()), name.data(),
                                      double(v.payload.f));
                else
                    k = std::snprintf(line, sizeof line, "var %.*s s:%.*s\n", int(name.size()), name.data(),
                                      int(v.payload.s.size()), v.payload.s.data());
                out.append(line, std::size_t(k));
            }
        }
        out += "end\n";
    };
    writeWorld(*view.world);
    for (auto& [name, w] : view.kept_worlds) writeWorld(*w);
}

void snapshotAndWrite(benchmark::State& state) {
    world::GameView view;
    view.world = level(0);
    for (int l = 1; l < kLevels; ++l) view.kept_worlds["level" + std::to_string(l)] = level(l);
    bench::SideBySide timing;
    std::string ours, reference;
    for (auto _ : state) {
        timing.measured([&] {
            // Declared inside the timed lambda, so building and freeing the snapshot count towards
            // the save.
            world::state::LevelSnapshot snapshot;
            if (!world::snapshotLevel(view, snapshot) || !world::writeSaveText(snapshot, "bench", ours))
                state.SkipWithError("the save failed");
            benchmark::DoNotOptimize(ours.data());
        });
        timing.reference([&] {
            referenceWrite(view, reference);
            benchmark::DoNotOptimize(reference.data());
        });
    }
    timing.report(state, 1, 1e-3, "ms");
    // These counters exist only once report has run. Milliseconds become seconds here, and MB
    // means 1e6 bytes: 5,000,000 bytes in 20 ms is 250 MB/s.
    const double seconds = state.counters["ours_ms"] * 1e-3;
    const double refSeconds = state.counters["ref_ms"] * 1e-3;
    state.counters["bytes"] = static_cast<double>(ours.size());
    if (seconds > 0) state.counters["ours_MB/s"] = static_cast<double>(ours.size()) / seconds / 1e6;
    if (refSeconds > 0) state.counters["ref_MB/s"] = static_cast<double>(reference.size()) / refSeconds / 1e6;
}
BENCHMARK(snapshotAndWrite)->Unit(benchmark::kMillisecond);

}  // namespace
