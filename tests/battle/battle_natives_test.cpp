/*
 * Checks the battle functions that scripts call, both by the value they return and by the state
 * they leave. Most calls go through the rig's said, which runs a native by name and gives its
 * value as text: an object reads "@bear" and a string keeps its quotes. A few go through
 * callObjectFunction, because a call linked from a script function can differ in its answer or its
 * logging. Rigs without a battle or a grid show what the natives do when these are absent. Tables
 * use a new rig for each row, while the longer tests carry state from one call to the next, so
 * their order matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/state/battle_state.h"
#include "battle/turns/battle_services.h"
#include "battle/attack/weapon_choice.h"
#include "battle/turns/turn_calls.h"
#include "core/abilities/ability_components.h"
#include "core/hooks/engine_services.h"
#include "rules/rows/game_rows.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "script/symbols.h"
#include "support/battle_rig.h"
#include "support/script_rig.h"
#include "world/state/world.h"

namespace halvren::battle {
namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;
using test::BattleRig;

ScriptValue text(std::string_view t) { return ScriptValue::ofString(t); }
ScriptValue num(std::int32_t i) { return ScriptValue::ofInt(i); }

TEST(BattleNatives, OutcomeTurnAndTurnEnd) {
    using state::BattlePhase;
    // A lost battle and an undecided one both have outcome 0, and only declared tells them apart.
    // The row for a loss starts with outcome 1 to show that BattleLose really writes the 0.
    struct Case {
        const char* name;
        bool inBattle;
        std::function<void(state::BattleState&)> before;
        const char* native;
        const char* answer;
        std::uint8_t outcome, declared;
        bool request;           // the end-turn request left for the next idle tick
        BattlePhase phase;      // the phase after the call
        bool switchRequested;   // asked for during the appearance
    };
    const auto heroesTurn = [](state::BattleState& b) { b.phase = BattlePhase::player; };
    // EndTurnGlobal answers 0 in each of its rows, so its effect shows only in the state. In the
    // player's phase it moves to the enemy phase at once, or leaves a request if an action is
    // playing. During the appearance it only sets switch_requested.
    const Case cases[] = {
        {"won", true, nullptr, "BattleWin", "1", 1, 1, false, BattlePhase::appear, false},
        {"lost", true, [](state::BattleState& b) { b.outcome = 1; }, "BattleLose", "1", 0, 1, false, BattlePhase::appear, false},
        {"won outside a battle", false, nullptr, "BattleWin", "0", 0, 0, false, BattlePhase::appear, false},
        {"lost outside a battle", false, nullptr, "BattleLose", "0", 0, 0, false, BattlePhase::appear, false},
        {"the turn", true, nullptr, "AIGetTurnNo", "4", 0, 0, false, BattlePhase::appear, false},
        {"no turn outside a battle", false, nullptr, "AIGetTurnNo", "0", 0, 0, false, BattlePhase::appear, false},
        {"the heroes' turn ends at once", true, heroesTurn, "EndTurnGlobal", "0", 0, 0, false, BattlePhase::enemy, false},
        {"a playing action ends it at the next idle tick", true,
         [](state::BattleState& b) {
             b.phase = BattlePhase::player;
             b.action.set(state::BattleActionKind::walk);
         },
         "EndTurnGlobal", "0", 0, 0, true, BattlePhase::player, false},
        {"an action in the enemies' turn asks nothing", true,
         [](state::BattleState& b) {
             b.phase = BattlePhase::enemy;
             b.action.set(state::BattleActionKind::attack);
         },
         "EndTurnGlobal", "0", 0, 0, false, BattlePhase::enemy, false},
        {"the appearance keeps the switch for the heroes' turn", true, nullptr, "EndTurnGlobal", "0", 0, 0, false,
         BattlePhase::appear, true},
        {"no turn end outside a battle", false, heroesTurn, "EndTurnGlobal", "0", 0, 0, false, BattlePhase::player, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rig hands out a battle state even when built outside a battle, so the same checks
        // can show there that the native left it alone.
        BattleRig r(c.inBattle);
        // A nullptr in the table makes an empty std::function, and calling one would throw.
        if (c.before) c.before(r.battle());
        EXPECT_EQ(r.said(c.native, {}), c.answer);
        EXPECT_EQ(r.battle().outcome, c.outcome);
        EXPECT_EQ(r.battle().outcomeDeclared, c.declared);
        EXPECT_EQ(r.battle().endTurnRequest, c.request);
        EXPECT_EQ(r.battle().phase, c.phase);
        EXPECT_EQ(r.battle().switch_requested, c.switchRequested);
    }
}

TEST(BattleNatives, FreeTiles) {
    struct Case {
        const char* name;
        std::vector<ScriptValue> args;
        const char* answer;
    };
    // The grid has 8 columns and 6 rows, so x = 8 and y = 6 are the first values past its edges.
    // The last row shows that digits given as text count as numbers, even after a leading blank.
    const Case cases[] = {
        {"a free tile", {num(3), num(3)}, "true"},
        {"a blocked tile", {num(5), num(5)}, "false"},
        {"a fighter's tile", {num(4), num(1)}, "false"},
        {"left of the grid", {num(-1), num(0)}, "false"},
        {"past the last column", {num(8), num(0)}, "false"},
        {"past the last row", {num(0), num(6)}, "false"},
        {"one argument", {num(3)}, "false"},
        {"texts of digits", {text(" 3"), text("3")}, "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleRig r;
        // Tiles are stored row by row, so (5, 5) is index 5 * 8 + 5 = 45.
        r.battle().blockedTiles[5 * 8 + 5] = 1;
        EXPECT_EQ(r.said("AIFreeTile", c.args), c.answer);
    }
    BattleRig outside(false);
    EXPECT_EQ(outside.said("AIFreeTile", {num(3), num(3)}), "false");
    // A linked caller of a bool native gets false.
    BattleRig linked;
    auto free = script::runtime::callObjectFunction(linked.rt(), linked.object("wolf"), "Free", nullptr, 0);
    ASSERT_TRUE(free) << errorName(free.error());
    EXPECT_EQ(test::valueString(free->value), "false");
}

TEST(BattleNatives, NearestFighterOfASide) {
    // Builds a list value holding one tile. The static vector keeps the numbers alive after this
    // lambda returns, since the rows use them only later.
    auto tile = [](std::int32_t x, std::int32_t y) {
        static std::vector<std::unique_ptr<ScriptValue[]>> kept;
        kept.push_back(std::unique_ptr<ScriptValue[]>(new ScriptValue[2]{num(x), num(y)}));
        return ScriptValue::ofList(kept.back().get(), 2);
    };
    struct Case {
        const char* name;
        std::function<void(BattleRig&)> before;
        std::vector<ScriptValue> args;
        const char* answer;
    };
    const ScriptValue one[] = {num(1)};
    // From (1, 1) the tiles (4, 1) and (1, 4) are both three away, so slot order decides for the
    // bear. In the 64-bit row the bear is 65536 columns from (5, 5); a distance wrapped to 0 would
    // make it the nearest, and the fox would lose. The side word is matched in any case, and a
    // tile that is not a list of two gives nil.
    const Case cases[] = {
        {"the nearer enemy", nullptr, {tile(3, 1), text("enemy")}, "@bear"},
        {"a tie goes to the earlier slot", nullptr, {tile(1, 1), text("ENEMY")}, "@bear"},
        {"the dead are skipped", [](BattleRig& r) { r.fighter(1).dead = true; }, {tile(4, 1), text("enemy")}, "@fox"},
        // 65536² wraps to 0 in 32 bits.
        {"distances in 64 bits", [](BattleRig& r) { r.fighter(1).tileX = 65536 + 5; r.fighter(1).tileY = 5; },
         {tile(5, 5), text("Enemy")}, "@fox"},
        {"neutral by its word", nullptr, {tile(0, 0), text("neutral")}, "@owl"},
        {"no civilian", nullptr, {tile(0, 0), text("civilian")}, "nil"},
        {"a list of one", nullptr, {ScriptValue::ofList(one, 1), text("enemy")}, "nil"},
        {"no list", nullptr, {num(1), text("enemy")}, "nil"},
        {"one argument", nullptr, {tile(1, 1)}, "nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleRig r;
        if (c.before) c.before(r);
        EXPECT_EQ(r.said("BattleNearest", c.args), c.answer);
    }
    BattleRig outside(false);
    EXPECT_EQ(outside.said("BattleNearest", {tile(1, 1), text("enemy")}), "nil");
}

TEST(BattleNatives, StatesByTheirWords) {
    // The counter picks the field to check and is applied to the wolf's slot in each row, so the
    // row for an unknown fighter also proves that the wolf was left alone.
    struct Case {
        const char* name;
        std::vector<ScriptValue> args;
        const char* answer;
        std::function<std::int32_t(const state::FighterSlot&)> counter;
        std::int32_t value;
        const char* log;
    };
    // State words match in any case but only as a whole, so "sleepy" does nothing. The log repeats
    // the word as the caller wrote it. A missing number counts as 1, and a negative one is stored
    // as it is. Defend is a flag and not a counter: 2 is stored as 1, though the log shows the 2.
    const Case cases[] = {
        {"sleep in capitals", {text("wolf"), text("SLEEP"), num(3)}, "1",
         [](const state::FighterSlot& s) { return s.sleepTurns; }, 3, "  wolf: SLEEP 3\n"},
        {"sleepy is no state", {text("wolf"), text("sleepy"), num(3)}, "0",
         [](const state::FighterSlot& s) { return s.sleepTurns; }, 0, ""},
        {"gas for one turn", {text("wolf"), text("gas")}, "1", [](const state::FighterSlot& s) { return s.gasTurns; }, 1,
         "  wolf: gas 1\n"},
        {"burn", {text("wolf"), text("Burn"), num(2)}, "1", [](const state::FighterSlot& s) { return s.burnTurns; }, 2,
         "  wolf: Burn 2\n"},
        {"rage", {text("wolf"), text("rage"), num(-1)}, "1", [](const state::FighterSlot& s) { return s.rageTurns; }, -1,
         "  wolf: rage -1\n"},
        {"soak", {text("wolf"), text("soak"), num(5)}, "1", [](const state::FighterSlot& s) { return s.soakTurns; }, 5,
         "  wolf: soak 5\n"},
        {"freeze", {text("wolf"), text("freeze"), num(4)}, "1", [](const state::FighterSlot& s) { return s.freezeTurns; }, 4,
         "  wolf: freeze 4\n"},
        {"defend on", {text("wolf"), text("defend"), num(2)}, "1", [](const state::FighterSlot& s) { return s.defend; }, 1,
         "  wolf: defend 2\n"},
        {"defend off", {text("wolf"), text("defend"), num(0)}, "1", [](const state::FighterSlot& s) { return s.defend; }, 0,
         "  wolf: defend 0\n"},
        {"no state word", {text("wolf")}, "0", [](const state::FighterSlot& s) { return s.sleepTurns; }, 0, ""},
        {"no such fighter", {text("ghost"), text("sleep"), num(3)}, "0",
         [](const state::FighterSlot& s) { return s.sleepTurns; }, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleRig r;
        // Starts from 1, so that the 0 afterwards is the work of the call. The row is found by its
        // name, so a new name there must be repeated here.
        if (std::string_view(c.name) == "defend off") r.fighter(0).defend = 1;
        EXPECT_EQ(r.said("FighterAddState", c.args), c.answer);
        EXPECT_EQ(c.counter(r.fighter(0)), c.value);
        EXPECT_EQ(r.log(), c.log);
    }
    BattleRig outside(false);
    EXPECT_EQ(outside.said("FighterAddState", {text("wolf"), text("sleep"), num(3)}), "0");
    EXPECT_EQ(outside.fighter(0).sleepTurns, 0);
}

TEST(BattleNatives, DamageAttackerAndTarget) {
    // The hp column is the bear's in each row, including those aimed at the owl or the stone.
    struct Case {
        const char* name;
        std::function<void(BattleRig&)> before;
        std::vector<ScriptValue> args;
        const char* answer;
        const char* hp;  // bear's after the call
        const char* log;
        const char* lastAttacker;
    };
    // The answer 1 means that the fighter was found and an amount given, not that it was hurt: the
    // dead bear and the neutral owl also answer 1, without damage or a log line. A damage type
    // that is not text is logged as script. In the first row 20 - 7 leaves 13.
    const Case cases[] = {
        {"dealt, with its attacker", nullptr, {text("bear"), num(7), text("fire"), text("wolf")}, "1", "13",
         "  bear: fire damage 7\n  bear: -7 (label 7), left 13\n", "@wolf"},
        {"script damage by default", nullptr, {text("bear"), num(3), num(1)}, "1", "17",
         "  bear: script damage 3\n  bear: -3 (label 3), left 17\n", "nil"},
        {"an unknown attacker is none", nullptr, {text("bear"), num(3), text(""), text("ghost")}, "1", "17",
         "  bear: script damage 3\n  bear: -3 (label 3), left 17\n", "nil"},
        {"a dead fighter takes none", [](BattleRig& r) { r.fighter(1).dead = true; }, {text("bear"), num(7), text("fire"), text("wolf")},
         "1", "20", "", "nil"},
        {"a neutral fighter takes none", nullptr, {text("owl"), num(7), text("fire"), text("wolf")}, "1", "20", "", "nil"},
        {"an amount is needed", nullptr, {text("bear")}, "0", "20", "", "nil"},
        {"no such fighter", nullptr, {text("stone"), num(7)}, "0", "20", "", "nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleRig r;
        if (c.before) c.before(r);
        EXPECT_EQ(r.said("FighterDamage", c.args), c.answer);
        EXPECT_EQ(r.var("bear", "hp"), c.hp);
        EXPECT_EQ(r.log(), c.log);
        const ScriptValue& who = c.args[0];
        // Each row's first argument is text, so its string payload may be read here. The attacker
        // is asked for only where the bear was the one aimed at.
        if (std::string_view(who.payload.s) == "bear") {
            EXPECT_EQ(r.said("FighterGetLastAttacker", {text("bear")}), c.lastAttacker);
        }
    }

    BattleRig r;
    // A target link is a slot number with a flag that says whether it is set. The flag is needed
    // because slot 0 is also a real fighter, the wolf.
    EXPECT_EQ(r.said("FighterSetTarget", {text("wolf"), text("fox")}), "1");
    EXPECT_EQ(r.fighter(0).target.slot, 2);
    EXPECT_EQ(r.fighter(0).target.flags[0], 1);
    // An unknown target clears the link and still answers 1, while an unknown fighter in the first
    // place, as below, answers 0 and writes no log line.
    EXPECT_EQ(r.said("FighterSetTarget", {text("wolf"), text("ghost")}), "1");
    EXPECT_EQ(r.fighter(0).target.slot, 0);
    EXPECT_EQ(r.fighter(0).target.flags[0], 0);
    EXPECT_EQ(r.said("FighterSetTarget", {text("stone"), text("fox")}), "0");
    EXPECT_EQ(r.log(), "  wolf: target fox\n  wolf: target -\n");

    BattleRig outside(false);
    EXPECT_EQ(outside.said("FighterDamage", {text("bear"), num(7)}), "0");
    EXPECT_EQ(outside.said("FighterSetTarget", {text("wolf"), text("fox")}), "0");
    EXPECT_EQ(outside.said("FighterGetLastAttacker", {text("bear")}), "nil");
    EXPECT_EQ(outside.var("bear", "hp"), "20");
    EXPECT_EQ(outside.log(), "");
}

TEST(BattleNatives, LifeSidePopupAndNativeComponents) {
    BattleRig r;
    // Slot 2 is the fox. It is still in the list but counts as not alive, and the stone, which is
    // no fighter, gets the same answer.
    r.fighter(2).dead = true;
    EXPECT_EQ(r.said("FighterAlive", {text("wolf")}), "true");
    EXPECT_EQ(r.said("FighterAlive", {text("fox")}), "false");
    EXPECT_EQ(r.said("FighterAlive", {text("stone")}), "false");
    EXPECT_EQ(r.said("FighterSide", {text("bear")}), "\"enemy\"");
    EXPECT_EQ(r.said("FighterSide", {text("owl")}), "\"neutral\"");
    EXPECT_EQ(r.said("FighterSide", {text("stone")}), "\"\"");
    EXPECT_EQ(r.said("FighterPopup", {text("bear"), text("Ouch")}), "1");
    // A popup without its text is accepted and queues an empty one. The call for the ghost queues
    // nothing, which leaves two texts.
    EXPECT_EQ(r.said("FighterPopup", {text("bear")}), "1");
    EXPECT_EQ(r.said("FighterPopup", {text("ghost"), text("Ouch")}), "0");
    // The protection kind waits 30 ticks; the second text waits behind the first.
    const auto& texts = r.battle().text_effects;
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].shown(), "Ouch");
    EXPECT_EQ(texts[0].start_delay, 30u);
    EXPECT_EQ(texts[0].colour, (std::array<std::uint8_t, 3>{202, 230, 240}));
    EXPECT_EQ(texts[1].shown(), "");
    EXPECT_EQ(texts[1].start_delay, 67u);
    // In a battle the popups go to the battle's own list and not to the world's.
    EXPECT_TRUE(r.world->combat_texts.empty());

    BattleRig outside(false);
    EXPECT_EQ(outside.said("FighterAlive", {text("wolf")}), "false");
    EXPECT_EQ(outside.said("FighterSide", {text("bear")}), "\"\"");
    EXPECT_EQ(outside.said("FighterPopup", {text("bear"), text("Ouch")}), "0");
    EXPECT_TRUE(outside.world->combat_texts.empty());
    EXPECT_TRUE(outside.world->battle == nullptr || outside.battle().text_effects.empty());

    // The engine's own ability components, by their exact name; a script
    // component of that name is not one.
    static const rules::AbilitiesRow* row = nullptr;
    // The lambda below captures nothing, so it reaches this row through the static pointer.
    rules::AbilitiesRow given;
    given.doubleTurn = true;
    given.noPush = true;
    row = &given;
    auto& services = core::engineServices();
    // The hook is shared engine state. It is replaced only while the components are attached and
    // then put back, so that later lookups do not get this row.
    const auto kept = services.fighterAbilities;
    services.fighterAbilities = [](script::runtime::ScriptRuntime&, ScriptObject&) { return row; };
    ASSERT_TRUE(core::attachAbilityComponents(outside.rt(), outside.object("bear")));
    services.fighterAbilities = kept;
    // FighterNative works without a battle, and a name in the wrong case or a missing one gives
    // nil.
    EXPECT_EQ(outside.said("FighterNative", {text("bear"), text("NoPush")}), "@NoPush");
    EXPECT_EQ(outside.said("FighterNative", {text("bear"), text("nopush")}), "nil");
    EXPECT_EQ(outside.said("FighterNative", {text("wolf"), text("Nurse")}), "nil");
    EXPECT_EQ(outside.said("FighterNative", {text("bear")}), "nil");
    // The value found is the component object itself, and its host leads back to the fighter that
    // carries it.
    auto found = outside.call("FighterNative", {text("bear"), text("DoubleTurn")});
    ASSERT_NE(script::runtime::objectOfValue(found), nullptr);
    EXPECT_EQ(script::runtime::objectOfValue(found)->host, &outside.object("bear"));
}

TEST(BattleNatives, HitPointsLevelsAndSkills) {
    BattleRig r;
    // The answer is 0 whether or not the value was taken, so the variable has to be read to tell.
    // Text and floats are ignored, and the 12 set here stays through both attempts with 40.
    EXPECT_EQ(r.said("FighterSetHp", {text("wolf"), num(12)}), "0");
    EXPECT_EQ(r.var("wolf", "hp"), "12");
    EXPECT_EQ(r.said("FighterSetHp", {text("wolf"), text("40")}), "0");  // digits are no int
    EXPECT_EQ(r.said("FighterSetHp", {text("wolf"), ScriptValue::ofFloat(40.0f)}), "0");
    EXPECT_EQ(r.var("wolf", "hp"), "12");
    EXPECT_EQ(r.said("FighterGetHp", {text("wolf")}), "12");
    // This lookup is also what counts the unknown name once, which the end of the test relies on.
    EXPECT_EQ(r.said("FighterGetHp", {text("ghost")}), "0");
    EXPECT_EQ(r.log(), "") << "a call by name is not logged";
    // Only a linked call in a logged battle is logged.
    auto healed = script::runtime::callObjectFunction(r.rt(), r.object("wolf"), "Heal", nullptr, 0);
    ASSERT_TRUE(healed) << errorName(healed.error());
    EXPECT_EQ(r.var("wolf", "hp"), "9");
    EXPECT_EQ(r.log(), "  wolf: hp set 9\n");
    // The same linked call outside a battle changes the hit points but has nothing to log to.
    BattleRig quiet(false);
    ASSERT_TRUE(script::runtime::callObjectFunction(quiet.rt(), quiet.object("wolf"), "Heal", nullptr, 0));
    EXPECT_EQ(quiet.var("wolf", "hp"), "9");
    EXPECT_EQ(quiet.log(), "");

    // A second call for weapon class 3 replaces its level, 2 by 4, and adds no entry, so the two
    // classes keep their order of arrival. The calls without a level, or on something that is no
    // fighter, leave no entry.
    EXPECT_EQ(r.said("FighterSetWeaponSkillLevel", {text("wolf"), num(3), num(2)}), "0");
    EXPECT_EQ(r.said("FighterSetWeaponSkillLevel", {text("wolf"), num(5), num(1)}), "0");
    EXPECT_EQ(r.said("FighterSetWeaponSkillLevel", {text("wolf"), num(3), num(4)}), "0");
    EXPECT_EQ(r.said("FighterSetWeaponSkillLevel", {text("wolf"), num(6)}), "0");
    EXPECT_EQ(r.said("FighterSetWeaponSkillLevel", {text("stone"), num(6), num(1)}), "0");
    const auto& skills = r.object("wolf").engine->weaponSkills;
    ASSERT_EQ(skills.size(), 2u);
    EXPECT_EQ(skills[0].weaponClass, 3u);
    EXPECT_EQ(skills[0].level, 4);
    EXPECT_EQ(skills[1].weaponClass, 5u);
    EXPECT_EQ(skills[1].level, 1);
    EXPECT_TRUE(r.object("stone").engine->weaponSkills.empty());

    // Without loaded rules Vardun's experience table answers.
    std::int32_t expected = 0;
    // Takes the first row for level 3 as the expected experience, so the test holds for whatever
    // table is active. Without such a row it would expect 0.
    for (const rules::ExpLevelRow& row : rules::activeRules().view<rules::ExpLevelRow>())
        if (row.level == 3) {
            expected = row.exp;
            break;
        }
    EXPECT_EQ(r.said("FighterSetLevel", {text("wolf"), num(3)}), "0");
    EXPECT_EQ(r.var("wolf", "level"), "3");
    EXPECT_EQ(r.var("wolf", "experience"), std::to_string(expected));
    // A level without a row in the table is stored as given, and the experience becomes 0.
    EXPECT_EQ(r.said("FighterSetLevel", {text("wolf"), num(9999)}), "0");
    EXPECT_EQ(r.var("wolf", "level"), "9999");
    EXPECT_EQ(r.var("wolf", "experience"), "0");
    EXPECT_EQ(r.said("FighterSetLevel", {text("ghost"), num(3)}), "0");
    // Asked with count first, because operator[] in the next line would itself add a name that is
    // not there.
    EXPECT_EQ(r.world->unknown_name_counts.count("ghost"), 1u) << "FighterGetHp counted it, FighterSetLevel does not";
    EXPECT_EQ(r.world->unknown_name_counts["ghost"], 1u);
}

TEST(BattleNatives, GuardLockAppearAndPlacement) {
    // Outside a battle but with a grid: these natives write to the world object, not to a battle
    // slot.
    BattleRig r(false);
    EXPECT_EQ(r.said("AIGuardPoint", {text("wolf"), num(3), num(4)}), "0");
    const world::state::WorldObject& wolf = *r.object("wolf").engine;
    EXPECT_EQ(wolf.guard_point.flag, 1);
    EXPECT_EQ(wolf.guard_point.x, 3);
    EXPECT_EQ(wolf.guard_point.y, 4);
    EXPECT_EQ(r.var("wolf", "ai_mode"), "3");
    // Each of the two orders sets ai_mode, so the lock replaces the guard's 3 with 1. The target
    // is kept as the name was written, "Bear", and is not turned into an object here.
    EXPECT_EQ(r.said("AITargetLock", {text("wolf"), text("Bear")}), "0");
    EXPECT_EQ(wolf.forcedTarget, "Bear");
    EXPECT_EQ(r.var("wolf", "ai_mode"), "1");
    // Leaving out the name is the way to lift the lock.
    EXPECT_EQ(r.said("AITargetLock", {text("wolf")}), "0");
    EXPECT_EQ(wolf.forcedTarget, "");
    EXPECT_EQ(r.said("AIGuardPoint", {text("stone"), num(3), num(4)}), "0");
    EXPECT_EQ(r.object("stone").engine->guard_point.flag, 0);

    // The bear's four tiles make a side of two: it stands a whole tile in.
    EXPECT_EQ(r.said("AIEnemyAppear", {text("bear"), num(2), num(1), num(7), num(8)}), "0");
    const world::state::WorldObject& bear = *r.object("bear").engine;
    EXPECT_EQ(bear.appear_later.flag, 1);
    EXPECT_EQ(bear.appear_later.x, 2);
    EXPECT_EQ(bear.appear_later.y, 1);
    EXPECT_EQ(bear.appear_later.first, 7);
    EXPECT_EQ(bear.appear_later.second, 8);
    EXPECT_EQ(bear.placed, 1);
    EXPECT_EQ(r.var("bear", "x"), "196");
    EXPECT_EQ(r.var("bear", "y"), "232");
    EXPECT_EQ(r.var("bear", "z"), "3");
    // With one number missing the whole call is dropped, and no later appearance is noted.
    EXPECT_EQ(r.said("AIEnemyAppear", {text("fox"), num(2), num(1), num(7)}), "0");
    EXPECT_EQ(r.object("fox").engine->appear_later.flag, 0);

    // A fraction of a tile is accepted. The angle comes in degrees and is stored in radians: 90
    // becomes 1.5707964, half of pi.
    EXPECT_EQ(r.said("PlaceCombatActor", {text("fox"), ScriptValue::ofFloat(0.5f), num(2), num(90)}), "1");
    EXPECT_EQ(r.var("fox", "x"), "116");
    EXPECT_EQ(r.var("fox", "y"), "232");
    EXPECT_EQ(r.var("fox", "angle"), "1.5707964");
    EXPECT_EQ(r.object("fox").engine->placed, 1);
    // Here the angle is missing, and in the next call the stone is no fighter; both answer 0.
    EXPECT_EQ(r.said("PlaceCombatActor", {text("owl"), num(1), num(1)}), "0");
    EXPECT_EQ(r.said("PlaceCombatActor", {text("stone"), num(1), num(1), num(0)}), "0");

    // Without a battle grid nobody is put on a tile.
    BattleRig flat(false, false);
    // PlaceCombatActor needs the grid. AIEnemyAppear still notes the later appearance without one
    // and leaves out only the placing, so the flag is 1 while placed stays 0.
    EXPECT_EQ(flat.said("PlaceCombatActor", {text("fox"), num(1), num(1), num(0)}), "0");
    EXPECT_EQ(flat.said("AIEnemyAppear", {text("bear"), num(2), num(1), num(7), num(8)}), "0");
    EXPECT_EQ(flat.object("bear").engine->placed, 0);
    EXPECT_EQ(flat.object("bear").engine->appear_later.flag, 1);
}

// An item in a hero's hand that is no weapon is not what it strikes with.
TEST(BattleNatives, AFighterWithoutWeaponsHasNone) {
    BattleRig r;
    ScriptObject& stone = r.object("stone");
    // The item block gives both variables.
    script::runtime::findObjectVariable(stone, *script::lookupSymbol("owner"))->value = text("wolf");
    script::runtime::findObjectVariable(stone, *script::lookupSymbol("place"))->value = num(11);
    // The wolf now owns an item and the bear has none, and both end up without a weapon, so
    // ownership and place alone are not enough.
    EXPECT_EQ(fighterWeapon(*r.world, r.fighter(0)), nullptr);
    EXPECT_EQ(fighterWeapon(*r.world, r.fighter(1)), nullptr);
    // A neutral fighter that is not explosive takes no damage; a slot past the list neither.
    ASSERT_TRUE(killFighter(r.battle(), *r.world, 3, 5, 0));
    // Slot 9 lies past the end of the list. Like the neutral owl above, it is passed over as a
    // success and not as an error.
    ASSERT_TRUE(killFighter(r.battle(), *r.world, 9, 5, 0));
    // The owl keeps its 2 hit points although the blow was for 5, and it is not marked as gone.
    EXPECT_EQ(r.var("owl", "hp"), "2");
    EXPECT_FALSE(r.fighter(3).gone);
}

}  // namespace
}  // namespace halvren::battle
