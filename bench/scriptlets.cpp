// Area walkability over a 300 × 200 grid with a 50-vertex area, beside a
// plain pass over its cells; a 10,000-command scriptlet run skipped, beside
// the word lookup of its commands alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/level/scriptlet_file.h"
#include "side_by_side.h"
#include "world/tick/area_walk.h"
#include "world/tick/scriptlet_requests.h"
#include "world/tick/scriptlet_runner.h"
#include "world/tick/world_tick.h"

namespace {

using namespace halvren;

// World and grid are built once and shared by all iterations; the measured call and the plain pass
// work on the same 60,000 cells.
void BM_SetAreaWalkable(benchmark::State& state) {
    world::state::World world;
    data::WalkMap& grid = world.geometry.walkMap;
    grid.width = 300;
    grid.height = 200;
    grid.present = true;
    grid.cells.assign(300 * 200, {4, 0});
    data::LevelArea area;
    area.name = "field";
    for (int i = 0; i < 50; ++i) {
        // The vertices lie on an ellipse around (1200, 800) with radii 1000 and 700, starting at
        // (2200, 800). The first point isn't repeated at the end.
        const double a = 2 * 3.14159265358979 * i / 50;
        area.points.push_back({static_cast<float>(1200 + 1000 * std::cos(a)), static_cast<float>(800 + 700 * std::sin(a)), 0});
    }
    world.geometry.areas.push_back(area);
    bench::SideBySide timing;
    bool allow = false;
    for (auto _ : state) {
        // Flipped before each call, so a call asks for the opposite of the one before it and never
        // repeats the last request.
        allow = !allow;
        timing.measured([&] { benchmark::DoNotOptimize(world::setAreaWalkable(world, "field", allow, 0)); });
        timing.reference([&] {
            // The exclusive or makes the pass read and write each cell, whatever its flags hold.
            for (data::WalkCell& cell : grid.cells) cell.flags ^= 2;
            benchmark::DoNotOptimize(grid.cells.data());
        });
    }
    timing.report(state, 1, 1e-6, "us");
}
BENCHMARK(BM_SetAreaWalkable);

void BM_SkippedScriptlet(benchmark::State& state) {
    static constexpr const char* kLines[] = {"DELAY(30)\n", "SOUND(\"bell\")\n", "AUTOCAMERA_OFF()\n", "ZOOM(150, 2)\n",
                                             "WAITFORANIMATION(\"nobody\")\n"};
    std::string text;
    // Cycles through the five lines, giving 2,000 of each.
    for (int i = 0; i < 10000; ++i) text += kLines[i % 5];
    auto commands = data::parseScriptletCommands(text);
    if (!commands) return state.SkipWithError("parse");
    // Parsed once, outside the timing; each iteration's world gets a shared pointer to the same
    // commands.
    auto scriptlet = std::make_shared<data::Scriptlet>();
    scriptlet->commands = std::move(*commands);
    bench::SideBySide timing;
    for (auto _ : state) {
        // A tick uses up the run, so each iteration needs a new world with its own request, set up
        // before the clock starts.
        world::state::World world;
        world.scriptlet_cache["long"] = {scriptlet, 0};
        if (!world::requestScriptlet(world, "long")) return state.SkipWithError("request");
        world.scriptlet_run.skip = 1;
        timing.measured([&] { benchmark::DoNotOptimize(world::worldTick(world)); });
        // The report divides by all 10,000 commands, so a run still going after one tick would
        // make the cost per command look too low.
        if (world.scriptlet_run.running != 0) return state.SkipWithError("not through in one tick");
        timing.reference([&] {
            for (const data::ScriptletCommand& command : scriptlet->commands)
                benchmark::DoNotOptimize(world::findScriptletWord(command.word));
        });
    }
    // The count must equal the number of lines generated above: a tick of 2 ms comes out as 200 ns
    // per command.
    timing.report(state, 10000, 1e-9, "ns_per_command");
}
BENCHMARK(BM_SkippedScriptlet);

}  // namespace
