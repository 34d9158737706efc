// Arbitrary scriptlet text run on a small World for a bounded number of
// ticks, once as it comes and once skipped.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "data/level/scriptlet_file.h"
#include "script/runtime/runtime.h"
#include "world/tick/scriptlet_requests.h"
#include "world/tick/world_tick.h"

namespace {

using namespace halvren;

// Borrows the fuzz input; the World reaches it through data_source.state, so it has to outlast the
// ticks in runOnce.
struct Source {
    std::string_view text;
};

void runOnce(std::string_view text, bool skip) {
    world::state::World world;
    Source source{text};
    world.data_source.state = &source;
    // Captures nothing, so the text comes in through the state pointer. The requested name is
    // ignored: any scene script asked for gets the same text, read once for its commands and once
    // for its points.
    world.data_source.sceneScripts = [](void* s, std::string_view) -> Result<data::Scriptlet> {
        const std::string_view body = static_cast<Source*>(s)->text;
        data::Scriptlet scriptlet;
        HV_TRY_ASSIGN(scriptlet.commands, data::parseScriptletCommands(body));
        HV_TRY_ASSIGN(scriptlet.points, data::parseScriptletPoints(body));
        return scriptlet;
    };
    world.geometry.walkMap.width = 4;
    world.geometry.walkMap.height = 4;
    world.geometry.walkMap.present = true;
    // One cell for each square of the 4 × 4 map; keep this equal to width × height.
    world.geometry.walkMap.cells.resize(16);
    world.geometry.areas.push_back({"area", {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}}, {}});
    for (std::string_view name : {"actor", "item"}) {
        Result<script::runtime::ScriptObject*> made = world.runtime->createObject(name, nullptr);
        if (!made) return;
        // The World's list owns the record and the script object only points at it. The record is
        // held by unique_ptr, so its address stays put when the list grows for the second name.
        world.engineRecords.push_back(std::make_unique<world::state::WorldObject>());
        world.engineRecords.back()->kind = name == "actor" ? world::state::ObjectKind::actor : world::state::ObjectKind::item;
        (*made)->engine = world.engineRecords.back().get();
    }
    if (!world::requestScriptlet(world, "fuzz")) return;
    // Set before the first tick, so that tick already sees it.
    world.scriptlet_run.skip = skip ? 1 : 0;
    // The fixed count ends the run even when the scriptlet never finishes, as in a loop or a long
    // wait.
    for (int tick = 0; tick < 64; ++tick)
        if (!world::worldTick(world)) return;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    runOnce(text, false);
    runOnce(text, true);
    return 0;
}
