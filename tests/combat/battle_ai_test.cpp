/*
 * Tests the parts an enemy's turn is planned from: reachable tiles, aim tiles, movement locks,
 * usable weapons, attack zones and the AI profile, then the planner entry itself. The first tests
 * work on bare grids made by openGrid(), while the later ones use rigs with fighters and items
 * whose script variables are set per case. Grids are stored row by row, with one array for blocked
 * tiles and one for the fighter on each tile. Rules, project mode and the planner pointer are
 * program-wide, so the order of resets and restores matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/rules/attack_zone.h"
#include "battle/state/battle_state.h"
#include "combat/ai/aim_tiles.h"
#include "combat/ai/enemy_plan.h"
#include "combat/ai/fighter_facts.h"
#include "combat/ai/profiles.h"
#include "combat/ai/reach.h"
#include "combat/tile_value.h"
#include "core/item_queries.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "script/symbols.h"
#include "support/battle_rig.h"

namespace halvren::combat::ai {
namespace {

using battle::state::AimTile;
using battle::state::BattleGrid;
using battle::state::kFreeTile;
using script::ScriptValue;
using script::VarKind;

// Both arrays hold width times height entries, with tile (x, y) at y * width + x. The cast comes
// before the multiplication, so the product is not formed in 32 bits.
BattleGrid openGrid(std::uint32_t width, std::uint32_t height) {
    BattleGrid grid;
    grid.width = width;
    grid.height = height;
    grid.flags.assign(std::size_t(width) * height, 0);
    grid.cells.assign(std::size_t(width) * height, kFreeTile);
    return grid;
}

// Any flag but zero would need its own meaning; 1 is the one used here for a blocked tile. The
// coordinates are not checked and must lie inside the grid.
void block(BattleGrid& grid, std::int32_t x, std::int32_t y) { grid.flags[std::size_t(y) * grid.width + std::size_t(x)] = 1; }
// Writes a fighter's index into the tile, replacing kFreeTile; one tile holds one fighter.
void stand(BattleGrid& grid, std::int32_t x, std::int32_t y, std::uint16_t who) {
    grid.cells[std::size_t(y) * grid.width + std::size_t(x)] = who;
}
// A reached tile holds the budget left over on arrival, so 0 still counts as reached; -1 marks a
// tile out of reach.
float at(const std::vector<float>& reach, const BattleGrid& grid, std::int32_t x, std::int32_t y) {
    return reach[std::size_t(y) * grid.width + std::size_t(x)];
}

TEST(FillReach, BudgetsDiagonalsAndOccupants) {
    BattleGrid grid = openGrid(6, 6);
    std::vector<float> reach;
    // The vector comes in empty and is sized to the grid by the fill, even when nothing can be
    // reached. A later call overwrites what an earlier one left.
    fillReach(reach, grid, 2, 2, 1, 0, -0.5f, 1.5f);
    EXPECT_EQ(reach, std::vector<float>(36, -1.0f));  // not even the start tile
    fillReach(reach, grid, 6, 2, 1, 0, 3.0f, 1.5f);
    EXPECT_EQ(reach, std::vector<float>(36, -1.0f));  // a start outside the grid

    // A straight step costs 1 and uses up the whole budget; a diagonal costs 1.5 and is too dear.
    fillReach(reach, grid, 2, 2, 1, 0, 1.0f, 1.5f);
    EXPECT_FLOAT_EQ(at(reach, grid, 2, 2), 1.0f);
    for (auto [x, y] : {std::pair{2, 1}, {3, 2}, {2, 3}, {1, 2}}) EXPECT_FLOAT_EQ(at(reach, grid, x, y), 0.0f);
    for (auto [x, y] : {std::pair{1, 1}, {3, 3}}) EXPECT_FLOAT_EQ(at(reach, grid, x, y), -1.0f);

    // Two diagonal steps on a budget of 3: exactly at 1.5, out of reach at 1.51.
    fillReach(reach, grid, 0, 0, 1, 0, 3.0f, 1.5f);
    // 3 - 1.5 - 1.5 leaves exactly 0, which is enough. At 1.51 a step the two diagonals need 3.02.
    EXPECT_FLOAT_EQ(at(reach, grid, 2, 2), 0.0f);
    fillReach(reach, grid, 0, 0, 1, 0, 3.0f, 1.51f);
    EXPECT_FLOAT_EQ(at(reach, grid, 2, 2), -1.0f);
    // The tile is still reached by one diagonal and one straight step, leaving 0.49.
    EXPECT_FLOAT_EQ(at(reach, grid, 2, 1), 3.0f - 1.51f - 1.0f);

    // The mover's own index does not stop the fill; another fighter and a blocked tile do.
    stand(grid, 1, 0, 7);
    stand(grid, 0, 1, 3);
    block(grid, 1, 1);
    // The mover is fighter 7, so its own tile at (1, 0) is open and the way leads on to (2, 0) for
    // 2 in all. From (1, 0) only 1 is left, less than the 1.5 for the diagonal to (2, 1).
    fillReach(reach, grid, 0, 0, 1, 7, 2.0f, 1.5f);
    EXPECT_FLOAT_EQ(at(reach, grid, 1, 0), 1.0f);
    EXPECT_FLOAT_EQ(at(reach, grid, 0, 1), -1.0f);
    EXPECT_FLOAT_EQ(at(reach, grid, 1, 1), -1.0f);
    EXPECT_FLOAT_EQ(at(reach, grid, 2, 0), 0.0f);
    EXPECT_FLOAT_EQ(at(reach, grid, 2, 1), -1.0f);  // a diagonal from (1, 0) costs more than is left
}

TEST(FillReach, WideFootprintsStayInsideAndNoFootprintTestsNothing) {
    BattleGrid grid = openGrid(4, 4);
    std::vector<float> reach;
    // The footprint of 2 is tested from its top-left tile, so standing on (3, 0) would need a
    // column 4 that the grid does not have. Two straight steps to (2, 0) leave 5 - 2 = 3.
    fillReach(reach, grid, 0, 0, 2, 0, 5.0f, 1.5f);
    // A 2 x 2 block never leaves the grid: its top-left stops one short of the edge.
    EXPECT_FLOAT_EQ(at(reach, grid, 2, 0), 3.0f);
    EXPECT_FLOAT_EQ(at(reach, grid, 3, 0), -1.0f);
    EXPECT_FLOAT_EQ(at(reach, grid, 0, 3), -1.0f);
    block(grid, 3, 3);
    fillReach(reach, grid, 0, 0, 2, 0, 5.0f, 1.5f);
    EXPECT_FLOAT_EQ(at(reach, grid, 2, 2), -1.0f);  // its block would cover (3, 3)
    fillReach(reach, grid, 0, 0, 0, 0, 5.0f, 1.5f);
    // Three diagonals cost 4.5 of the 5, and the last ends on the blocked tile itself.
    EXPECT_FLOAT_EQ(at(reach, grid, 3, 3), 0.5f);  // footprint 0: blocked tiles count too
}

// The reference points into the active rules, so the rules must be reset before the call and not
// while the row is in use. ADD_FAILURE does not leave the function; the first row is returned to
// give the caller something valid, which needs at least one row.
const rules::PatternRow& zoneNamed(std::string_view name) {
    for (const rules::PatternRow& row : rules::activeRules().view<rules::PatternRow>())
        if (row.name == name) return row;
    ADD_FAILURE() << name;
    return *rules::activeRules().view<rules::PatternRow>().begin();
}

// Writes each tile as x,y:variant:percent with a space after it, the last one included. The count
// is passed separately because the buffer is larger than what was written.
std::string tiles(const std::vector<AimTile>& list, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += std::to_string(list[i].x) + "," + std::to_string(list[i].y) + ":" + std::to_string(list[i].variant) + ":" +
               std::to_string(list[i].percent) + " ";
    return out;
}

TEST(ListAimTiles, PistolRaysStopAtBlocksAndFighters) {
    rules::resetRules();
    const rules::PatternRow& pistol = zoneNamed("pistol");
    BattleGrid grid = openGrid(8, 5);
    std::vector<AimTile> out(512);
    // Right to the grid's edge; the rays down and up end at its rows.
    std::size_t n = listAimTiles(grid, pistol, 1, 2, 0, true, false, out.data(), out.size());
    // The tiles come in the order right, left, down, up. The ray to the right weakens with
    // distance, 100 for three tiles and then 75, 50 and 25, and ends at column 7.
    EXPECT_EQ(tiles(out, n), "2,2:0:100 3,2:0:100 4,2:0:100 5,2:0:75 6,2:0:50 7,2:0:25 0,2:0:100 1,3:0:100 1,4:0:100 "
                             "1,1:0:100 1,0:0:100 ");
    block(grid, 4, 2);
    stand(grid, 1, 3, 5);  // another fighter
    stand(grid, 1, 1, 9);  // the mover itself
    n = listAimTiles(grid, pistol, 1, 2, 9, true, false, out.data(), out.size());
    // The blocked tile (4, 2) is left out with all behind it. The tile of fighter 5 is listed, as
    // it can be aimed at, but ends its ray; the mover at (1, 1) does not, so (1, 0) follows.
    EXPECT_EQ(tiles(out, n), "2,2:0:100 3,2:0:100 0,2:0:100 1,3:0:100 1,1:0:100 1,0:0:100 ");
    // With the sixth argument false other fighters no longer end a ray, so (1, 4) is back; the
    // blocked tile still does.
    n = listAimTiles(grid, pistol, 1, 2, 9, false, false, out.data(), out.size());
    EXPECT_EQ(tiles(out, n), "2,2:0:100 3,2:0:100 0,2:0:100 1,3:0:100 1,4:0:100 1,1:0:100 1,0:0:100 ");
    // The last argument is the room in the buffer: the list is cut there and the count returned is
    // the number written.
    n = listAimTiles(grid, pistol, 1, 2, 9, false, false, out.data(), 2);
    EXPECT_EQ(n, 2u);
}

TEST(ListAimTiles, FlameThrowerConeVariantsAndTheOwnRules) {
    rules::resetRules();
    BattleGrid grid = openGrid(6, 6);
    std::vector<AimTile> out(600);
    // One aim tile for each direction, with the variant telling them apart: 0 right, 1 left, 2
    // down, 3 up.
    std::size_t n = listAimTiles(grid, zoneNamed("flame_thrower"), 2, 3, 0, true, false, out.data(), out.size());
    EXPECT_EQ(tiles(out, n), "3,3:0:100 1,3:1:100 2,4:2:100 2,2:3:100 ");
    block(grid, 1, 3);
    n = listAimTiles(grid, zoneNamed("flame_thrower"), 0, 3, 0, true, false, out.data(), out.size());
    EXPECT_EQ(tiles(out, n), "0,4:2:100 0,2:3:100 ");  // right is blocked, left off the grid

    // A time bomb: the four free neighbours; a satellite: every unblocked tile up to the room.
    stand(grid, 2, 2, 4);
    // (1, 3) is blocked and (2, 2) is held by fighter 4, so only two neighbours remain.
    n = listAimTiles(grid, zoneNamed("time_bomb"), 2, 3, 0, true, false, out.data(), out.size());
    EXPECT_EQ(tiles(out, n), "2,4:0:100 3,3:0:100 ");
    n = listAimTiles(grid, zoneNamed("satellite"), 2, 3, 0, true, false, out.data(), out.size());
    // 36 tiles less the one blocked; the tile with the fighter and the one aimed from are both
    // counted.
    EXPECT_EQ(n, 35u);
    BattleGrid big = openGrid(30, 20);
    // The grid has 600 tiles and the buffer could take them, but the room given is 512. Tiles are
    // listed row by row, so the last, index 511, is (1, 17).
    n = listAimTiles(big, zoneNamed("satellite"), 0, 0, 0, true, false, out.data(), 512);
    EXPECT_EQ(n, 512u);
    EXPECT_EQ(out[511].x, 511 % 30);
    EXPECT_EQ(out[511].y, 511 / 30);
}

TEST(ListAimTiles, AWideZoneNeedsItsSecondTile) {
    rules::resetRules();
    rules::PatternRow wide;
    wide.wide = true;
    // Each step gives an offset from the shooter, a kind, a variant and a percent. The x step adds
    // no tile; it marks where the second tiles begin.
    rules::PatternStep steps[] = {{1, 0, rules::PatternStepKind::s, 0, 100},
                                  {0, 0, rules::PatternStepKind::x, 0, 0},
                                  {2, 0, rules::PatternStepKind::s, 1, 50},
                                  {3, 0, rules::PatternStepKind::c, 1, 50}};
    wide.steps = {steps, 4};
    BattleGrid grid = openGrid(4, 2);
    std::vector<AimTile> out(16);
    // Before the x step a tile is its own second tile; after it, (3, 0)'s
    // second tile lies past the edge and stops the ray.
    std::size_t n = listAimTiles(grid, wide, 0, 0, 0, true, true, out.data(), out.size());
    // (3, 0) is listed here as the second tile of (2, 0), with the variant and percent of that
    // step, and not by its own step, which ends the ray.
    EXPECT_EQ(tiles(out, n), "1,0:0:100 2,0:1:50 3,0:1:50 ");
    // With the seventh argument false second tiles are still tested but not listed.
    n = listAimTiles(grid, wide, 0, 0, 0, true, false, out.data(), out.size());
    EXPECT_EQ(tiles(out, n), "1,0:0:100 2,0:1:50 ");
    n = listAimTiles(grid, wide, 1, 0, 0, true, true, out.data(), out.size());
    EXPECT_EQ(tiles(out, n), "2,0:0:100 ");
    // Another fighter on a second tile ends the ray after its step.
    stand(grid, 3, 0, 4);
    n = listAimTiles(openGrid(6, 1), wide, 0, 0, 0, true, true, out.data(), out.size());
    // On the longer grid (3, 0) appears twice, first as the second tile of (2, 0) and then by its
    // own step. Duplicates are kept, so a reader must expect them.
    EXPECT_EQ(tiles(out, n), "1,0:0:100 2,0:1:50 3,0:1:50 3,0:1:50 4,0:1:50 ");
    BattleGrid held = openGrid(6, 1);
    stand(held, 3, 0, 4);
    n = listAimTiles(held, wide, 0, 0, 0, true, true, out.data(), out.size());
    EXPECT_EQ(tiles(out, n), "1,0:0:100 2,0:1:50 3,0:1:50 ");
}

// The mule carries the Immobile mark.
constexpr const char* kStillSource =
    "component Still for fighter : foundation::Immobile { }\n"
    "fighter mule { attach Still(); }\n";

// A battle rig with the mule's script added and open ground: 48 flags for a grid of 8 by 6.
struct AiRig : test::BattleRig {
    AiRig() : BattleRig(true, true, kStillSource) {
        battle().grid.flags.assign(48, 0);
    }
    // Hides the rig's own setVar in order to take a kind. The name is interned first so that
    // lookupSymbol can find it, and the slot is then written once more directly, so the stored
    // value has the very type the case gives.
    void setVar(std::string_view object, std::string_view name, ScriptValue value, VarKind kind) {
        ASSERT_TRUE(script::internName(name));
        ASSERT_TRUE(script::runtime::setObjectVar(this->object(object), name, {value, kind}));
        if (auto* slot = script::runtime::findObjectVariable(this->object(object), *script::lookupSymbol(name))) slot->value = value;
    }
};

TEST(CanMoveThisTurn, LocksMarksAndTurns) {
    struct Case {
        const char* what;
        ScriptValue moveLocked;
        std::int32_t sleep, frozen;
        bool cannotWalk, moves;
        bool immobile = false;  // the mule in place of the fox
    };
    // move_locked is read as a whole number, and anything but 0 locks: " 2 " gives 2, true gives
    // 1, and 0.5 is cut to 0. Sleep and freeze hold only while their turns are above 0, so -1 does
    // not stop the fighter.
    const Case cases[] = {
        {"free", ScriptValue::ofInt(0), 0, 0, false, true},
        {"locked", ScriptValue::ofInt(1), 0, 0, false, false},
        {"the text 0", ScriptValue::ofString("0"), 0, 0, false, true},
        {"the text 2", ScriptValue::ofString(" 2 "), 0, 0, false, false},
        {"a float under 1", ScriptValue::ofFloat(0.5f), 0, 0, false, true},
        {"true", ScriptValue::ofBool(true), 0, 0, false, false},
        {"asleep", ScriptValue::ofInt(0), 1, 0, false, false},
        {"frozen", ScriptValue::ofInt(0), 0, 2, false, false},
        {"sleep turns used up", ScriptValue::ofInt(0), -1, 0, false, true},
        {"cannot walk", ScriptValue::ofInt(0), 0, 0, true, false},
        {"Immobile, all else free", ScriptValue::ofInt(0), 0, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AiRig r;
        const char* name = c.immobile ? "mule" : "fox";
        if (c.immobile) {
            r.make("fighter", "mule");
            // The mule is added as an enemy in slot 4; the fox already has slot 2.
            r.slot("mule", battle::state::kEnemySide, 5, 4);
        }
        r.setVar(name, "move_locked", c.moveLocked, VarKind::any);
        auto& slot = r.fighter(c.immobile ? 4 : 2);
        slot.sleepTurns = c.sleep;
        slot.freezeTurns = c.frozen;
        slot.cannot_walk = c.cannotWalk;
        EXPECT_EQ(canMoveThisTurn(slot), c.moves);
    }
    AiRig r;
    EXPECT_TRUE(canMoveThisTurn(r.fighter(1)));  // no move_locked at all
}

TEST(ListHeldWeapons, OwnersThePartysPlaceRechargeAndAmmo) {
    AiRig r;
    // The world owns the engine record and the object only points to it. Each record is allocated
    // by itself, so the pointer stays good while the vector grows.
    const auto weapon = [&](std::string_view name, std::string_view owner, std::int32_t place, std::int32_t ammo) {
        r.make("item", "stone");
        auto* made = *r.rt().createObject(name, nullptr);
        r.world->engineRecords.push_back(std::make_unique<world::state::WorldObject>());
        made->engine = r.world->engineRecords.back().get();
        made->engine->kind = world::state::ObjectKind::weapon;
        r.setVar(name, "class", ScriptValue::ofInt(1), VarKind::int_);
        if (!owner.empty()) r.setVar(name, "owner", ScriptValue::ofString(owner), VarKind::string);
        r.setVar(name, "place", ScriptValue::ofInt(place), VarKind::int_);
        r.setVar(name, "ammo", ScriptValue::ofInt(ammo), VarKind::int_);
        return made;
    };
    // The colt counts for the wolf although its owner is written in capitals. The spare has no
    // owner and lies in place 200, the party's, so a hero may use it. The others drop out for the
    // wolf one by one: recharging, without ammunition 55, owned by the fox, disabled, or of a
    // class that has no attack zone.
    weapon("colt", "WOLF", 11, 0);
    weapon("spare", "", 200, -1);
    auto* spent = weapon("spent", "wolf", 11, 0);
    spent->engine->recharge_counter = 1;
    weapon("needy", "wolf", 11, 55);
    weapon("claw", "fox", 11, 0);
    auto* off = weapon("off", "wolf", 11, 0);
    off->engine->disabled = 1;
    auto* zoneless = weapon("zoneless", "wolf", 11, 0);
    r.setVar("zoneless", "class", ScriptValue::ofInt(9999), VarKind::int_);
    (void)zoneless;
    const auto names = [&](const HeldWeapons& held) {
        std::string s;
        for (const script::runtime::ScriptObject* weapon : held) s += std::string(weapon->name) + " ";
        return s;
    };
    EXPECT_EQ(names(listHeldWeapons(*r.world, r.fighter(0))), "colt spare ");
    EXPECT_EQ(names(listHeldWeapons(*r.world, r.fighter(2))), "claw ");  // an enemy never takes the party's
    // The ammunition the needy weapon asks for, in the hero's hands.
    auto* shells = *r.rt().createObject("shells", nullptr);
    r.world->engineRecords.push_back(std::make_unique<world::state::WorldObject>());
    shells->engine = r.world->engineRecords.back().get();
    shells->engine->kind = world::state::ObjectKind::item;
    // The weapon's ammo value 55 is matched against this classic_id, and the item must belong to
    // the same fighter.
    r.setVar("shells", "classic_id", ScriptValue::ofInt(55), VarKind::int_);
    r.setVar("shells", "owner", ScriptValue::ofString("wolf"), VarKind::string);
    EXPECT_EQ(names(listHeldWeapons(*r.world, r.fighter(0))), "colt spare ");  // no `count`: none held
    r.setVar("shells", "count", ScriptValue::ofInt(1), VarKind::int_);
    EXPECT_EQ(names(listHeldWeapons(*r.world, r.fighter(0))), "colt spare needy ");
}

TEST(AttackZoneValue, ProjectZoneThenClassNumber) {
    AiRig r;
    auto& stone = r.object("stone");
    // With neither a zone nor a class variable the answer is null, so callers must test it.
    EXPECT_EQ(battle::immunity::attackZoneValue(stone), nullptr);
    r.setVar("stone", "class", ScriptValue::ofInt(4), VarKind::int_);
    ASSERT_NE(battle::immunity::attackZoneValue(stone), nullptr);
    EXPECT_EQ(battle::immunity::attackZoneValue(stone)->name, "flame_thrower");
    struct Case {
        ScriptValue zone;
        const char* name;
    };
    // attack_zone is read as a whole number, so 5.9 gives 5 and true gives 1. A result of 0, from
    // the number 0 or from a text like "x", does not name a zone, and class 4 decides again.
    const Case cases[] = {{ScriptValue::ofInt(1), "pistol"},       {ScriptValue::ofString(" 11 "), "grenade"},
                          {ScriptValue::ofFloat(5.9f), "rocket_launcher"}, {ScriptValue::ofBool(true), "pistol"},
                          {ScriptValue::ofInt(0), "flame_thrower"},  {ScriptValue::ofString("x"), "flame_thrower"}};
    for (const Case& c : cases) {
        r.setVar("stone", "attack_zone", c.zone, VarKind::any);
        ASSERT_NE(battle::immunity::attackZoneValue(stone), nullptr);
        EXPECT_EQ(battle::immunity::attackZoneValue(stone)->name, c.name);
    }
    rules::setProjectMode(false);
    EXPECT_EQ(battle::immunity::attackZoneValue(stone)->name, "flame_thrower");  // outside a project: the class
    // The mode is not part of the rig and would carry over to whatever runs next.
    rules::setProjectMode(true);
}

TEST(ResolveAiProfile, WakefulFromTheScoringRowAndTheAnswer) {
    {
        AiRig r;
        // Vardun's rows: class 6 plans by the smokerider's scoring.
        rules::setProjectMode(false);
        // The reset comes after the rig is built, so the built-in rows are the ones in force for
        // the checks below.
        rules::resetRules();
        EXPECT_FALSE(resolveAiProfile(*r.world, r.object("fox"), true).scoring.wakeful);
        EXPECT_EQ(resolveAiProfile(*r.world, r.object("fox"), true).values.scoring, "generic");
        r.setVar("fox", "battle_class", ScriptValue::ofInt(6), VarKind::int_);
        EXPECT_TRUE(resolveAiProfile(*r.world, r.object("fox"), true).scoring.wakeful);  // the smokerider's scoring
        EXPECT_FALSE(resolveAiProfile(*r.world, r.object("fox"), false).scoring.wakeful);  // a hero plans by class 0
        rules::setProjectMode(true);
    }
    AiRig answered;
    const char* source =
        "component Dozer for Enemy { fn AiProfile() { return foundation::AiProfile(scoring = \"smokerider\", wakeful = false); } }\n"
        "component Riser for Enemy { fn AiProfile() { return foundation::AiProfile(wakeful = true); } }\n"
        "fighter dozer { battle_class = 6; attach Dozer(); }\n"
        "fighter riser { attach Riser(); }\n";
    test::BattleRig rig(true, true, source);
    rig.make("fighter", "dozer");
    rig.make("fighter", "riser");
    for (std::string_view name : {"dozer", "riser"}) {
        auto& object = rig.object(name);
        // Both components are declared for Enemy: the role is set, and then the method set is
        // rebuilt to take in their AiProfile methods.
        ASSERT_TRUE(script::runtime::setFighterRole(rig.rt(), object, script::runtime::kEnemyRole, true));
        script::runtime::recomputeMethodSet(rig.rt(), object);
    }
    // The answer names the smokerider's scoring, which is wakeful by its row, and turns wakeful
    // off itself, so the answer has the last word. The riser shows the other direction: generic
    // scoring made wakeful by the answer alone.
    EXPECT_FALSE(resolveAiProfile(*rig.world, rig.object("dozer"), true).scoring.wakeful);
    EXPECT_EQ(resolveAiProfile(*rig.world, rig.object("dozer"), true).values.scoring, "smokerider");
    EXPECT_TRUE(resolveAiProfile(*rig.world, rig.object("riser"), true).scoring.wakeful);
}

TEST(AiVariables, ReadAsIntsOrSlots) {
    AiRig r;
    auto& fox = r.object("fox");
    // A variable that is not there reads as 0.
    EXPECT_EQ(aiModeValue(fox), 0);
    r.setVar("fox", "ai_mode", ScriptValue::ofString(" 2"), VarKind::string);
    r.setVar("fox", "battle_class", ScriptValue::ofFloat(14.7f), VarKind::float_);
    r.setVar("fox", "place", ScriptValue::ofInt(200), VarKind::int_);
    r.setVar("fox", "move_locked", ScriptValue::ofBool(true), VarKind::bool_);
    // The readers turn what is stored into whole numbers: the text " 2" gives 2 and 14.7 is cut to
    // 14.
    EXPECT_EQ(aiModeValue(fox), 2);
    EXPECT_EQ(battleClassValue(fox), 14);
    EXPECT_EQ(core::placeValue(fox), 200);
    // This one gives back the slot itself, so the value keeps its own kind and the caller has to
    // convert it.
    ASSERT_NE(moveLockedSlot(fox), nullptr);
    EXPECT_EQ(moveLockedSlot(fox)->value.kind, script::ValueKind::bool_);
}

TEST(TileValue, OneListPerTileWhileTheBattleRuns) {
    AiRig r;
    auto first = tileValue(*r.world, 3, 2);
    auto again = tileValue(*r.world, 3, 2);
    auto other = tileValue(*r.world, 7, 5);
    ASSERT_TRUE(first && again && other);
    // The item pointers are compared, not the contents: asking twice for one tile must give the
    // very same list, with x first and y second.
    EXPECT_EQ(first->payload.list.items, again->payload.list.items);
    EXPECT_NE(first->payload.list.items, other->payload.list.items);
    EXPECT_EQ(first->payload.list.items[0].payload.i, 3);
    EXPECT_EQ(first->payload.list.items[1].payload.i, 2);
    EXPECT_EQ(other->payload.list.items[0].payload.i, 7);
    EXPECT_EQ(other->payload.list.items[1].payload.i, 5);
    // Outside the grid, and outside a battle: a new list each time.
    auto outside = tileValue(*r.world, 8, 0);
    auto outsideAgain = tileValue(*r.world, 8, 0);
    ASSERT_TRUE(outside && outsideAgain);
    EXPECT_NE(outside->payload.list.items, outsideAgain->payload.list.items);
    EXPECT_EQ(outside->payload.list.items[0].payload.i, 8);
    // The tile already has a list from the battle, yet once the battle is off the call makes a new
    // one.
    r.world->inBattle = false;
    auto off = tileValue(*r.world, 3, 2);
    ASSERT_TRUE(off);
    EXPECT_NE(off->payload.list.items, first->payload.list.items);
    // Comes last, after the final comparison with the lists that belong to the battle.
    battle::state::releaseBattleLists(r.battle());
    EXPECT_EQ(r.battle().tile_lists, nullptr);
}

// Kept outside the test because the planner is a plain function pointer and cannot carry a plan
// with it.
battle::state::AiPlan handed;
// Copies the prepared plan, then puts the fighter's index in the score so that the test can see
// whom it was asked for.
Status handedPlanner(battle::state::AiPlan& plan, battle::state::BattleState&, world::state::World&, std::uint16_t fighter) {
    plan = handed;
    plan.score = fighter;
    return {};
}

TEST(PlanEnemyTurn, ASetPlannerAnswersInPlaceOfTheAi) {
    AiRig r;
    battle::state::AiPlan plan;
    // Index 40 is beyond the fighters of the battle. That is no error: the call succeeds with a
    // plan of no steps and the lowest possible score.
    ASSERT_TRUE(planEnemyTurn(plan, r.battle(), *r.world, 40));
    EXPECT_EQ(plan.path_length, 0u);  // past the list: the empty plan
    EXPECT_EQ(plan.score, INT32_MIN);

    handed.has_strike = true;
    handed.path[0] = {1, 4};
    handed.path[1] = {2, 4};
    handed.path_length = 2;
    setEnemyPlanner(&handedPlanner);
    ASSERT_TRUE(planEnemyTurn(plan, r.battle(), *r.world, 2));
    // Cleared straight after the call and before the checks, since the pointer outlives the test
    // and would answer for later ones.
    setEnemyPlanner(nullptr);
    EXPECT_TRUE(plan.has_strike);
    EXPECT_EQ(plan.path_length, 2u);
    // The score is the index passed in, which shows that the plan came from the set planner.
    EXPECT_EQ(plan.score, 2);
}

}  // namespace
}  // namespace halvren::combat::ai
