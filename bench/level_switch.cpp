// The level switch: a location of 500 class objects and a party of six
// heroes into a battle and back (the location frozen into its battle-return
// snapshot, kept, then taken back), beside a plain copy of the same objects'
// variables there and back.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "base/log.h"
#include "base/text.h"
#include "classic/classic_entities.h"
#include "script/runtime/runtime.h"
#include "script/symbols.h"
#include "side_by_side.h"
#include "support/dat_writer.h"
#include "support/temp_dir.h"
#include "world/levels/game_view.h"
#include "world/levels/level_switch.h"

namespace {

using namespace halvren;

// Builds a small game data tree in a temporary folder, enters its city level once through
// switchLevel, then times trips from the city into a battle level and back. The iterations share
// one GameView, so each trip starts from the city world the trip before it left. The reference
// reads that same live world once the view stands in the city again, and a trip that fails or ends
// elsewhere stops the benchmark. The view is closed after the loop, before the report.
constexpr int kObjects = 500;
constexpr int kParty = 6;

// The variables of every object, copied with their names, as the plain reference copies them.
std::vector<std::pair<std::string, script::ScriptValue>> plainCopy(world::state::World& w) {
    // Not reserved, so the vector's growth counts in the reference time, as does building a
    // std::string for each variable name.
    std::vector<std::pair<std::string, script::ScriptValue>> out;
    for (const auto& owned : w.runtime->objects)
        for (std::uint32_t i = 0; i < owned->vars.count(); ++i)
            out.emplace_back(std::string(script::symbolName(owned->vars.keyAt(i))), owned->vars.slotAt(i).value);
    return out;
}

void BM_LevelSwitchIntoABattleAndBack(benchmark::State& state) {
    setLogLevel(LogLevel::none);
    testing::TempDir dir;
    const std::string dat = dir.file("dat");
    testing::writeDatArchive(dat + "/common/other.dat", {});
    testing::writeDatArchive(dat + "/common/lang.dat", {});
    // The two lists grow in step: each script in classes gets an empty entry of the same name in
    // sprites. With the city, 500 crates and 6 heroes, both end at 507 entries.
    std::vector<testing::ArchiveFile> classes{{"city.lev", "int visits;\n"}}, sprites{{"city.lev", ""}};
    for (int i = 0; i < kObjects; ++i) {
        const std::string path = text::cat("crate", i, ".itm");
        // The loop index goes into the script text, so crate 7 sets weight = 7; place is declared
        // but not assigned.
        classes.push_back({path, text::cat("int place;\nint weight;\nstring label;\nfunction init() { weight = ", i,
                                           "; label = \"crate\"; }\n")});
        sprites.push_back({path, ""});
    }
    for (int i = 0; i < kParty; ++i) {
        const std::string path = text::cat("hero", i, ".hro");
        classes.push_back({path, text::cat("int classic_id;\nint wounds;\nfunction init() { classic_id = ", 30 + i, "; }\n")});
        sprites.push_back({path, ""});
    }
    testing::writeDatArchive(dat + "/city/other.dat", classes);
    testing::writeDatArchive(dat + "/city/sprite.dat", sprites);
    testing::writeDatArchive(dat + "/04__radu_dov/other.dat", {{"combatlevel.lev", "int round;\n"}});
    testing::writeDatArchive(dat + "/04__radu_dov/sprite.dat", {{"combatlevel.lev", ""}});
    classic::loadTextsAndEntities(dat, false);
    world::GameView view;
    world::LevelStartRequest request;
    request.startFlag = 1;
    auto started = world::switchLevel(view, dat, "city", request);
    if (!started) return state.SkipWithError(std::string(errorName(started.error())).c_str());
    // 506 objects are the least accepted. With fewer, both timings would describe a lighter load
    // than the benchmark claims.
    if ((*started)->runtime->objects.size() < kObjects + kParty) return state.SkipWithError("objects missing");
    bench::SideBySide timing;
    for (auto _ : state) {
        bool ok = true;
        timing.measured([&] {
            // The way back is tried only if the battle loaded, so ok stands for the whole trip.
            // The check after the timing also compares the level's name.
            ok = world::loadLevelWorld(view, "04__radu_dov").ok() && world::loadLevelWorld(view, "city").ok();
        });
        if (!ok || view.world->level_name != "city") return state.SkipWithError("switch failed");
        timing.reference([&] {
            // Two copies stand for the two directions: the first gathers names and values from the
            // live objects, the second duplicates the finished vector.
            auto there = plainCopy(*view.world);
            auto back = there;
            benchmark::DoNotOptimize(back);
        });
    }
    world::closeGameView(view);
    timing.report(state, 1, 1e-3, "ms");
}
BENCHMARK(BM_LevelSwitchIntoABattleAndBack)->Unit(benchmark::kMillisecond);

}  // namespace
