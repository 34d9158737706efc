/*
 * Checks how a fighter's abilities and its AI profile are chosen from rule rows. Object variables
 * such as battle_class, classic_id and ai are set first, then the lookup runs against either the
 * built-in rows or rows parsed by a test's load(). The last test adds the final layer, a script
 * method whose answer goes over the row values. Rules and project mode are program-wide, so the
 * fixtures reset the rules and the tests that depend on the mode set it themselves.
 */
#include "combat/ai/profiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/start/engine_services.h"
#include "classic/entity_table.h"
#include "core/abilities/ability_components.h"
#include "core/hooks/engine_services.h"
#include "core/hooks/runtime_hooks.h"
#include "core/hooks/source_name.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/extra_store.h"
#include "script/runtime/object.h"
#include "script/runtime/trait_calls.h"
#include "support/battle_rig.h"
#include "support/row_calls.h"
#include "world/state/world.h"

namespace halvren::combat::ai {
namespace {

using script::ScriptValue;
using script::VarKind;
using script::runtime::ScriptObject;

// One fighter to create, with the variables the row lookup reads and the words shown() must give
// for the row it finds.
struct FighterCase {
    const char* name;
    std::int32_t battleClass;
    const char* ai;  // null: no ai variable
    std::int32_t classicId;
    const char* shows;  // the abilities the applying row gives
};

class FighterAbilitiesTest : public ::testing::Test {
protected:
    void SetUp() override { rules::resetRules(); }
    void TearDown() override {
        rules::resetRules();
        // The entity table outlives the fixture as the rules do, so an empty one is put in its
        // place for the next test.
        ASSERT_TRUE(classic::installEntityTable({}).ok());
    }

    // A project load of these Abilities rows.
    void load(const char* rows) {
        // The reset comes first, so a load starts without rows from an earlier one; project mode
        // and the arena for the parsed rows are taken after it.
        rules::resetRules();
        rules::setProjectMode(true);
        script::Arena& arena = rules::rulesArena();
        for (const script::ExprNode* call : testing::parseRowCalls(arena, rows)) {
            // Holds a defined value even if the parser sets none, because the failure message
            // reads it.
            rules::RowError code = rules::RowError::notAValue;
            ASSERT_TRUE(rules::parseExtraRow(arena, rules::extraRulesBuilder(), *call, code))
                << rules::rowErrorText(code);
        }
        // Abilities rows are collected by the extra builder, so two installs are needed: the
        // ordinary record, to which nothing was added here, and then the extra rows.
        ASSERT_TRUE(rules::installRules(rules::rulesBuilder().record()));
        rules::installExtraRows(rules::extraRulesBuilder());
    }

    // The object stays with the runtime and is only lent out. A null ai sets no variable at all,
    // which is not the same as setting an empty text.
    ScriptObject& fighter(const FighterCase& c) {
        ScriptObject& f = **world.runtime->createObject(c.name, nullptr);
        EXPECT_TRUE(script::runtime::setObjectVar(f, "battle_class", {ScriptValue::ofInt(c.battleClass), VarKind::int_}));
        EXPECT_TRUE(script::runtime::setObjectVar(f, "classic_id", {ScriptValue::ofInt(c.classicId), VarKind::int_}));
        if (c.ai != nullptr) {
            EXPECT_TRUE(script::runtime::setObjectVar(f, "ai", {ScriptValue::ofString(c.ai), VarKind::string}));
        }
        return f;
    }

    // Writes the words in a fixed order, whatever the order in the row, so the expected texts must
    // follow it. A row of plain defaults gives an empty text; killCredit is turned round, since it
    // is on unless a row takes it away.
    static std::string shown(const rules::AbilitiesRow& row) {
        std::string out;
        const auto add = [&](bool on, std::string_view word) {
            if (on) out += std::string(out.empty() ? "" : " ") + std::string(word);
        };
        add(row.doubleTurn, "double_turn");
        // The word appears only for a divisor of 10, so a case expecting "guard" checks the number
        // as well.
        add(row.hasGuard && row.guard.div == 10, "guard");
        add(row.immobile, "immobile");
        add(!row.killCredit, "no_credit");
        add(row.noPush, "no_push");
        add(row.invisible, "invisible");
        add(row.leaves, "leaves");
        add(row.monitor, "monitor");
        return out;
    }

    // Stops at no failing case; the trace names the fighter and class, as several cases share a
    // name.
    void check(const FighterCase* cases, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const FighterCase& c = cases[i];
            SCOPED_TRACE(std::string(c.name) + " class " + std::to_string(c.battleClass));
            EXPECT_EQ(shown(fighterAbilities(*world.runtime, fighter(c))), c.shows);
        }
    }

    world::state::World world;
    core::SourceNameContext sources;
};

TEST_F(FighterAbilitiesTest, BuiltInRowsByNameIdClassAndStationary) {
    // No rows are loaded, so the built-in ones answer. The ai word matters only where no class row
    // applies: class 100 with "Stationary", in any case, is immobile, while class 13 with the same
    // word keeps its guard. The last three would get the guard or double turn of their class if
    // the row for the fighter itself did not come first.
    const FighterCase cases[] = {
        {"imp", 11, nullptr, 0, "double_turn"},
        {"imp", 12, nullptr, 0, "double_turn"},
        {"puppet", 13, nullptr, 0, "guard"},
        {"eye", 5, nullptr, 0, "no_credit monitor"},
        {"post", 100, "Stationary", 0, "immobile"},
        {"post", 100, "standard", 0, ""},
        {"post", 100, nullptr, 0, ""},
        {"post", 13, "stationary", 0, "guard"},
        {"rat", 0, nullptr, 0, ""},
        // A row naming the fighter wins over its class's row.
        {"porter", 13, nullptr, 119, "no_push"},
        {"ghost", 11, nullptr, 120, "invisible"},
        {"04MF_Invisible1", 11, nullptr, 0, "invisible leaves"},
    };
    check(cases, std::size(cases));
}

TEST_F(FighterAbilitiesTest, ProjectRowsOnlyByNameThenClassNameOrNumber) {
    // A row for the fighter, by name or number, comes before the class rows. The second row gives
    // class 7 but also a class_name, and the name decides, so it does not match the lizard; the
    // third row does.
    load("Abilities(class_name = \"vermin\", double_turn = true);"
         " Abilities(class = 7, class_name = \"unknown\", no_push = true);"
         " Abilities(class = 7, leaves = true);"
         " Abilities(class_name = \"Generic\", monitor = true);"
         " Abilities(fighter = \"Rex\", invisible = true);"
         " Abilities(fighter = 501, kill_credit = false);");
    constexpr std::int32_t kVermin = 646184214;  // the hashed number of the class name "vermin"
    // "Generic" reaches the post because that class name stands for number 100. Rex and the dog
    // both have a class row that fits and still take the row for the fighter, with "Rex" matching
    // rex in spite of the case.
    const FighterCase cases[] = {
        {"rat", kVermin, nullptr, 0, "double_turn"},
        // A row's class_name stands over its class.
        {"lizard", 7, nullptr, 0, "leaves"},
        {"post", 100, "stationary", 0, "monitor"},
        {"rex", kVermin, nullptr, 0, "invisible"},
        {"dog", 7, nullptr, 501, "no_credit"},
        // The built-in class rows are not read in a project.
        {"imp", 11, nullptr, 0, ""},
        {"puppet", 13, nullptr, 0, ""},
    };
    check(cases, std::size(cases));
}

TEST_F(FighterAbilitiesTest, ProjectStationaryFighterTakesNoBuiltInRow) {
    // The row is for class 3 and does not fit the fighter of class 100. It only puts a project in
    // force, where "stationary" alone gives nothing.
    load("Abilities(class = 3, leaves = true);");
    const FighterCase cases[] = {{"post", 100, "stationary", 0, ""}};
    check(cases, std::size(cases));
}

TEST_F(FighterAbilitiesTest, EngineAttachesTheClassRowsComponents) {
    // A copy and not a reference, so that the services in force before the test can be written
    // back.
    const core::EngineServices installed = core::engineServices();
    app::installEngineServices();
    core::installRuntimeHooks(world, sources);
    // The expected words are left empty, as these two go to the component attachment and not
    // through check().
    const FighterCase incubus{"imp", 11, nullptr, 0, ""};
    const FighterCase post{"post", 100, "stationary", 0, ""};
    ScriptObject& first = fighter(incubus);
    ScriptObject& second = fighter(post);
    ASSERT_TRUE(core::attachAbilityComponents(*world.runtime, first));
    ASSERT_TRUE(core::attachAbilityComponents(*world.runtime, second));
    // Put back before the size checks, whose ASSERT would leave the test early.
    core::engineServices() = installed;
    // One component each: the abilities that the row tests show as double_turn and immobile arrive
    // here as attached components.
    ASSERT_EQ(first.components.size(), 1u);
    EXPECT_EQ(first.components[0]->name, "DoubleTurn");
    ASSERT_EQ(second.components.size(), 1u);
    EXPECT_EQ(second.components[0]->name, "Immobile");
}


TEST(AiProfileId, ClassicTableOutsideAProjectHashesInOne) {
    struct Case {
        bool project;
        const char* name;
        std::optional<std::int32_t> id;
    };
    // GENERIC is 100 in both modes. Outside a project a name must be in the table, and an unknown
    // or empty one has no id. In a project other names are hashed without regard to case, so abc
    // and ABC share a number, and even the empty name gets one.
    const Case cases[] = {
        {false, "GENERIC", 100},   {true, "GENERIC", 100},         {false, "Torvik", 1},
        {false, "ossany", 19},     {false, "grandma_child", 8},    {false, "nobody", std::nullopt},
        {false, "", std::nullopt}, {true, "abc", 0x1A48E90B},       {true, "ABC", 0x1A48E90B},
        {true, "", 0x11F9DC5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.project ? " in a project" : ""));
        rules::setProjectMode(c.project);
        EXPECT_EQ(aiProfileId(c.name), c.id);
    }
    // The mode would stay on for later tests. The loop uses EXPECT only, so a failing case does
    // not skip this line.
    rules::setProjectMode(false);
}

// The built-in rows, through a battle rig's enemy fox.
TEST(ResolveProfileRow, BuiltInClassRowsByBattleClassAndAiWord) {
    struct Case {
        bool enemy;
        std::int32_t battleClass;
        const char* ai;
        const char* scoring;
        std::int32_t damageBonus, monitor;
        bool decoys, stepAway, threat;
    };
    // Class 100 looks at the ai word, again ignoring case: "FoCuSeD" leads to scoring "a", while
    // "standard" and "stationary" have no row of their own and end at the generic values. The
    // first case has the smokerider's class but is asked for as no enemy, so the class is not
    // looked at.
    const Case cases[] = {
        {false, 6, nullptr, "generic", 5, 2, true, true, true},  // not an enemy: key 0
        {true, 6, nullptr, "smokerider", 0, 1, false, true, true},
        {true, 1, nullptr, "torvik", 0, 1, false, true, true},
        {true, 100, "FoCuSeD", "a", 0, 1, false, true, true},
        {true, 100, "sleep_hunter", "guard", 0, 1, false, false, false},
        {true, 100, "standard", "generic", 5, 2, true, true, true},
        {true, 100, "stationary", "generic", 5, 2, true, true, true},
        {true, 14, nullptr, "guard", 0, 1, false, false, false},
        {true, 55, nullptr, "generic", 5, 2, true, true, true},  // no row of its class: key 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.battleClass) + (c.ai != nullptr ? std::string(" ") + c.ai : "") +
                     (c.enemy ? " enemy" : ""));
        test::BattleRig rig;
        // Set once the rig is built, so this is the mode the lookup sees.
        rules::setProjectMode(false);
        rig.setVar("fox", "battle_class", ScriptValue::ofInt(c.battleClass));
        if (c.ai != nullptr) rig.setVar("fox", "ai", ScriptValue::ofString(c.ai));
        const rules::AiProfileRow row = resolveProfileRow(rig.rt(), rig.object("fox"), c.enemy);
        EXPECT_EQ(row.scoring, c.scoring);
        EXPECT_EQ(row.damageBonus.value, c.damageBonus);
        EXPECT_EQ(row.monitor.value, c.monitor);
        EXPECT_EQ(row.decoys.value, c.decoys);
        EXPECT_EQ(row.stepAway.value, c.stepAway);
        EXPECT_EQ(row.threat.value, c.threat);
        // The returned row is filled in, so callers find these values given even where the
        // matching row names none. Attack weight and mode are the exceptions: they stay not given,
        // and a reader has to test present first.
        EXPECT_TRUE(row.lock.present && row.allyPenalty.present && row.decoyPull.present);
        EXPECT_FALSE(row.attackWeight.present || row.mode.present);
    }
}

class OwnProfileRows : public ::testing::Test {
protected:
    void TearDown() override { rules::resetRules(); }
    // AiProfile rows go to the ordinary rules builder, so a single install puts them in force and
    // no extra rows are needed.
    void load(const char* rows) {
        rules::resetRules();
        rules::setProjectMode(true);
        script::Arena& arena = rules::rulesArena();
        for (const script::ExprNode* call : testing::parseRowCalls(arena, rows)) {
            rules::RowError code = rules::RowError::notAValue;
            ASSERT_TRUE(rules::parseRuleRow(arena, rules::rulesBuilder(), *call, code)) << rules::rowErrorText(code);
        }
        ASSERT_TRUE(rules::installRules(rules::rulesBuilder().record()));
    }
};

TEST_F(OwnProfileRows, RanksByNameThenClassThenIdAndTakeOnlyGivenValues) {
    test::BattleRig rig;
    // The fox fits the first row by id, the next two by name, and the fourth by class 0. The last
    // row is for class 31, which only the owl gets below.
    load("AiProfile(fighter = 777, lock = 3, ally_penalty = 4);"
         " AiProfile(fighter = \"fox\", lock = 7, profile = \"sly\");"
         " AiProfile(fighter = \"FOX\", lock = 8);"
         " AiProfile(fighter = 0, monitor = 9);"
         " AiProfile(class = 31, scoring = \"cripple\", threat = false);");
    rig.setVar("fox", "classic_id", ScriptValue::ofInt(777));
    // Rank 3 beats the earlier rank 1 row; of the two rows naming fox (any case) the installed rules
    // answer the later; only its lock is taken.
    rules::AiProfileRow row = resolveProfileRow(rig.rt(), rig.object("fox"), true);
    EXPECT_EQ(row.lock.value, 8);
    // The id row offers 4 for this fighter, but its rank is lower and it is not merged in, so the
    // value below the own rows stays. The same goes for "sly" in the earlier of the two fox rows.
    EXPECT_EQ(row.allyPenalty.value, 10);
    EXPECT_EQ(row.scoring, "generic");
    EXPECT_TRUE(row.profile.empty());
    EXPECT_EQ(row.monitor.value, 9);  // a nameless row of id 0 is the class row of class 0, fox's class
    // A fighter that is not an enemy takes no own row.
    EXPECT_EQ(resolveProfileRow(rig.rt(), rig.object("fox"), false).lock.value, 100);
    // The id row for another fighter of that id; the class row of its battle class.
    rig.setVar("owl", "classic_id", ScriptValue::ofInt(777));
    rig.setVar("owl", "battle_class", ScriptValue::ofInt(31));
    // Two rows work together here: the class row for 31 gives scoring and threat, and the id row
    // lays lock and ally penalty over it.
    row = resolveProfileRow(rig.rt(), rig.object("owl"), true);
    EXPECT_EQ(row.lock.value, 3);
    EXPECT_EQ(row.allyPenalty.value, 4);
    EXPECT_EQ(row.scoring, "cripple");
    EXPECT_FALSE(row.threat.value);
}

TEST(ResolveAiProfile, TheAnswerGoesOverRowsAndScoring) {
    struct Case {
        const char* answer;
        const char* scoring;  // the PlanProfile's name
        const char* eval;     // the row used
        std::int32_t attack;  // -1: not given
        std::int32_t bonus;
        rules::ScoringKeep keep;
        rules::ScoringOccupant occupant;
        bool wakeful;
        const char* near;
    };
    using K = rules::ScoringKeep;
    using O = rules::ScoringOccupant;
    // Numbers are read loosely: " 12 " gives 12, 2.9 is cut to 2, and "x1" counts as a given 0
    // that replaces the default 5. Scoring finds its row in any case but keeps the name as
    // written, and a name without a row uses the generic one. The keep word must match exactly, so
    // "First" leaves K::all. A nil value, or a near that is no text, counts as not given. An empty
    // text for wakeful turns off what the smokerider's row sets.
    const Case cases[] = {
        {"attack_weight = \" 12 \", damage_bonus = 2.9", "generic", "generic", 12, 2, K::all, O::generic, false, ""},
        {"scoring = \"A\", keep = \"First\", occupant = \"foes\"", "A", "a", -1, 5, K::all, O::foes, false, ""},
        {"scoring = \"torvik\", keep = \"first\", wakeful = 1, near = \"owl\"", "torvik", "torvik", -1, 5, K::first,
         O::a, true, "owl"},
        {"scoring = \"nosuch\", attack_weight = nil, near = 3", "nosuch", "generic", -1, 5, K::all, O::generic, false, ""},
        {"scoring = \"\"", "", "generic", -1, 5, K::all, O::generic, false, ""},
        {"scoring = \"smokerider\", wakeful = \"\", damage_bonus = \"x1\"", "smokerider", "smokerider", -1, 0, K::all,
         O::a, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Pastes the case's arguments into a component whose AiProfile method returns them,
        // attached to the fighter that is asked.
        const std::string source = std::string("component Answer for Enemy { fn AiProfile() { return foundation::AiProfile(") +
                                   c.answer + "); } }\nfighter asker { attach Answer(); }\n";
        test::BattleRig rig(true, true, source);
        rig.make("fighter", "asker");
        ScriptObject& asker = rig.object("asker");
        // The component is declared for Enemy, so the role is set first and the method set is then
        // built anew; without both steps the fighter's AiProfile method would not be in force.
        ASSERT_TRUE(script::runtime::setFighterRole(rig.rt(), asker, script::runtime::kEnemyRole, true));
        script::runtime::recomputeMethodSet(rig.rt(), asker);
        const PlanProfile profile = resolveAiProfile(*rig.world, asker, true);
        EXPECT_EQ(profile.values.scoring, c.scoring);
        EXPECT_EQ(profile.scoring.eval, c.eval);
        // -1 marks a weight that is not given, which a plain read of value could not tell from a
        // number.
        EXPECT_EQ(profile.values.attackWeight.present ? profile.values.attackWeight.value : -1, c.attack);
        EXPECT_EQ(profile.values.damageBonus.value, c.bonus);
        EXPECT_EQ(profile.scoring.keep, c.keep);
        EXPECT_EQ(profile.scoring.occupant, c.occupant);
        EXPECT_EQ(profile.scoring.wakeful, c.wakeful);
        EXPECT_EQ(profile.scoring.near, c.near);
        // Not an enemy: the answer is not asked.
        EXPECT_EQ(resolveAiProfile(*rig.world, asker, false).values.scoring, "generic");
    }
}

}  // namespace
}  // namespace halvren::combat::ai
