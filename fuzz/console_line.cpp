// Arbitrary lines through the console's runner on a small World with a level
// view and a battle of three fighters: no crash, the scrollback at most 1,000 lines after every
// printed line (1,001 right after an echo) and the history at most 100.
// The command words for mutations: -dict=fuzz/console_line.dict.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/app.h"
#include "app/hosts/console_host.h"
#include "base/log.h"
#include "battle/state/battle_state.h"
#include "script/runtime/runtime.h"

namespace {

using namespace halvren;

void check(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setLogLevel(LogLevel::none);
    app::App app;
    app.gameView.world = std::make_unique<world::state::World>();
    app.gameView.view_loaded = true;
    world::state::World& world = *app.gameView.world;
    world.level_name = "fuzz";
    world.geometry.grid.present = true;
    world.geometry.grid.width = world.geometry.grid.height = 8;
    world.geometry.grid.cells.assign(64, 0);
    world.geometry.grid.xSize = world.geometry.grid.ySize = 40.0f;
    world.geometry.walkMap.present = true;
    world.inBattle = true;
    world.battle = std::make_unique<battle::state::BattleState>();
    battle::state::BattleState& battle = *world.battle;
    battle.grid.width = battle.grid.height = 8;
    battle.grid.cells.assign(64, battle::state::kFreeTile);
    battle.grid.flags.assign(64, 0);
    battle.fireTurns.assign(64, 0);
    battle.gasTurns.assign(64, 0);
    // A hero, an enemy and a barrel for the battle words to act on.
    struct Fighter {
        const char* name;
        std::uint8_t side;
        std::int32_t x, y;
    };
    for (const Fighter& f : {Fighter{"nato", battle::state::kHeroSide, 1, 1}, Fighter{"wolf", battle::state::kEnemySide, 5, 2},
                             Fighter{"barrel", battle::state::kNeutralSide, 3, 3}}) {
        script::runtime::ScriptRuntime& runtime = *world.runtime;
        script::runtime::ScriptClass* cls = runtime.newClass();
        cls->className = cls->sourcePath = "actor";
        auto made = runtime.createObject(f.name, cls);
        if (!made) return 0;
        world.engineRecords.push_back(std::make_unique<world::state::WorldObject>());
        (*made)->engine = world.engineRecords.back().get();
        (*made)->engine->kind = world::state::ObjectKind::actor;
        battle::state::FighterSlot slot;
        slot.object = *made;
        slot.side = f.side;
        slot.tileX = f.x;
        slot.tileY = f.y;
        slot.explodable = f.side == battle::state::kNeutralSide ? 1 : 0;
        battle.grid.cells[std::size_t(f.y) * 8 + std::size_t(f.x)] = static_cast<std::uint16_t>(battle.fighters.size());
        battle.fighters.push_back(slot);
    }
    world.selected_hero = "nato";
    app.gameView.previous_level = "fuzz_before";
    app.audio.on = true;
    // Near the limit, so that a few printed lines reach it.
    for (int i = 0; i < 990; ++i) app.console.scrollback.push_back("old");

    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (true) {
        const std::size_t end = text.find('\n');
        app::runConsoleLine(app, text.substr(0, end));
        const console::Console& console = app.console;
        const bool echoLast = !console.scrollback.empty() && console.scrollback.back().rfind("> ", 0) == 0;
        check(console.scrollback.size() <= console::Console::scrollbackLimit + (echoLast ? 1 : 0));
        check(console.history.size() <= console::Console::historyLimit);
        check(console.historyCursor == console.history.size());
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return 0;
}
