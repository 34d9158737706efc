/*
 * Builds a small project world with a running battle and gives tests short ways to act on it. The
 * constructor compiles the script blocks, makes an object from each named block, then fills in the
 * battle state by hand and seats the fighters. Afterwards tests call natives by name with wolf as
 * self and read or set object variables. The project mode switch is global, so the destructor
 * turns it off again.
 */
#include "support/battle_rig.h"

#include <gtest/gtest.h>

#include "rules/rules.h"
#include "script/registry.h"
#include "script/symbols.h"
#include "support/script_rig.h"
#include "world/objects/block_objects.h"
#include "world/levels/script_stage.h"

namespace halvren::test {

namespace {

constexpr const char* kFighters =
    "component Nurse for fighter {\n"
    "    fn Heal() { fighter::SetHp(\"wolf\", 9); }\n"
    "    fn Free() { return battle::IsFreeTile(-1, 0); }\n"
    "}\n"
    "fighter wolf { hp = 10; level = 1; experience = 4; attach Nurse(); }\n"
    "fighter bear { hp = 20; footprint_tiles = 4; }\n"
    "fighter fox { hp = 5; }\n"
    "fighter owl { hp = 2; }\n"
    "item stone { }\n";

}  // namespace

BattleRig::BattleRig(bool inBattle, bool grid, std::string extraSource) {
    rules::setProjectMode(true);
    sources.push_back({"fighters.hvs", std::string(kFighters) + extraSource});
    EXPECT_TRUE(world::runScriptStage(*world, &sources, world::LevelStartOptions{}, world->source_names))
        << world->lastScriptFault.line << ": " << world->lastScriptFault.message;
    for (std::string_view name : {"wolf", "bear", "fox", "owl"}) make("fighter", name);
    make("item", "stone");
    // Only the world's map depends on this flag; the battle's own 8 by 6 grid is set up either
    // way.
    if (grid) {
        data::GridMap& map = world->geometry.grid;
        map.present = true;
        map.centerX = 100;
        map.centerY = 200;
        map.centerZ = 3;
        map.xSize = 32;
        map.ySize = 16;
        map.width = 8;
        map.height = 6;
    }
    world->inBattle = inBattle;
    world->battle = std::make_unique<battle::state::BattleState>();
    battle::state::BattleState& b = *world->battle;
    b.running = true;
    // The log must exist before log() is called, since that reads through the optional without a
    // check.
    b.log.emplace();
    b.turn = 4;
    b.grid.width = 8;
    b.grid.height = 6;
    // 8 by 6 tiles make 48 cells, stored row by row. They must be in place before the slot calls
    // below, which write into them.
    b.grid.cells.assign(48, battle::state::kFreeTile);
    b.blockedTiles.assign(48, 0);
    // The order sets the indices that fighter(i) takes: wolf 0, bear 1, fox 2, owl 3.
    slot("wolf", battle::state::kHeroSide, 1, 1);
    slot("bear", battle::state::kEnemySide, 4, 1);
    slot("fox", battle::state::kEnemySide, 1, 4);
    slot("owl", battle::state::kNeutralSide, 2, 2);
}

BattleRig::~BattleRig() {
    // Members are destroyed only after this body ends, so the world is released here, while
    // project mode is still on.
    world.reset();
    rules::setProjectMode(false);
}

// A failed assertion leaves only this method; the constructor carries on with the next name.
void BattleRig::make(std::string_view kind, std::string_view name) {
    auto found = script::findBlockOfKind(world->registry, "", kind, name);
    ASSERT_TRUE(found) << name;
    auto made = world::createObjectFromBlock(*world, found->module, *found->block, {}, {}, nullptr);
    ASSERT_TRUE(made && *made != nullptr) << name;
}

void BattleRig::slot(std::string_view name, std::uint8_t side, std::int32_t x, std::int32_t y) {
    battle::state::FighterSlot entry;
    entry.object = &object(name);
    entry.side = side;
    entry.tileX = x;
    entry.tileY = y;
    // The cell stores the index the fighter is about to get, so it is written before the push. For
    // bear at (4, 1) that is cell 1 * 8 + 4 = 12, holding 1. The tile must lie inside the grid.
    battle().grid.cells[std::size_t(y) * battle().grid.width + std::size_t(x)] =
        static_cast<std::uint16_t>(battle().fighters.size());
    battle().fighters.push_back(entry);
}

// The result is a reference, so an object of this name has to exist.
script::runtime::ScriptObject& BattleRig::object(std::string_view name) {
    script::runtime::ScriptObject* found = script::runtime::objectByName(rt(), name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

script::ScriptValue BattleRig::call(std::string_view name, std::vector<script::ScriptValue> args) {
    auto id = script::internName(name);
    EXPECT_TRUE(id);
    auto answer = script::runtime::callByName(rt(), &object("wolf"), *id, name, args.data(),
                                              static_cast<std::uint32_t>(args.size()), nullptr);
    EXPECT_TRUE(answer) << name;
    // A failed call is reported as a test failure and then reads as nil, so the test can go on.
    return answer ? *answer : script::ScriptValue::nil();
}

std::string BattleRig::said(std::string_view name, std::vector<script::ScriptValue> args) {
    return valueString(call(name, std::move(args)));
}

std::string BattleRig::var(std::string_view name, std::string_view variable) {
    // Looking the name up instead of interning it keeps a mere question from adding a symbol.
    auto id = script::lookupSymbol(variable);
    const script::runtime::VarSlot* slot = id ? script::runtime::findObjectVariable(object(name), *id) : nullptr;
    return slot != nullptr ? valueString(slot->value) : "missing";
}

void BattleRig::setVar(std::string_view name, std::string_view variable, script::ScriptValue value) {
    // Values that are neither float nor string are stored with the int_ kind.
    script::VarKind kind = script::VarKind::int_;
    if (value.kind == script::ValueKind::float_) kind = script::VarKind::float_;
    if (value.kind == script::ValueKind::string) {
        kind = script::VarKind::string;
        // The copy lives in the runtime's arena, so the caller's string may go away after the
        // call.
        value = script::ScriptValue::ofString(rt().arena.copyText(value.payload.s));
    }
    const std::optional<script::SymbolId> id = script::lookupSymbol(variable);
    // An existing slot is replaced whole, so the variable can change its kind too.
    if (script::runtime::VarSlot* slot = id ? script::runtime::findObjectVariable(object(name), *id) : nullptr) {
        *slot = {value, kind};
        return;
    }
    ASSERT_TRUE(script::runtime::setObjectVar(object(name), rt().arena.copyText(variable), {value, kind}));
}

}  // namespace halvren::test
