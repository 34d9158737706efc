// Arbitrary lines through the console's runner on a small World with a level
// view and a battle of three fighters: no crash, the scrollback at most 1,000 lines after every
// printed line (1,001 right after an echo) and the history at most 100.
// The command words for mutations: -dict=fuzz/console_line.dict. A wait of
// more than 100 ticks is skipped: it only runs ticks, and would time out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "app/app.h"
#include "app/hosts/console_host.h"
#include "base/log.h"
#include "base/text.h"
#include "battle/state/battle_state.h"
#include "console/console.h"
#include "script/runtime/runtime.h"

namespace {

using namespace halvren;

void check(bool holds) {
    if (!holds) __builtin_trap();
}

bool longWait(std::string_view line) {
    console::ConsoleArgs args(line);
    const std::optional<std::string_view> word = args.next();
    if (!word || !text::equalsNoCase(*word, "wait")) return false;
    const Result<std::uint32_t> ticks = text::parseU32(args.next().value_or(""));
    return ticks && *ticks > 100;
}

// A variable of each kind the console's get and set tell apart.
bool addVariables(script::runtime::ScriptObject& object, script::runtime::ScriptRuntime& runtime) {
    using script::ScriptValue;
    using script::VarKind;
    const struct {
        const char* name;
        script::runtime::VarSlot slot;
    } variables[] = {
        {"hp", {ScriptValue::ofInt(10), VarKind::int_}},
        {"max_hp", {ScriptValue::ofInt(20), VarKind::int_}},
        {"level", {ScriptValue::ofInt(1), VarKind::int_}},
        {"speed", {ScriptValue::ofFloat(1.5f), VarKind::float_}},
        {"title", {ScriptValue::ofString(runtime.arena.copyText("old one")), VarKind::string}},
        {"brave", {ScriptValue::ofBool(true), VarKind::bool_}},
    };
    for (const auto& v : variables)
        if (!script::runtime::setObjectVar(object, v.name, v.slot)) return false;
    return true;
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
        (*made)->engine->in_party = f.side == battle::state::kHeroSide ? 1 : 0;
        if (!addVariables(**made, runtime)) return 0;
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
        if (!longWait(text.substr(0, end))) app::runConsoleLine(app, text.substr(0, end));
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
