#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/program_random.h"
#include "battle/state/battle_state.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "world/levels/battle_start.h"
#include "world/objects/enlistment.h"
#include "world/levels/level_runtime.h"
#include "script/runtime/trait_calls.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/extra_store.h"
#include "support/row_calls.h"
#include "world/state/world.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;
using battle::state::BattleState;

// A bare World with a battle grid of cells 32 units wide at the origin;
// fighters are made by hand, with Vardun's data (no rule weapons).
class Enlistment : public ::testing::Test {
protected:
    void SetUp() override { grid(4, 3); }
    void TearDown() override { rules::resetRules(); }

    void grid(std::uint32_t width, std::uint32_t height) {
        data::GridMap& g = world.geometry.grid;
        g.present = true;
        g.width = width;
        g.height = height;
        g.xSize = g.ySize = 32.0f;
        g.cells.assign(std::size_t(width) * height, 0);
        battle.grid.width = width;
        battle.grid.height = height;
        battle.grid.cells.assign(std::size_t(width) * height, battle::state::kFreeTile);
    }
    state::WorldObject& record(ScriptObject& object) {
        world.engineRecords.push_back(std::make_unique<state::WorldObject>());
        object.engine = world.engineRecords.back().get();
        return *object.engine;
    }
    // A placed actor with a walk range, standing at (x, y).
    ScriptObject& fighter(std::string_view name, float x, float y, int footprintTiles = 1) {
        ScriptObject& f = **world.runtime->createObject(name, nullptr);
        state::WorldObject& r = record(f);
        r.kind = state::ObjectKind::actor;
        r.placed = 1;
        EXPECT_TRUE(setObjectVar(f, "walk_range", {ScriptValue::ofInt(2), VarKind::int_}));
        EXPECT_TRUE(setObjectVar(f, "x", {ScriptValue::ofFloat(x), VarKind::float_}));
        EXPECT_TRUE(setObjectVar(f, "y", {ScriptValue::ofFloat(y), VarKind::float_}));
        EXPECT_TRUE(setObjectVar(f, "z", {ScriptValue::ofFloat(0), VarKind::float_}));
        EXPECT_TRUE(setObjectVar(f, "footprint_tiles", {ScriptValue::ofInt(footprintTiles), VarKind::int_}));
        return f;
    }
    const battle::state::FighterSlot* slotOf(const BattleState& b, const ScriptObject& object) {
        for (const auto& slot : b.fighters)
            if (slot.object == &object) return &slot;
        return nullptr;
    }

    state::World world;
    BattleState battle;
};

// Footprint and tile from the position: a square of 2 whose centre stands
// one cell from the origin starts at tile (0, 0); its tiles carry its slot,
// and it is moved to the centre of its square.
TEST_F(Enlistment, FootprintTileAndOccupants) {
    struct Case {
        float x, y;
        int tiles;
        int footprint, column, row;
    };
    const Case cases[] = {
        {32, 32, 4, 2, 0, 0}, {16, 16, 1, 1, 0, 0}, {80, 48, 1, 1, 2, 1}, {48, 48, 9, 3, 0, 0}, {32, 32, 3, 1, 1, 1},
    };
    ScriptObject* previous = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tiles);
        if (previous != nullptr) previous->engine->disabled = 1;  // one fighter per battle
        battle = BattleState{};
        grid(4, 3);
        ScriptObject& f = fighter("f" + std::to_string(&c - cases), c.x, c.y, c.tiles);
        previous = &f;
        auto added = enlistFighters(battle, world);
        ASSERT_TRUE(added);
        EXPECT_TRUE(*added);
        ASSERT_EQ(battle.fighters.size(), 1u);
        const auto& slot = battle.fighters[0];
        EXPECT_EQ(int(slot.footprint), c.footprint);
        EXPECT_EQ(slot.tileX, c.column);
        EXPECT_EQ(slot.tileY, c.row);
        EXPECT_EQ(int(slot.joined), 1);
        std::size_t occupied = 0;
        for (std::uint16_t cell : battle.grid.cells) occupied += cell == 0 ? 1 : 0;
        EXPECT_EQ(occupied, std::size_t(c.footprint * c.footprint));
        EXPECT_EQ(battle.grid.cells[std::size_t(c.row) * 4 + std::size_t(c.column)], 0);
        const Point3 at = positionOf(f);
        EXPECT_FLOAT_EQ(at.x, (float(c.column) + float(c.footprint) / 2) * 32.0f);
        EXPECT_FLOAT_EQ(at.y, (float(c.row) + float(c.footprint) / 2) * 32.0f);
    }
}

// The side rules: party membership wins, then the side override, then a
// hero outside the party; obstacles are neutral; the fourth side by override.
TEST_F(Enlistment, SidesFromTheFightersFlags) {
    struct Case {
        const char* name;
        std::uint8_t inParty, hero, obstacle, battleSide;
        int outsideParty;  // -1: no such variable
        std::uint8_t side;
    };
    const Case cases[] = {
        {"party_hero_side2", 1, 1, 0, 2, -1, battle::state::kHeroSide},
        {"override_hero", 0, 0, 0, 1, -1, battle::state::kHeroSide},
        {"hero_outside", 0, 1, 0, 0, 1, battle::state::kHeroSide},
        {"hero_outside_0", 0, 1, 0, 0, 0, battle::state::kEnemySide},
        {"crate", 0, 0, 1, 0, -1, battle::state::kNeutralSide},
        {"crate_side2", 0, 0, 1, 2, -1, battle::state::kNeutralSide},
        {"civilian", 0, 0, 0, 2, -1, battle::state::kCivilianSide},
        {"plain", 0, 0, 0, 0, -1, battle::state::kEnemySide},
    };
    float x = 16;
    for (const Case& c : cases) {
        ScriptObject& f = fighter(c.name, x, 16);
        x = x >= 100 ? 16 : x + 32;
        state::WorldObject& r = *f.engine;
        r.in_party = c.inParty;
        r.hero = c.hero;
        r.obstacle = c.obstacle;
        r.battle_side = c.battleSide;
        if (c.outsideParty >= 0) {
            ASSERT_TRUE(setObjectVar(f, "outside_party", {ScriptValue::ofInt(c.outsideParty), VarKind::int_}));
        }
    }
    ASSERT_TRUE(enlistFighters(battle, world));
    ASSERT_EQ(battle.fighters.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(int(battle.fighters[i].side), int(cases[i].side)) << cases[i].name;
}

// Who is not taken: not an actor, disabled, off, without a walk range, gone,
// neither placed nor appearing later, off the grid. A second call adds
// nothing and answers false; the appear-later fighter takes its appear tile
// but no grid cell.
TEST_F(Enlistment, OnlyNewFightersOnTheGrid) {
    fighter("item", 16, 16).engine->kind = state::ObjectKind::item;
    fighter("disabled", 16, 16).engine->disabled = 1;
    fighter("off", 16, 16).active = 0;
    fighter("gone", 16, 16).engine->battle_gone = 1;
    fighter("unplaced", 16, 16).engine->placed = 0;
    fighter("west", -40, 16);
    fighter("south", 16, 200);
    ScriptObject& bare = **world.runtime->createObject("no_range", nullptr);
    record(bare).kind = state::ObjectKind::actor;
    bare.engine->placed = 1;
    ScriptObject& later = fighter("later", -500, -500);
    later.engine->placed = 0;
    later.engine->appear_later = {3, 2, 7, 9, 1};
    ScriptObject& wolf = fighter("wolf", 16, 16);

    auto first = enlistFighters(battle, world);
    ASSERT_TRUE(first);
    EXPECT_TRUE(*first);
    ASSERT_EQ(battle.fighters.size(), 2u);
    const auto* appearing = slotOf(battle, later);
    ASSERT_NE(appearing, nullptr);
    EXPECT_EQ(appearing->tileX, 3);
    EXPECT_EQ(appearing->tileY, 2);
    EXPECT_EQ(appearing->appearFirst, 7);
    EXPECT_EQ(appearing->appearSecond, 9);
    EXPECT_EQ(int(appearing->appearLater), 1);
    EXPECT_EQ(battle.grid.cells[2 * 4 + 3], battle::state::kFreeTile);
    EXPECT_FLOAT_EQ(positionOf(later).x, 3.5f * 32.0f);  // moved all the same
    ASSERT_NE(slotOf(battle, wolf), nullptr);
    EXPECT_EQ(battle.grid.cells[0], 1);

    auto second = enlistFighters(battle, world);
    ASSERT_TRUE(second);
    EXPECT_FALSE(*second);
    EXPECT_EQ(battle.fighters.size(), 2u);
}

// At most 32 fighters: the 33rd is left out, and so is any later call's.
TEST_F(Enlistment, ThirtyTwoFightersAtMost) {
    grid(8, 5);
    for (int i = 0; i < 33; ++i) fighter("f" + std::to_string(i), 16.0f + 32.0f * float(i % 8), 16.0f + 32.0f * float(i / 8));
    ASSERT_TRUE(enlistFighters(battle, world));
    EXPECT_EQ(battle.fighters.size(), 32u);
    EXPECT_EQ(slotOf(battle, *world.runtime->objects[32]), nullptr);
    auto again = enlistFighters(battle, world);
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again);
}

// Obstacles read their explodable and movable variables.
TEST_F(Enlistment, ObstacleBytes) {
    ScriptObject& barrel = fighter("barrel", 16, 16);
    barrel.engine->obstacle = 1;
    ASSERT_TRUE(setObjectVar(barrel, "explosive", {ScriptValue::ofInt(1), VarKind::int_}));
    ASSERT_TRUE(setObjectVar(barrel, "movable", {ScriptValue::ofString(" 2 "), VarKind::string}));
    ScriptObject& rock = fighter("rock", 48, 16);
    rock.engine->obstacle = 1;
    ASSERT_TRUE(setObjectVar(rock, "explodable", {ScriptValue::ofBool(false), VarKind::bool_}));
    ASSERT_TRUE(setObjectVar(rock, "explosive", {ScriptValue::ofInt(1), VarKind::int_}));
    ASSERT_TRUE(enlistFighters(battle, world));
    ASSERT_EQ(battle.fighters.size(), 2u);
    EXPECT_EQ(int(battle.fighters[0].explodable), 1);
    EXPECT_EQ(int(battle.fighters[0].movable), 1);
    EXPECT_EQ(int(battle.fighters[1].explodable), 0);
    EXPECT_EQ(int(battle.fighters[1].movable), 0);
}

// The generated class of a rule weapon, line by line.
TEST(RuleWeaponClass, SevenLines) {
    EXPECT_EQ(ruleWeaponClassText("knife", "f"),
              "#include Weapon.s\nfunction init()\n{\n#include knife.ss\n  Owner=\"f\";\n  place=10;\n};\n");
}

// Rule weapons in project mode without a block hook (a package over
// Vardun's levels): a cw_ weapon of its class script owned by the fighter,
// another of a generated class naming its owner; the rank-best row's attack
// values; the battle-log lines. Enlisting again makes nothing more.
TEST_F(Enlistment, RuleWeaponsFromClassTexts) {
    rules::resetRules();
    rules::setProjectMode(true);
    script::Arena& arena = rules::rulesArena();
    const char* rows =
        "MonsterAttack(fighter = \"f\", weapon = \"cw_knife\", give = true, anim = \"a\", hit_delay = 1, max_damage = 5);"
        " MonsterAttack(fighter = \"f\", weapon = \"knife\", give = true, anim = \"a\", hit_delay = 1, max_damage = 7);"
        " MonsterAttack(fighter = \"f\", anim = \"a\", hit_delay = 1, max_damage = 9);"
        " MonsterAttack(fighter = \"other\", weapon = \"axe\", give = true, anim = \"a\", hit_delay = 1);";
    for (const script::ExprNode* call : testing::parseRowCalls(arena, rows)) {
        rules::RowError code = rules::RowError::notAValue;
        ASSERT_TRUE(rules::parseRuleRow(arena, rules::rulesBuilder(), *call, code)) << rules::rowErrorText(code);
    }
    // The built-in Pattern rows give the weapons their attack zone.
    rules::Rules record = rules::rulesBuilder().record();
    record.slots[std::size_t(rules::RuleSlot::Pattern)] = rules::builtinRules().slot(rules::RuleSlot::Pattern);
    ASSERT_TRUE(rules::installRules(record));
    ASSERT_TRUE(installLevelRuntime(world, world.source_names));
    world.block_hook = nullptr;
    world.class_texts["Weapon.s"] = "string owner;\nint place;\nint attack_zone;\nint max_damage;\n";
    // Both weapons have an attack zone: the owner's weapons are the ones with one.
    world.class_texts["cw_knife.s"] = "#include Weapon.s\nfunction init()\n{\n  attack_zone = 1;\n};\n";
    world.class_texts["knife.ss"] = "attack_zone = 1;\n";
    battle.log.emplace();
    fighter("f", 16, 16);
    auto enlisted = enlistFighters(battle, world);
    ASSERT_TRUE(enlisted) << errorName(enlisted.error()) << world.runtime->fault.message << battle.log->text();
    EXPECT_EQ(battle.log->text(), "  f gets f_cw_knife (rules)\n  f gets f_knife (rules)\n");
    ScriptObject* cw = objectByName(*world.runtime, "f_cw_knife");
    ScriptObject* knife = objectByName(*world.runtime, "f_knife");
    ASSERT_NE(cw, nullptr);
    ASSERT_NE(knife, nullptr);
    EXPECT_EQ(cw->cls->sourcePath, "cw_knife.s");
    EXPECT_EQ(knife->cls->sourcePath, "hv_f_knife.wpn");
    auto var = [](ScriptObject& o, std::string_view name) {
        const VarSlot* slot = findObjectVariable(o, *lookupSymbol(name));
        std::string out;
        if (slot != nullptr) writeValue(out, slot->value);
        return out;
    };
    EXPECT_EQ(var(*cw, "owner"), "\"f\"");
    EXPECT_EQ(var(*knife, "owner"), "\"f\"");
    EXPECT_EQ(var(*cw, "max_damage"), "5");
    // The generated class is named hv_f_knife: no row names it, so the row
    // for every weapon of the fighter applies.
    EXPECT_EQ(var(*knife, "max_damage"), "9");
    EXPECT_EQ(objectClassName(*world.runtime, knife->cls), "hv_f_knife");
    // The weapon the fighter strikes with is one of its own.
    EXPECT_EQ(battle.fighters[0].weapon, cw);
    battle.log.emplace();
    auto again = enlistFighters(battle, world);
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again);
    EXPECT_EQ(battle.log->text(), "");
}

class LevelBattle : public Enlistment {};

// No battle grid: no battle. A grid of no columns: a battle with empty maps.
TEST_F(LevelBattle, GridlessAndEmptyGrids) {
    world.geometry.grid.present = false;
    ASSERT_TRUE(buildLevelBattle(world));
    EXPECT_FALSE(world.inBattle);
    EXPECT_EQ(world.battle, nullptr);

    grid(0, 3);
    ASSERT_TRUE(buildLevelBattle(world));
    ASSERT_TRUE(world.inBattle);
    const BattleState& b = *world.battle;
    EXPECT_EQ(b.grid.width, 0u);
    EXPECT_EQ(b.grid.height, 3u);
    EXPECT_TRUE(b.grid.cells.empty());
    EXPECT_TRUE(b.reachMap.empty());
    EXPECT_TRUE(b.runnerReach.empty());
    EXPECT_TRUE(b.blockedTiles.empty());
    EXPECT_TRUE(b.gasTurns.empty());
    EXPECT_EQ(b.plannerTable.size(), 1024u);
    EXPECT_EQ(b.transformCountdown, -10);
    EXPECT_EQ(b.dialogCountdown, -10);
    EXPECT_EQ(int(b.opening), 1);
}

// The tile maps of a grid, enlisted fighters, and objects marked as
// appeared put on the grid as neutral slots, each with an appear entry; the
// 33rd is left out. Weapons' recharge counters start at 0.
TEST_F(LevelBattle, SpawnedFightersAppearUpToThirtyTwo) {
    grid(8, 5);
    world.geometry.grid.cells[1] = 1;
    fighter("wolf", 16, 16);
    for (int i = 0; i < 33; ++i) {
        ScriptObject& spawned = **world.runtime->createObject("s" + std::to_string(i), nullptr);
        record(spawned).appeared = 1;
        const float x = 16.0f + 32.0f * float((i + 1) % 8), y = 16.0f + 32.0f * float((i + 1) / 8);
        ASSERT_TRUE(setObjectVar(spawned, "x", {ScriptValue::ofFloat(x), VarKind::float_}));
        ASSERT_TRUE(setObjectVar(spawned, "y", {ScriptValue::ofFloat(y), VarKind::float_}));
    }
    ScriptObject& gone = **world.runtime->createObject("gone", nullptr);
    record(gone).appeared = 1;
    gone.engine->disabled = 1;
    ScriptObject& gun = **world.runtime->createObject("gun", nullptr);
    record(gun).kind = state::ObjectKind::weapon;
    gun.engine->recharge_counter = 3;

    ASSERT_TRUE(buildLevelBattle(world));
    ASSERT_TRUE(world.inBattle);
    const BattleState& b = *world.battle;
    EXPECT_EQ(b.grid.flags.size(), 40u);
    EXPECT_EQ(int(b.grid.flags[1]), 1);
    EXPECT_EQ(b.reachMap, std::vector<float>(40, -1.0f));
    ASSERT_EQ(b.fighters.size(), 32u);
    ASSERT_EQ(b.appearList.size(), 31u);
    for (std::size_t i = 0; i < b.appearList.size(); ++i) {
        const auto& entry = b.appearList[i];
        EXPECT_EQ(entry.number, i + 1);
        EXPECT_EQ(entry.slot, i + 1);
        const auto& slot = b.fighters[entry.slot];
        EXPECT_EQ(slot.object, entry.object);
        EXPECT_EQ(int(slot.side), int(battle::state::kNeutralSide));
        EXPECT_EQ(int(slot.joined), 1);
        EXPECT_EQ(b.grid.cells[std::size_t(slot.tileY) * 8 + std::size_t(slot.tileX)], entry.slot);
    }
    EXPECT_EQ(b.appearList.back().object->name, "s30");
    EXPECT_EQ(gun.engine->recharge_counter, 0);
}

// The fallback track: none when the level has a voice file of its name;
// the boss text when `boss` is set; else a word of the battle text by the
// seeded generator, each word reachable.
TEST_F(LevelBattle, BattleMusicFallback) {
    ScriptObject& level = **world.runtime->createObject("arena", nullptr);
    ASSERT_TRUE(setObjectVar(level, "boss", {ScriptValue::ofString(" 1 "), VarKind::string}));
    world.level_object = &level;
    world.level_name = "arena";
    pickBattleMusic(world);
    EXPECT_EQ(world.battle_music_fallback, "battle3");

    findObjectVariable(level, *lookupSymbol("boss"))->value = ScriptValue::ofInt(0);
    std::set<std::string> seen;
    programRandomState() = 12345;
    for (int i = 0; i < 40; ++i) {
        const std::uint32_t before = programRandomState();
        pickBattleMusic(world);
        const std::int32_t r = randomValue(randomStep(before));
        EXPECT_EQ(world.battle_music_fallback, r % 2 == 0 ? "battle" : "battle2");
        seen.insert(world.battle_music_fallback);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"battle", "battle2"}));

    static std::string asked;
    world.data_source.hasVoice = [](void*, std::string_view name) {
        asked = std::string(name);
        return true;
    };
    pickBattleMusic(world);
    EXPECT_EQ(asked, "arena.mp3");
    EXPECT_EQ(world.battle_music_fallback, "");
}

}  // namespace
}  // namespace halvren::world
