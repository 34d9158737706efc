/*
 * Drives runSideTurn() through turns of a side and reads the outcome from the battle log and the
 * runner's fields. A test planner replaces the usual one: it hands out gPlan once when gPlanned is
 * set and otherwise keeps the fighter on its tile. Rig adds scripted fighters whose components
 * answer TurnPriority, ExtraAction and AiProfile, so a case decides who acts and in what order.
 * One call can finish a turn, but a strike or the pause that shows its aim ends the call early,
 * and the test then calls run() again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "battle/turns/side_runner.h"
#include "combat/ai/enemy_plan.h"
#include "script/runtime/trait_calls.h"
#include "script/symbols.h"
#include "support/battle_rig.h"

namespace halvren::battle {
namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;

// Each fighter attaches exactly one component, which is why the helpers of Rig look only at
// components[0]. `rank` and `given` are variables rather than constants so that a case can choose
// the answer of a fighter before the turn runs.
constexpr const char* kSource =
    "component Rank for fighter { var int rank = 0; fn TurnPriority(side) { return rank; } }\n"
    "component Spaced for fighter { fn TurnPriority(side) { return \" 7 \"; } }\n"
    "component Listed for fighter { fn TurnPriority(side) { return [9]; } }\n"
    "component Given for fighter { var any given = 0; fn TurnPriority(side) { return given; } }\n"
    "component Again for fighter { fn ExtraAction() { return true; } }\n"
    "component Twice for fighter : foundation::DoubleStrike { }\n"
    "weapon claw { class = pistol; owner = \"bear\"; }\n"
    "fighter lynx { attach Rank(); }\n"
    "fighter mink { attach Rank(); }\n"
    "fighter seal { attach Spaced(); }\n"
    "fighter crow { attach Listed(); }\n"
    "fighter vole { attach Given(); }\n"
    "fighter hare { attach Again(); }\n"
    "fighter boar { attach Twice(); }\n"
    "component Riser for Enemy { fn AiProfile() { return foundation::AiProfile(wakeful = true); } }\n"
    "fighter hart { attach Riser(); }\n";

// The plan the next planned fighter gets; a stay on its own tile without one.
state::AiPlan gPlan;
// Works for one plan only: plannedTurn() clears it on use, so a second planning in the same turn
// gets the stay-put plan. Set it after gPlan is filled.
bool gPlanned = false;
// Without a waiting plan it writes only a path of one tile, the fighter's own, and leaves the
// other fields of `plan` as the runner passed them in.
Status plannedTurn(state::AiPlan& plan, state::BattleState& battle, world::state::World&, std::uint16_t fighter) {
    if (gPlanned) {
        plan = gPlan;
        gPlanned = false;
        return {};
    }
    plan.path[0] = {battle.fighters[fighter].tileX, battle.fighters[fighter].tileY};
    plan.path_length = 1;
    return {};
}

// The rig's enemies bear (1) and fox (2) are dropped: a case adds its own,
// from slot 4 on, at (0, 5), (1, 5) and so on.
struct Rig : test::BattleRig {
    Rig() : BattleRig(true, true, kSource) {
        for (const char* f : {"lynx", "mink", "seal", "crow", "vole", "hare", "boar", "hart"}) make("fighter", f);
        make("weapon", "claw");
        battle().grid.flags.assign(48, 0);
        battle().phase = state::BattlePhase::enemy;
        // Only the side changes. The two fighters keep their slots, so the first one a case adds
        // is slot 4, the number the tests use to reach it.
        for (std::size_t i : {1, 2}) fighter(i).side = state::kNeutralSide;
        combat::ai::setEnemyPlanner(&plannedTurn);
    }
    // The planner is a global pointer, so it is cleared here to keep plannedTurn() from serving
    // code that runs after the rig is gone.
    ~Rig() { combat::ai::setEnemyPlanner(nullptr); }
    // Adds a fighter to the enemies' side. `rank` has an effect only where the first component has
    // a variable of that name, as with `lynx` and `mink`; for the others it is ignored.
    void enemy(std::string_view name, std::int64_t rank = 0) {
        // Taken before the new slot exists: with four fighters present the first addition gets x =
        // 4 - 4 = 0, the next one x = 1.
        const std::int32_t x = static_cast<std::int32_t>(battle().fighters.size()) - 4;
        slot(name, state::kEnemySide, x, 5);
        ScriptObject& o = object(name);
        if (o.components.empty()) return;
        if (auto* slot = script::runtime::findObjectVariable(*o.components[0], *script::lookupSymbol("rank")))
            slot->value = ScriptValue::ofInt(rank);
    }
    // vole's answer to TurnPriority.
    void given(ScriptValue value) {
        ScriptObject& o = object("vole");
        ASSERT_FALSE(o.components.empty());
        auto* slot = script::runtime::findObjectVariable(*o.components[0], *script::lookupSymbol("given"));
        ASSERT_NE(slot, nullptr);
        slot->value = value;
    }
    // Overwrites the variable where the object already has it and otherwise creates it as an int,
    // so a case can set names that the script source does not declare.
    void set(std::string_view name, std::string_view variable, std::int64_t value) {
        ScriptObject& o = object(name);
        const auto id = script::internName(variable);
        ASSERT_TRUE(id);
        if (auto* slot = script::runtime::findObjectVariable(o, *id)) {
            slot->value = ScriptValue::ofInt(value);
            return;
        }
        ASSERT_TRUE(script::runtime::setObjectVar(o, variable, {ScriptValue::ofInt(value), script::VarKind::int_}));
    }
    // The Enemy role brings the AiProfile answer that makes the fighter wakeful.
    void wakeful(std::string_view name) {
        ScriptObject& o = object(name);
        ASSERT_TRUE(script::runtime::setFighterRole(rt(), o, script::runtime::kEnemyRole, true));
        // Comes after the role is set, so that the method set is worked out with the role in
        // place.
        script::runtime::recomputeMethodSet(rt(), o);
    }
    // One call is one step of the runner. While an aim is being shown, each call counts as one
    // tick.
    Status run(std::uint8_t side = state::kEnemySide) { return runSideTurn(battle(), *world, side); }
    // The names in the order of their "  AI final" lines.
    std::string finals() {
        // The marker is 11 characters long, so the name starts at `at + 11` and ends before the
        // next colon: "  AI final lynx: 0,5" adds "lynx ". Each name is followed by a space, hence
        // the space at the end of the expected orders.
        std::string out;
        const std::string text = log();
        for (std::size_t at = text.find("  AI final "); at != std::string::npos; at = text.find("  AI final ", at + 1))
            out += text.substr(at + 11, text.find(':', at) - at - 11) + " ";
        return out;
    }
};

// The higher priority acts first, and equal ones keep their slot order. Cases that pass over a
// fighter leave its name out of the expected order.
TEST(SideRunner, TheOrderOfTurnPriority) {
    struct Case {
        const char* what;
        void (*arrange)(Rig&);
        const char* order;
    };
    // The float cases are built so that a wrong conversion changes the order. 3e9 keeps 3000000000
    // - 4294967296 = -1294967296 and so falls behind 1. 2.9 becomes 2 and ties with `lynx`, who
    // has the earlier slot; untruncated it would go first. -2.9 becomes -2 and beats -3; rounded
    // down it would tie and go second.
    const Case cases[] = {
        {"equal priorities in slot order", [](Rig& r) { r.enemy("lynx", 2), r.enemy("mink", 2); }, "lynx mink "},
        {"5 before 3 though later", [](Rig& r) { r.enemy("lynx", 3), r.enemy("mink", 5); }, "mink lynx "},
        {"all 0: the slot order", [](Rig& r) { r.enemy("mink", 0), r.enemy("lynx", 0); }, "mink lynx "},
        {"\" 7 \" counts 7", [](Rig& r) { r.enemy("lynx", 3), r.enemy("seal"); }, "seal lynx "},
        {"a list counts 0", [](Rig& r) { r.enemy("crow"), r.enemy("lynx", 1); }, "lynx crow "},
        // The sum of the answers is a 32-bit integer: a float is truncated
        // and keeps its low 32 bits (0 from 2^63 on), a text past 32 bits is 0.
        {"3e9 wraps below 0: after 1", [](Rig& r) { r.enemy("lynx", 1), r.enemy("vole"), r.given(ScriptValue::ofFloat(3e9f)); }, "lynx vole "},
        {"2^62 keeps 0: after 1", [](Rig& r) { r.enemy("lynx", 1), r.enemy("vole"), r.given(ScriptValue::ofFloat(0x1p62f)); }, "lynx vole "},
        {"2^63 counts 0: before -1", [](Rig& r) { r.enemy("lynx", -1), r.enemy("vole"), r.given(ScriptValue::ofFloat(0x1p63f)); }, "vole lynx "},
        {"2.9 is truncated to 2", [](Rig& r) { r.enemy("lynx", 2), r.enemy("vole"), r.given(ScriptValue::ofFloat(2.9f)); }, "lynx vole "},
        {"-2.9 is truncated to -2", [](Rig& r) { r.enemy("lynx", -3), r.enemy("vole"), r.given(ScriptValue::ofFloat(-2.9f)); }, "vole lynx "},
        {"\" 4294967297 \" counts 0: before -1", [](Rig& r) {
             r.enemy("lynx", -1), r.enemy("vole"), r.given(ScriptValue::ofString(" 4294967297 "));
         }, "vole lynx "},
        {"a bool true counts 1", [](Rig& r) { r.enemy("lynx", 0), r.enemy("mink", 0), r.enemy("vole"), r.given(ScriptValue::ofBool(true)); }, "vole lynx mink "},
        {"a passive enemy has no plan and no line", [](Rig& r) {
             // Both have priority 0, so `lynx` would go first by slot; its absence comes from the
             // mode alone.
             r.enemy("lynx"), r.enemy("mink");
             r.set("lynx", "ai_mode", 2);
         }, "mink "},
        {"a frozen enemy that is not wakeful", [](Rig& r) { r.enemy("lynx"), r.enemy("mink"), r.fighter(4).freezeTurns = 1; }, "mink "},
        {"a wakeful frozen enemy acts", [](Rig& r) {
             // `hart` is added first and therefore sits in slot 4, the one that is frozen on the
             // next line.
             r.enemy("hart"), r.enemy("mink"), r.wakeful("hart");
             r.fighter(4).freezeTurns = 1;
         }, "hart mink "},
        {"a wakeful sleeping enemy acts", [](Rig& r) {
             r.enemy("hart"), r.enemy("mink"), r.wakeful("hart");
             r.fighter(4).sleepTurns = 2;
         }, "hart mink "},
        {"a sleeping enemy that is not wakeful", [](Rig& r) { r.enemy("hart"), r.enemy("mink"), r.fighter(4).sleepTurns = 2; }, "mink "},
        {"an entering enemy", [](Rig& r) { r.enemy("lynx"), r.enemy("mink"), r.fighter(5).appearLater = 1; }, "lynx "},
    };
    // Each case gets a fresh Rig, so slots are counted from 4 again and the log holds one turn
    // only.
    for (const Case& c : cases) {
        Rig r;
        c.arrange(r);
        ASSERT_TRUE(r.run()) << c.what;
        EXPECT_EQ(r.finals(), c.order) << c.what << "\n" << r.log();
        // A fighter passed over has no plan line either.
        std::size_t plans = 0;
        // The search text fits plan lines and final lines alike; the comparison counts only those
        // that are not final. The result must equal the number of names expected, taken from the
        // spaces: "mink lynx " has two, so two plans.
        for (std::size_t at = r.log().find("  AI "); at != std::string::npos; at = r.log().find("  AI ", at + 1))
            plans += r.log().compare(at, 11, "  AI final ") != 0;
        EXPECT_EQ(plans, static_cast<std::size_t>(std::count(c.order, c.order + std::strlen(c.order), ' ')))
            << c.what << "\n" << r.log();
        // The runner has gone back to the start of the slots, ready for the next side.
        EXPECT_EQ(r.battle().runner_position, 0u) << c.what;
        EXPECT_TRUE(r.battle().side_pause.active) << c.what;  // the heroes' turn is next
    }
}

// The movement left is walk_range less what was walked, 4 - 0.1 = 3.9, and must be printed without
// the digits of float rounding.
TEST(SideRunner, ThePlanLineAndTheFinalLine) {
    Rig r;
    r.enemy("lynx");
    r.set("lynx", "walk_range", 4);
    r.fighter(4).walked = 0.1f;
    // gPlan is shared by the tests and keeps old values, so the fields that the plan line prints
    // are all set here. The path ends on the fighter's own tile, and the final line therefore
    // shows 0,5 again.
    gPlan.path[0] = {0, 5};
    gPlan.path_length = 1;
    gPlan.score = -12;
    gPlan.foe_distance = 2.5;
    gPlan.has_strike = false;
    gPlanned = true;
    ASSERT_TRUE(r.run());
    // The comparison stops at the first "turn " in the log, so whatever the run writes from there
    // on is left out.
    EXPECT_EQ(r.log().substr(0, r.log().find("turn ")),
              "  AI lynx at 0,5: path 1, strike no, score -12, to foe 2.5, move 3.9\n  AI final lynx: 0,5\n");
    EXPECT_EQ(shortestText(0.1), "0.1");
    EXPECT_EQ(shortestText(1e301), "1e+301");
    // A float gets the shortest text that suits a float. Treated as a double, 3.9f would read
    // 3.9000000953674316.
    EXPECT_EQ(shortestText(3.9f), "3.9");
}

// A strike from the fighter's own tile shows its aim for 58 ticks in the
// enemies' turn, then strikes; a DoubleStrike fighter strikes twice.
TEST(SideRunner, StrikesAfterTheAimIsShown) {
    for (const bool twice : {false, true}) {
        Rig r;
        r.enemy(twice ? "boar" : "lynx");
        gPlan.path[0] = {0, 5};
        gPlan.path[1] = {1, 5};
        gPlan.path_length = 2;
        // The strike belongs to the first tile of the path, so one step remains to be walked after
        // it.
        gPlan.strike_step = 0;
        gPlan.has_strike = true;
        gPlan.weapon = &r.object("claw");
        gPlan.aim = {1, 1, 0, 100};
        gPlanned = true;
        ASSERT_TRUE(r.run());
        // The first call only begins the pause; nothing has been struck yet.
        EXPECT_TRUE(r.battle().runner_pause.active);
        EXPECT_EQ(r.battle().runner_pause.stage, 1);
        int shown = 0;
        // The limit of 100 ends the loop if the pause never does, and the count check below then
        // fails.
        while (r.battle().runner_pause.active && shown < 100) {
            ASSERT_TRUE(r.run());
            ++shown;
        }
        EXPECT_EQ(shown, 58);
        EXPECT_TRUE(r.battle().enemy_attack.shown);
        EXPECT_EQ(r.battle().enemy_attack.attacker, 4);
        // Stage 3 means that a second strike is still to come, with its weapon waiting in
        // second_weapon; stage 4 means that the strikes are done and the walk can go on.
        EXPECT_EQ(r.battle().runner_stage, twice ? 3 : 4);
        EXPECT_EQ(r.battle().second_weapon, twice ? &r.object("claw") : nullptr);
        EXPECT_EQ(r.battle().action.attack.weapon, &r.object("claw"));
        if (twice) {
            // Without a pair the second strike is with the plan's weapon as well.
            r.battle().action.attack.weapon = nullptr;
            // The weapon was cleared by hand just before, so finding `claw` again proves that this
            // call put it there. The same call empties second_weapon, which keeps a third strike
            // from following.
            ASSERT_TRUE(r.run());
            EXPECT_EQ(r.battle().action.attack.weapon, &r.object("claw"));
            EXPECT_EQ(r.battle().second_weapon, nullptr);
            EXPECT_EQ(r.battle().runner_stage, 4);
        }
        // After the strike it walks on from the strike tile to the path's end.
        ASSERT_TRUE(r.run());
        EXPECT_EQ(r.finals(), twice ? "boar " : "lynx ");
        EXPECT_EQ(r.fighter(4).tileX, 1);
    }
}

// ExtraAction answers true every time it is asked, so exactly two plans show that the runner
// grants one extra action in a turn. There is still a single final line, and the used flag is down
// again at the end.
TEST(SideRunner, AnExtraActionPlansOnceMore) {
    Rig r;
    r.enemy("hare");
    r.fighter(4).walked = 2.0f;
    ASSERT_TRUE(r.run());
    const std::string log = r.log();
    std::size_t plans = 0;
    for (std::size_t at = log.find("  AI hare at"); at != std::string::npos; at = log.find("  AI hare at", at + 1)) ++plans;
    EXPECT_EQ(plans, 2u);
    EXPECT_EQ(r.finals(), "hare ");
    EXPECT_FALSE(r.fighter(4).extra_action_used);
}

// Under automatic play a hero's strike from its own tile comes at once: no
// reach, no aim tiles, no enemy attack marker.
TEST(SideRunner, AnAutomaticHeroStrikesWithoutShowingItsAim) {
    Rig r;
    r.battle().phase = state::BattlePhase::player;
    // The plan is built from where the rig has put the wolf, so the first path tile is its own and
    // the strike needs no walk before it.
    const state::FighterSlot& wolf = r.fighter(0);
    gPlan.path[0] = {wolf.tileX, wolf.tileY};
    gPlan.path[1] = {wolf.tileX + 1, wolf.tileY};
    gPlan.path_length = 2;
    gPlan.strike_step = 0;
    gPlan.has_strike = true;
    gPlan.weapon = &r.object("claw");
    gPlan.aim = {wolf.tileX, wolf.tileY + 1, 0, 100};
    gPlanned = true;
    // A single call reaches the attack and stage 4, where an enemy with the same kind of plan
    // would first spend its pause.
    ASSERT_TRUE(r.run(state::kHeroSide));
    EXPECT_EQ(r.battle().action.kind, state::BattleActionKind::attack);
    EXPECT_EQ(r.battle().action.attack.weapon, &r.object("claw"));
    EXPECT_FALSE(r.battle().runner_pause.active);
    EXPECT_FALSE(r.battle().runner_aim_shown);
    EXPECT_EQ(r.battle().runner_aim_count, 0u);
    EXPECT_FALSE(r.battle().enemy_attack.shown);
    EXPECT_EQ(r.battle().runner_stage, 4);
}

// No plan is waiting, so the wolf simply stays on its tile. Its name alone in the log shows that
// neither the enemy nor the neutral fighters were played, and the phase passes to the enemies
// within the same call.
TEST(SideRunner, AutomaticPlayOfTheHeroes) {
    Rig r;
    r.enemy("lynx");
    r.battle().phase = state::BattlePhase::player;
    r.fighter(3).side = state::kCivilianSide;  // the owl: civilians play in the enemies' turn only
    ASSERT_TRUE(r.run(state::kHeroSide));
    EXPECT_EQ(r.finals(), "wolf ");
    EXPECT_FALSE(r.battle().runner_pause.active);
    EXPECT_EQ(r.battle().phase, state::BattlePhase::enemy);
}

}  // namespace
}  // namespace halvren::battle
