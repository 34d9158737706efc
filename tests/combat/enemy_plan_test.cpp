// The enemy planner over small battles: worked plans, the plan's edge
// cases, and the pruned search against the literal one.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "battle/state/battle_state.h"
#include "combat/ai/enemy_plan.h"
#include "combat/ai/reach.h"
#include "rules/row_load.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "script/traits.h"
#include "support/battle_rig.h"
#include "support/failing_allocation.h"
#include "support/row_calls.h"

namespace halvren::combat::ai {
namespace {

using battle::state::AiPlan;
using battle::state::kFreeTile;
using script::ScriptValue;

// The rig's fighters on a grid of our own: every slot cleared, then placed.
constexpr const char* kPlanSource =
    "component Judge for Enemy { fn ScoreTarget(occupant, weapon, score) { return score + 7; } }\n"
    "component Picky for weapon { fn CanAim(user, tile) { return tile[0] != 2; } }\n"
    "component Fond for Enemy { fn ScoreTile(tile, occupant, weapon, here, aim, damage, pct) {\n"
    "    if (occupant == nil) { return tile[1]; } return damage; } }\n"
    "fighter lynx { hp = 9; attach Judge(); }\n"
    "fighter puma { hp = 9; attach Fond(); attach Judge(); }\n"
    "weapon claw { class = melee; max_damage = 8; owner = \"fox\"; }\n"
    "weapon gun { class = pistol; max_damage = 5; owner = \"fox\"; attach Picky(); }\n"
    "weapon boom { class = grenade; max_damage = 4; owner = \"fox\"; }\n"
    "weapon fang { class = melee; max_damage = 6; owner = \"wolf\"; }\n"
    "weapon paw { class = melee; max_damage = 7; owner = \"lynx\"; }\n"
    "weapon bite { class = pistol; max_damage = 3; owner = \"puma\"; }\n";

struct PlanRig : test::BattleRig {
    PlanRig(std::uint32_t width, std::uint32_t height, std::string extra = {})
        : BattleRig(true, true, std::string(kPlanSource) + extra) {
        for (std::string_view name : {"lynx", "puma"}) make("fighter", name);
        battle::state::BattleState& b = battle();
        b.fighters.clear();
        b.grid.width = width;
        b.grid.height = height;
        b.grid.flags.assign(std::size_t(width) * height, 0);
        b.grid.cells.assign(std::size_t(width) * height, kFreeTile);
    }
    void weapons(std::initializer_list<std::string_view> names) {
        for (std::string_view name : names) make("weapon", name);
    }
    std::uint16_t place(std::string_view name, std::uint8_t side, std::int32_t x, std::int32_t y, std::uint8_t footprint = 1,
                        std::int32_t walk = 0) {
        battle::state::FighterSlot entry;
        entry.object = &object(name);
        entry.side = side;
        entry.tileX = x;
        entry.tileY = y;
        entry.footprint = footprint;
        entry.turn_walk_range = walk;
        entry.turn_walk_range_set = true;
        const auto index = static_cast<std::uint16_t>(battle().fighters.size());
        battle::state::fillGridCells(battle().grid, x, y, footprint, index);
        battle().fighters.push_back(entry);
        return index;
    }
    void block(std::int32_t x, std::int32_t y) { battle().grid.flags[std::size_t(y) * battle().grid.width + x] = 1; }
    void enemyRole(std::string_view name) {
        ASSERT_TRUE(script::runtime::setFighterRole(rt(), object(name), script::runtime::kEnemyRole, true));
        script::runtime::recomputeMethodSet(rt(), object(name));
    }
    std::string plan(std::uint16_t fighter, MoveSearch search = MoveSearch::pruned, PlanCounters* counters = nullptr) {
        AiPlan made;
        const Status status = planTurn(made, battle(), *world, fighter, search, counters);
        if (!status.ok()) return std::string("error ") + std::string(errorName(status.error()));
        return shown(made);
    }
    static std::string shown(const AiPlan& p) {
        std::string out = "path";
        for (std::uint64_t i = 0; i < p.path_length; ++i)
            out += " " + std::to_string(p.path[i].first) + "," + std::to_string(p.path[i].second);
        if (p.has_strike)
            out += " strike " + std::to_string(p.strike_step) + " " + std::string(p.weapon->name) + " " +
                   std::to_string(p.aim.x) + " " + std::to_string(p.aim.y) + " " + std::to_string(p.aim.variant) + " " +
                   std::to_string(p.aim.percent);
        else
            out += " strike none";
        char foe[32];
        std::snprintf(foe, sizeof foe, "%g", p.foe_distance);
        return out + " score " + std::to_string(p.score) + " foe " + foe;
    }
};

// Approaching: the fox (walk 2, no weapon) and the wolf across a grid with
// one blocked tile:
//   F . . . .
//   . # . . W
// Each tile scores -100 x trunc(M), M the path distance to the wolf (its
// block within a tile of (4, 1): any tile of column 3 or more). The fox
// reaches (0, 0) M 3: -300; (1, 0) M 2: -200; (0, 1) M 3.5 (its first
// found route goes up, right, then diagonally down into column 3): -300;
// (2, 0) M 1, at the end of its budget: -100. The diagonal from (1, 0) to
// (2, 1) costs 1.5 with 1 left, and (1, 1) is blocked. No threat: the wolf
// holds no weapon.
TEST(PlanTurn, AWorkedApproach) {
    PlanRig r(5, 2);
    r.block(1, 1);
    const std::uint16_t fox = r.place("fox", battle::state::kEnemySide, 0, 0, 1, 2);
    r.place("wolf", battle::state::kHeroSide, 4, 1);
    EXPECT_EQ(r.plan(fox), "path 0,0 1,0 2,0 strike none score -100 foe 3");
}

// Striking, then stepping away:   . F W .
// The fox (walk 1) holds a claw (melee: the four neighbours, the aim tile
// alone hit, 100%, max damage 8); the wolf a fang of 6 and no walk, so it
// threatens (1, 0) and (3, 0) with 6 each.
// From (1, 0): the aim (2, 0) hits the wolf: Y = (damage bonus 5 + 8) x 100
// = 1300, a hero neither immune, weakened nor low on hp: 1300 x 1 x 1 / 100
// = 13; P = 13, Q = 13 x attack weight 10 = 130 (the aim (0, 0) hits
// nothing: 0). The tile: 130 - threat 6 x 2 + 100 x M 0 (armed, an enemy
// stepping away) = 118.
// From (0, 0), one step left: its claw reaches only the empty (1, 0), score
// 0, which does not beat the path's 130; no threat there; M 1: 130 + 100 =
// 230, the plan: strike from the first tile, then step away.
TEST(PlanTurn, AWorkedStrikeThenStepAway) {
    PlanRig r(4, 1);
    r.weapons({"claw", "fang"});
    const std::uint16_t fox = r.place("fox", battle::state::kEnemySide, 1, 0, 1, 1);
    r.place("wolf", battle::state::kHeroSide, 2, 0);
    EXPECT_EQ(r.plan(fox), "path 1,0 0,0 strike 0 claw 2 0 0 100 score 230 foe 0");
    // The same plan again: caches cleared, the fox's tile given back.
    EXPECT_EQ(r.plan(fox), "path 1,0 0,0 strike 0 claw 2 0 0 100 score 230 foe 0");
    EXPECT_EQ(r.battle().grid.cells[1], fox);
}

TEST(PlanTurn, EdgeCasesOfThePlan) {
    {
        SCOPED_TRACE("no opponent: foe distance 10000, tile terms only");
        PlanRig r(3, 1);
        const std::uint16_t fox = r.place("fox", battle::state::kEnemySide, 0, 0, 1, 1);
        r.place("owl", battle::state::kNeutralSide, 2, 0);  // neutrals are no opponents
        EXPECT_EQ(r.plan(fox), "path 0,0 strike none score -1000000 foe 10000");
    }
    {
        SCOPED_TRACE("outside the grid, a negative budget, not a number: the empty plan");
        PlanRig r(3, 1);
        const std::uint16_t fox = r.place("fox", battle::state::kEnemySide, 0, 0, 1, 1);
        r.place("wolf", battle::state::kHeroSide, 2, 0);
        r.battle().fighters[fox].tileX = 5;
        EXPECT_EQ(r.plan(fox), "path strike none score -2147483648 foe 0");
        r.battle().fighters[fox].tileX = 0;
        r.battle().fighters[fox].walked = 2.0f;
        EXPECT_EQ(r.plan(fox), "path strike none score -2147483648 foe 0");
        r.battle().fighters[fox].walked = std::nanf("");
        EXPECT_EQ(r.plan(fox), "path strike none score -2147483648 foe 0");
    }
    {
        SCOPED_TRACE("cannot move: only its own tile");
        PlanRig r(4, 1);
        const std::uint16_t fox = r.place("fox", battle::state::kEnemySide, 0, 0, 1, 3);
        r.place("wolf", battle::state::kHeroSide, 3, 0);
        r.battle().fighters[fox].cannot_walk = true;
        EXPECT_EQ(r.plan(fox), "path 0,0 strike none score -200 foe 2");
    }
    {
        SCOPED_TRACE("a budget of 1.4: straight steps, no diagonal");
        PlanRig r(4, 4);
        const std::uint16_t fox = r.place("fox", battle::state::kEnemySide, 0, 0, 1, 1);
        r.battle().fighters[fox].walked = -0.4f;
        r.place("wolf", battle::state::kHeroSide, 3, 3);
        // (1, 1), M 1.5, would score -100; (1, 0) and (0, 1) are M 2.5: -200,
        // the first of them found stays; (0, 0) is M 3.
        EXPECT_EQ(r.plan(fox), "path 0,0 1,0 strike none score -200 foe 3");
    }
    {
        SCOPED_TRACE("weights all 0: 10, 2, 100, 100 and mode free though guard was given");
        PlanRig r(4, 1);
        const std::uint16_t fox = r.place("fox", battle::state::kEnemySide, 0, 0, 1, 1);
        r.place("wolf", battle::state::kHeroSide, 3, 0);
        r.setVar("fox", "ai_guard_distance_weight", ScriptValue::ofInt(7));
        r.setVar("fox", "ai_mode", ScriptValue::ofInt(3));
        EXPECT_EQ(r.plan(fox), "path 0,0 1,0 strike none score -100 foe 2");
        // Given weights stand: opponent distance 1, attack 0.
        r.setVar("fox", "ai_opponent_distance_weight", ScriptValue::ofInt(1));
        r.setVar("fox", "ai_mode", ScriptValue::ofInt(0));
        EXPECT_EQ(r.plan(fox), "path 0,0 1,0 strike none score -1 foe 2");
    }
    {
        SCOPED_TRACE("a strike of score 0 or less is never planned");
        PlanRig r(3, 1);
        r.weapons({"claw"});
        const std::uint16_t fox = r.place("fox", battle::state::kEnemySide, 0, 0, 1, 0);
        r.place("lynx", battle::state::kEnemySide, 1, 0);  // an ally beside it: negative worth
        EXPECT_EQ(r.plan(fox), "path 0,0 strike none score -1000000 foe 10000");
    }
    {
        SCOPED_TRACE("asleep and not wakeful: no strike, but it may not walk either");
        PlanRig r(3, 1);
        r.weapons({"claw"});
        const std::uint16_t fox = r.place("fox", battle::state::kEnemySide, 0, 0, 1, 1);
        r.place("wolf", battle::state::kHeroSide, 1, 0);
        r.battle().fighters[fox].sleepTurns = 1;
        EXPECT_EQ(r.plan(fox), "path 0,0 strike none score 0 foe 0");
    }
}

// Weapons kept by the profile's keep: the cat plans with the first weapon
// CanUse lets through and asks no further; the elk with its primaries down
// to exactly half its hp, its secondaries below that.
constexpr const char* kKeepSource =
    "component Choosy for fighter { var string asked = \"\";\n"
    "    fn CanUse(weapon) { asked = asked + weapon.name + \" \"; return weapon.name != \"knife\"; } }\n"
    "component FirstOnly for Enemy { fn AiProfile() { return foundation::AiProfile(keep = \"first\"); } }\n"
    "component ByHealth for Enemy { fn AiProfile() { return foundation::AiProfile(keep = \"by_health\"); } }\n"
    "fighter cat { hp = 9; attach Choosy(); attach FirstOnly(); }\n"
    "fighter elk { hp = 5; max_hp = 10; attach ByHealth(); }\n"
    "weapon knife { class = melee; max_damage = 2; owner = \"cat\"; }\n"
    "weapon spear { class = melee; max_damage = 9; owner = \"cat\"; }\n"
    "weapon axe { class = melee; max_damage = 20; owner = \"cat\"; }\n"
    "weapon horn { class = melee; max_damage = 3; owner = \"elk\"; }\n"
    "weapon sling { class = melee; max_damage = 9; owner = \"elk\"; secondary = 1; }\n"
    "weapon maul { class = melee; max_damage = 300; owner = \"wolf\"; }\n"
    "component Avenger for Enemy { fn AiProfile() { return foundation::AiProfile(occupant = \"avenge\"); } }\n"
    "fighter hawk { hp = 9; attach Avenger(); }\n"
    "weapon talon { class = melee; max_damage = 8; owner = \"hawk\"; }\n";

std::string componentText(script::runtime::ScriptObject& host, std::string_view component, std::string_view var) {
    for (script::runtime::ScriptObject* c : host.components)
        if (c->name == component)
            if (const auto* slot = script::runtime::findObjectVariable(*c, *script::lookupSymbol(var)))
                return std::string(slot->value.payload.s);
    return "missing";
}

TEST(PlanTurn, WeaponsByTheProfilesKeep) {
    {
        SCOPED_TRACE("first: the knife vetoed, the spear kept, the axe never asked");
        PlanRig r(3, 1, kKeepSource);
        r.make("fighter", "cat");
        r.enemyRole("cat");
        r.weapons({"knife", "spear", "axe"});
        const std::uint16_t cat = r.place("cat", battle::state::kEnemySide, 1, 0, 1, 0);
        r.place("wolf", battle::state::kHeroSide, 2, 0);
        // (5 + 9) x 100 / 100 = 14, x 10; no threat, M 0.
        EXPECT_EQ(r.plan(cat), "path 1,0 strike 0 spear 2 0 0 100 score 140 foe 0");
        EXPECT_EQ(componentText(r.object("cat"), "Choosy", "asked"), "knife spear ");
    }
    {
        SCOPED_TRACE("by_health: at exactly half its hp the horn, below it the sling");
        PlanRig r(3, 1, kKeepSource);
        r.make("fighter", "elk");
        r.enemyRole("elk");
        r.weapons({"horn", "sling"});
        const std::uint16_t elk = r.place("elk", battle::state::kEnemySide, 1, 0, 1, 0);
        r.place("wolf", battle::state::kHeroSide, 2, 0);
        EXPECT_EQ(r.plan(elk), "path 1,0 strike 0 horn 2 0 0 100 score 80 foe 0");
        r.setVar("elk", "hp", ScriptValue::ofInt(4));
        EXPECT_EQ(r.plan(elk), "path 1,0 strike 0 sling 2 0 0 100 score 140 foe 0");
    }
}

// With `occupant` avenge only the last attacker is worth a strike: pct x
// max damage = 100 x 8, x 10; without one every strike scores 0.
TEST(PlanTurn, AnAvengerStrikesOnlyItsLastAttacker) {
    PlanRig r(3, 1, kKeepSource);
    r.make("fighter", "hawk");
    r.enemyRole("hawk");
    r.weapons({"talon"});
    const std::uint16_t hawk = r.place("hawk", battle::state::kEnemySide, 1, 0, 1, 0);
    const std::uint16_t wolf = r.place("wolf", battle::state::kHeroSide, 2, 0);
    EXPECT_EQ(r.plan(hawk), "path 1,0 strike none score 0 foe 0");
    r.battle().fighters[hawk].lastAttacker.slot = wolf;
    r.battle().fighters[hawk].lastAttacker.flags[0] = 1;
    EXPECT_EQ(r.plan(hawk), "path 1,0 strike 0 talon 2 0 0 100 score 8000 foe 0");
}

// The wolf's maul (300) threatens the fox's tile in full: 300 x threat
// weight 2. Asleep, frozen or immobile it threatens all the same.
TEST(PlanTurn, ThreatCountsInFullFromAnyOpponent) {
    struct Case {
        const char* what;
        std::int32_t sleep, frozen;
        bool cannotWalk;
    };
    for (const Case& c : {Case{"awake", 0, 0, false}, Case{"asleep", 2, 0, false}, Case{"frozen", 0, 1, false},
                          Case{"cannot walk", 0, 0, true}}) {
        SCOPED_TRACE(c.what);
        PlanRig r(3, 1, kKeepSource);
        r.weapons({"maul"});
        const std::uint16_t fox = r.place("fox", battle::state::kEnemySide, 1, 0, 1, 0);
        const std::uint16_t wolf = r.place("wolf", battle::state::kHeroSide, 2, 0);
        r.battle().fighters[wolf].sleepTurns = c.sleep;
        r.battle().fighters[wolf].freezeTurns = c.frozen;
        r.battle().fighters[wolf].cannot_walk = c.cannotWalk;
        EXPECT_EQ(r.plan(fox), "path 1,0 strike none score -600 foe 0");
    }
}

// A decoy on the field pulls the fox in the enemies' turn: no strike
// though the wolf stands beside it (the decoy's tile is next to the fox's:
// L 0, so its term is 0; no weapon on the path: M 0 toward the wolf).
TEST(PlanTurn, ADecoyPullsAndNoStrikeIsPlanned) {
    PlanRig r(4, 1);
    r.weapons({"claw"});
    const std::uint16_t fox = r.place("fox", battle::state::kEnemySide, 1, 0, 1, 0);
    r.place("wolf", battle::state::kHeroSide, 2, 0);
    r.battle().phase = battle::state::BattlePhase::enemy;
    EXPECT_EQ(r.plan(fox), "path 1,0 strike 0 claw 2 0 0 100 score 130 foe 0");
    battle::state::PlacedDevice decoy;
    decoy.x = 0;
    decoy.y = 0;
    r.battle().decoys.push_back(decoy);
    EXPECT_EQ(r.plan(fox), "path 1,0 strike none score 0 foe 0");
    // Out of the enemies' turn no decoy pulls.
    r.battle().phase = battle::state::BattlePhase::player;
    EXPECT_EQ(r.plan(fox), "path 1,0 strike 0 claw 2 0 0 100 score 130 foe 0");
}

// Beyond 32 opponents the first 32 in slot order count, and one warning a
// battle says so. The wolves stand in the lower row, the fox (walk 0) at the
// upper row's far end, so no wolf walls another off from it:
//   . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . F
//   . W W W W W W W W W W W W W W W W W W W W W W W W W W W W W W W W W . . . . . .
// The 32nd wolf at (32, 1) is the nearest counted: the fox reaches (33, 0),
// next to it, in 6 straight steps (M 6); the 33rd, at (33, 1), would be M 5.
TEST(PlanTurn, ThirtyThreeOpponentsWarnOnceABattle) {
    PlanRig r(40, 2);
    const std::uint16_t fox = r.place("fox", battle::state::kEnemySide, 39, 0, 1, 0);
    for (std::int32_t x = 1; x <= 33; ++x) r.place("wolf", battle::state::kHeroSide, x, 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(r.plan(fox), "path 39,0 strike none score -600 foe 6");
    EXPECT_EQ(r.plan(fox), "path 39,0 strike none score -600 foe 6");
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string warning = "more than 32 opponents";
    const std::size_t first = said.find(warning);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(warning, first + 1), std::string::npos) << said;
}

// The strike edges: a preferred target of the fighter's own side; a range
// from a MonsterAttack row; a hit list longer than the 128 tiles scored; an
// area hit over the planner's own tile. Patterns 77 to 80 are rows of our
// own (no weapon class has those numbers), set as each weapon's
// `attack_zone` after the weapons are made: loaded rows stand in for the
// built-in ones, weapon classes among them.
constexpr const char* kStrikeEdgeSource =
    "component Prefers for Enemy { fn PreferTarget() { return host.forced_target(); } }\n"
    "component NoLock for Enemy { fn AiProfile() { return foundation::AiProfile(occupant = \"no_lock\"); } }\n"
    "fighter ocelot { hp = 9; attach Prefers(); }\n"
    "fighter civet { hp = 9; attach NoLock(); }\n"
    "weapon tooth { class = melee; max_damage = 8; owner = \"ocelot\"; }\n"
    "weapon dart { class = pistol; max_damage = 5; owner = \"fox\"; }\n"
    "weapon quilt { class = melee; max_damage = 10; owner = \"fox\"; }\n"
    "weapon burst { class = melee; max_damage = 10; owner = \"fox\"; }\n"
    "weapon spot { class = melee; max_damage = 10; owner = \"fox\"; }\n";

// Pattern 77 hits, from its aim tile (1, 0), a tile off the grid, then every
// tile of a 20 x 8 grid in row order but the fighter's own (0, 0).
std::string blanketRow() {
    std::string hits = "-9,-9";
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 20; ++x)
            if (x != 0 || y != 0) hits += " " + std::to_string(x - 1) + "," + std::to_string(y);
    return "Pattern(name = \"blanket\", rays = \"1,0,s,0,100\", effects = \"" + hits + "\", classic_id = 77);\n";
}

void loadRows(const std::string& rows) {
    for (const script::ExprNode* call : testing::parseRowCalls(rules::rulesArena(), rows))
        ASSERT_TRUE(rules::dispatchRowCall(*call, "rows.hvs"));
    ASSERT_TRUE(rules::installBuiltRows());
}

TEST(PlanTurn, EdgeCasesOfTheStrike) {
    rules::resetRules();
    {
        // tooth on the wolf: Y = (5 + 8) x 100; forced, x lock 100 / 100 =
        // 1300, x 10; else 13 x 10 (the lynx behind it an ally). M 0.
        SCOPED_TRACE("PreferTarget: an opponent is forced, its own side or a civilian is not");
        struct Case {
            const char* answer;
            const char* plan;
            const char* log;
        };
        const Case cases[] = {
            {"wolf", "path 1,0 strike 0 tooth 2 0 0 100 score 13000 foe 0", "  PreferTarget ocelot: wolf\n"},
            {"lynx", "path 1,0 strike 0 tooth 2 0 0 100 score 130 foe 0", ""},
            {"owl", "path 1,0 strike 0 tooth 2 0 0 100 score 130 foe 0", ""},
            {"nobody", "path 1,0 strike 0 tooth 2 0 0 100 score 130 foe 0", ""},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.answer);
            PlanRig r(5, 1, kStrikeEdgeSource);
            r.make("fighter", "ocelot");
            r.enemyRole("ocelot");
            r.weapons({"tooth"});
            r.place("lynx", battle::state::kEnemySide, 0, 0);
            const std::uint16_t ocelot = r.place("ocelot", battle::state::kEnemySide, 1, 0, 1, 0);
            r.place("wolf", battle::state::kHeroSide, 2, 0);
            r.place("owl", battle::state::kNeutralSide, 4, 0);
            r.object("ocelot").engine->forcedTarget = c.answer;
            r.battle().log.emplace();
            EXPECT_EQ(r.plan(ocelot), c.plan);
            EXPECT_EQ(r.log(), c.log);
        }
    }
    {
        // The dart (pattern 80) aims along the row to its right, up to the
        // first fighter. On the wolf: Y = (5 + 5) x 100, / 100 = 10, x 10;
        // then stepping away, 100 x M. With range 2 the wolf three columns
        // away is out and the tiles before it hit nothing: no strike.
        SCOPED_TRACE("a range of 2 leaves out an aim tile three columns away");
        struct Case {
            const char* range;  // the MonsterAttack row's, none without a row
            std::int32_t wolfX;
            const char* plan;
        };
        const Case cases[] = {
            {nullptr, 3, "path 0,0 strike 0 dart 3 0 0 100 score 300 foe 2"},
            {"2", 3, "path 0,0 strike none score -200 foe 2"},
            {"2", 2, "path 0,0 strike 0 dart 2 0 0 100 score 200 foe 1"},
            {"3", 3, "path 0,0 strike 0 dart 3 0 0 100 score 300 foe 2"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.range ? c.range : "no row") + " " + std::to_string(c.wolfX));
            PlanRig r(5, 1, kStrikeEdgeSource);
            r.weapons({"dart"});
            r.setVar("dart", "attack_zone", ScriptValue::ofInt(80));
            const std::uint16_t fox = r.place("fox", battle::state::kEnemySide, 0, 0, 1, 0);
            r.place("wolf", battle::state::kHeroSide, c.wolfX, 0);
            std::string rows =
                "Pattern(name = \"dart\", rays = \"1,0,s,0,100 2,0,c,0,100 3,0,c,0,100 4,0,c,0,100\", effects = \"0,0\", "
                "classic_id = 80);\n";
            if (c.range != nullptr)
                rows += std::string("MonsterAttack(fighter = \"fox\", weapon = \"dart\", anim = \"a\", hit_delay = 1, range = ") +
                        c.range + ");\n";
            loadRows(rows);
            EXPECT_EQ(r.plan(fox), c.plan);
            rules::resetRules();
        }
    }
    {
        // The blanket's hits in the grid and not blocked, (5, 0) blocked:
        // 18 in row 0, 20 in each of rows 1 to 5, so the 128th is (9, 6).
        // The wolf there: Y = (5 + 10) x 100, k 2 (max damage 10 at least its
        // hp 10): 30, x 10 = 300; M 10.5: + 1000. One tile on, at (10, 6),
        // it is not scored: no strike, M 11.5.
        SCOPED_TRACE("a hit list of 159 tiles scores its first 128 in the grid");
        struct Case {
            std::int32_t wolfX;
            const char* plan;
        };
        for (const Case& c : {Case{9, "path 0,0 strike 0 quilt 1 0 0 100 score 1300 foe 10.5"},
                              Case{10, "path 0,0 strike none score -1100 foe 11.5"}}) {
            PlanRig r(20, 8, kStrikeEdgeSource);
            r.weapons({"quilt"});
            r.setVar("quilt", "attack_zone", ScriptValue::ofInt(77));
            loadRows(blanketRow());
            r.block(5, 0);
            const std::uint16_t fox = r.place("fox", battle::state::kEnemySide, 0, 0, 1, 0);
            r.place("wolf", battle::state::kHeroSide, c.wolfX, 6);
            EXPECT_EQ(r.plan(fox), c.plan) << c.wolfX;
            rules::resetRules();
        }
    }
    {
        // From (0, 0) at the wolf on (1, 0): spot hits the wolf alone, burst
        // the wolf and the planner's own tile, an ally: -(1500 x ally
        // penalty 10) / 100 = -150 outweighs the wolf's 30 (generic) or 15
        // (no_lock), and the strike is dropped.
        SCOPED_TRACE("an area hit over the planner's own tile counts it as an ally");
        struct Case {
            const char* planner;
            const char* weapon;
            const char* plan;
        };
        const Case cases[] = {
            {"fox", "spot", "path 0,0 strike 0 spot 1 0 0 100 score 300 foe 0"},
            {"fox", "burst", "path 0,0 strike none score 0 foe 0"},
            {"civet", "spot", "path 0,0 strike 0 spot 1 0 0 100 score 150 foe 0"},
            {"civet", "burst", "path 0,0 strike none score 0 foe 0"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.planner) + " " + c.weapon);
            PlanRig r(3, 1, kStrikeEdgeSource);
            r.make("fighter", "civet");
            r.enemyRole("civet");
            r.weapons({c.weapon});
            r.setVar(c.weapon, "owner", ScriptValue::ofString(c.planner));
            r.setVar(c.weapon, "attack_zone", ScriptValue::ofInt(std::string_view(c.weapon) == "burst" ? 78 : 79));
            loadRows("Pattern(name = \"burst\", rays = \"1,0,s,0,100\", effects = \"0,0 -1,0\", classic_id = 78);\n"
                     "Pattern(name = \"spot\", rays = \"1,0,s,0,100\", effects = \"0,0\", classic_id = 79);\n");
            const std::uint16_t planner = r.place(c.planner, battle::state::kEnemySide, 0, 0, 1, 0);
            r.place("wolf", battle::state::kHeroSide, 1, 0);
            EXPECT_EQ(r.plan(planner), c.plan);
            rules::resetRules();
        }
    }
}

TEST(PlanTurn, ScriptedTargetsAndTheBattleLog) {
    PlanRig r(4, 1);
    r.weapons({"paw"});
    r.enemyRole("lynx");
    const std::uint16_t lynx = r.place("lynx", battle::state::kEnemySide, 1, 0, 1, 0);
    r.place("wolf", battle::state::kHeroSide, 2, 0);
    r.battle().log.emplace();
    // Judge adds 7 to each occupant's worth: (5 + 7) x 100 / 100 = 12, + 7 = 19, x 10 = 190.
    EXPECT_EQ(r.plan(lynx), "path 1,0 strike 0 paw 2 0 0 100 score 190 foe 0");
    EXPECT_EQ(r.log(), "  ScoreTarget lynx: 1 calls\n");
}

TEST(PlanTurn, ScoreTileAnswersInPlaceOfTheOccupantsWorth) {
    PlanRig r(4, 3);
    r.weapons({"bite"});
    r.enemyRole("puma");
    const std::uint16_t puma = r.place("puma", battle::state::kEnemySide, 0, 1, 1, 0);
    r.place("wolf", battle::state::kHeroSide, 3, 1);
    // The bite (pistol rays) from (0, 1) aims at (1, 1), (2, 1), (3, 1) (the
    // wolf, where the ray stops), (0, 2) and (0, 0), each at 100%. ScoreTile
    // answers an empty tile's row, with no ScoreTarget: 1, 1, 2 and 0, x 10;
    // for the wolf the max damage 3, through Judge + 7 = 10, x 10 = 100, the
    // best. The tile: 100 + 100 x M 2 (armed, stepping away) = 300.
    r.battle().log.emplace();
    EXPECT_EQ(r.plan(puma), "path 0,1 strike 0 bite 3 1 0 100 score 300 foe 2");
    EXPECT_EQ(r.log(), "  ScoreTarget puma: 1 calls\n");
}

TEST(PlanTurn, OutOfMemoryLeavesTheGridAlone) {
    PlanRig r(5, 1);
    r.weapons({"claw"});
    const std::uint16_t fox = r.place("fox", battle::state::kEnemySide, 1, 0, 1, 1);
    r.place("wolf", battle::state::kHeroSide, 2, 0);
    AiPlan plan;
    ASSERT_TRUE(planTurn(plan, r.battle(), *r.world, fox));
    // A grid of another size makes the buffers anew; the second of them fails.
    r.battle().grid.width = 2;
    r.battle().grid.height = 2;
    r.battle().grid.flags.assign(4, 0);
    r.battle().grid.cells = {fox, kFreeTile, 1, kFreeTile};
    r.battle().fighters[fox].tileX = 0;
    r.battle().fighters[1].tileY = 1;
    r.battle().fighters[1].tileX = 0;
    const std::vector<std::uint16_t> cells = r.battle().grid.cells;
    Status status;
    EXPECT_TRUE(testing::runFailingAfter(1, [&] { status = planTurn(plan, r.battle(), *r.world, fox); }));
    EXPECT_EQ(status.error(), Error::OutOfMemory);
    EXPECT_TRUE(r.battle().ai_buffers.threat_map.empty());
    EXPECT_TRUE(r.battle().ai_buffers.queue.empty());
    EXPECT_EQ(r.battle().grid.cells, cells);
    // Once made, a plan allocates nothing.
    ASSERT_TRUE(planTurn(plan, r.battle(), *r.world, fox));
    const std::uint64_t before = testing::allocationCount();
    ASSERT_TRUE(planTurn(plan, r.battle(), *r.world, fox));
    EXPECT_EQ(testing::allocationCount(), before);
}

// The buffers are the battle's: sized on its first plan, kept while W x H
// stays (a grid turned on its side keeps them), freed with its lists.
TEST(PlanTurn, TheBuffersLiveInTheBattleAndGoWithIt) {
    PlanRig r(5, 1);
    r.weapons({"claw"});
    const std::uint16_t fox = r.place("fox", battle::state::kEnemySide, 1, 0, 1, 1);
    r.place("wolf", battle::state::kHeroSide, 2, 0);
    AiBuffers& buffers = r.battle().ai_buffers;
    EXPECT_TRUE(buffers.threat_map.empty());
    ASSERT_EQ(r.plan(fox), "path 1,0 0,0 strike 0 claw 2 0 0 100 score 230 foe 0");
    EXPECT_EQ(buffers.tiles, 5u);
    EXPECT_EQ(buffers.threat_map.size(), 5u);
    EXPECT_EQ(buffers.distances.size(), kDistanceCaches * 5);
    EXPECT_EQ(buffers.queue.size(), 5u * 8 + 1);
    EXPECT_EQ(buffers.options.size(), 5u);
    const std::uint16_t* threat = buffers.threat_map.data();
    const PathQueueEntry* queue = buffers.queue.data();

    battle::state::BattleState& b = r.battle();
    b.grid.width = 1;
    b.grid.height = 5;
    b.grid.cells = {kFreeTile, fox, 1, kFreeTile, kFreeTile};
    b.fighters[fox].tileX = 0;
    b.fighters[fox].tileY = 1;
    b.fighters[1].tileX = 0;
    b.fighters[1].tileY = 2;
    ASSERT_EQ(r.plan(fox), "path 0,1 0,0 strike 0 claw 0 2 0 100 score 230 foe 0");
    EXPECT_EQ(buffers.threat_map.data(), threat);
    EXPECT_EQ(buffers.queue.data(), queue);

    battle::state::releaseBattleLists(b);
    EXPECT_EQ(buffers.tiles, 0u);
    EXPECT_EQ(buffers.threat_map.capacity(), 0u);
    EXPECT_EQ(buffers.distances.capacity(), 0u);
    EXPECT_EQ(buffers.done.capacity(), 0u);
    EXPECT_EQ(buffers.queue.capacity(), 0u);
    EXPECT_EQ(buffers.scratch.capacity(), 0u);
    EXPECT_EQ(buffers.reach.capacity(), 0u);
    EXPECT_EQ(buffers.options.capacity(), 0u);
    EXPECT_EQ(buffers.marks.capacity(), 0u);
    EXPECT_EQ(buffers.mark_counts.capacity(), 0u);
}

// A corridor of 40 tiles and a walk of 40: the search ends at depth 32, so
// the plan holds the 32 tiles 0 ... 31; from (31, 0) the wolf's block at
// (39, 0) is M 7 away: -700. (The literal search would walk every back and
// forth path of 32 steps; only the pruned one is asked.)
TEST(PlanTurn, APathStopsAtThirtyTwoTiles) {
    PlanRig r(40, 1);
    const std::uint16_t fox = r.place("fox", battle::state::kEnemySide, 0, 0, 1, 40);
    r.place("wolf", battle::state::kHeroSide, 39, 0);
    std::string path = "path";
    for (int x = 0; x < 32; ++x) path += " " + std::to_string(x) + ",0";
    EXPECT_EQ(r.plan(fox), path + " strike none score -700 foe 38");
}

// The foundation text without the trait's method (its declaration through
// the line that closes its body), or without a whole mark trait.
std::string withoutMethod(std::string text, std::string_view trait, std::string_view method) {
    const std::size_t head = text.find(std::string("trait ") + std::string(trait) + " ");
    EXPECT_NE(head, std::string::npos) << trait;
    if (method.empty()) {
        const std::size_t start = text.rfind('\n', head) + 1;
        text.erase(start, text.find('\n', head) + 1 - start);
        return text;
    }
    const std::size_t fn = text.find(std::string(" fn ") + std::string(method) + "(", head);
    const std::size_t start = text.rfind('\n', fn) + 1;
    const std::size_t end = text.find("\n    { }\n", fn) + 9;
    text.erase(start, end - start);
    return text;
}

TEST(PlanTurn, AFoundationLackingALookedUpNameStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child's lookups start empty
    struct Case {
        const char* trait;
        const char* method;  // empty: the mark trait
        bool heroPlans;
        const char* message;
    };
    const Case cases[] = {
        {"Enemy", "AiProfile", false, "has no method or mark AiProfile\n"},
        {"Immobile", "", false, "has no method or mark Immobile\n"},
        {"Enemy", "PreferTarget", false, "has no method or mark PreferTarget\n"},
        {"Enemy", "ScoreTarget", false, "has no method or mark ScoreTarget\n"},
        {"Enemy", "ScoreTile", false, "has no method or mark ScoreTile\n"},
        {"Fighter", "CanUse", false, "has no method or mark CanUse\n"},
        {"Weapon", "CanAim", false, "has no method or mark CanAim\n"},
        {"Monitor", "", false, "has no method or mark Monitor\n"},
        {"Fighter", "CanBeStruck", true, "has no method or mark CanBeStruck\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string traits = withoutMethod(std::string(script::foundationTraitsText()), c.trait, c.method);
        EXPECT_EXIT(
            {
                script::installFoundation(traits, script::foundationTypesText());
                PlanRig r(3, 1);
                r.weapons({"claw", "fang"});
                const std::uint16_t fox = r.place("fox", battle::state::kEnemySide, 0, 0, 1, 1);
                const std::uint16_t wolf = r.place("wolf", battle::state::kHeroSide, 1, 0, 1, 1);
                r.plan(c.heroPlans ? wolf : fox);
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), std::string("foundation/traits.hvs ") + c.message);
    }
}

// The pruned search against the literal one on random small battles: the
// same plan, the same script calls counted, never more tiles scored.
TEST(PlanTurn, PrunedSearchPlansAsTheLiteralOne) {
    std::mt19937 random(71);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::uint64_t literalTiles = 0, prunedTiles = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto width = static_cast<std::uint32_t>(pick(3, 7)), height = static_cast<std::uint32_t>(pick(3, 7));
        PlanRig r(width, height);
        r.weapons({"claw", "gun", "boom", "fang"});
        r.enemyRole("lynx");
        for (int i = pick(0, int(width * height) / 5); i > 0; --i) r.block(pick(0, int(width) - 1), pick(0, int(height) - 1));
        const auto freeAt = [&](std::uint8_t n, std::int32_t& x, std::int32_t& y) {
            for (int tries = 0; tries < 50; ++tries) {
                x = pick(0, int(width) - n);
                y = pick(0, int(height) - n);
                const GridView view = gridViewOf(r.battle().grid);
                if (view.blockFits(x, y, n, kFreeTile)) return true;
            }
            return false;
        };
        std::int32_t x = 0, y = 0;
        const std::uint8_t footprint = static_cast<std::uint8_t>(pick(1, 2));
        if (!freeAt(footprint, x, y)) continue;
        const bool scripted = pick(0, 1) == 1;
        const std::uint16_t planner =
            r.place(scripted ? "lynx" : "fox", battle::state::kEnemySide, x, y, footprint, pick(0, 6));
        if (scripted) r.weapons({"paw"});
        for (std::string_view hero : {"wolf", "owl"}) {
            if (!freeAt(1, x, y)) continue;
            r.place(hero, hero == "wolf" ? battle::state::kHeroSide : battle::state::kCivilianSide, x, y, 1, pick(0, 3));
        }
        if (freeAt(1, x, y)) r.place(scripted ? "fox" : "bear", battle::state::kEnemySide, x, y, 1, 0);
        const std::vector<std::uint16_t> cells = r.battle().grid.cells;
        PlanCounters literal, pruned;
        const std::string expected = r.plan(planner, MoveSearch::literal, &literal);
        EXPECT_EQ(r.plan(planner, MoveSearch::pruned, &pruned), expected);
        EXPECT_EQ(pruned.score_target_calls, literal.score_target_calls);
        EXPECT_EQ(pruned.can_aim_calls, literal.can_aim_calls);
        EXPECT_LE(pruned.tile_scorings, literal.tile_scorings);
        EXPECT_EQ(r.battle().grid.cells, cells);
        literalTiles += literal.tile_scorings;
        prunedTiles += pruned.tile_scorings;
    }
    EXPECT_LT(prunedTiles, literalTiles);
}

}  // namespace
}  // namespace halvren::combat::ai
