/*
 * Checks which abilities row a fighter gets, with the built-in rows and with rows a project loads.
 * The fixture turns small case records into script objects, asks fighterAiProfile for the row and
 * compares its flags as a string of words. A last test goes through the engine services and
 * runtime hooks instead, and looks at the components attached to the objects. The rules live
 * outside the fixture, so they are reset around every test, while the world is new for each one.
 */
#include "combat/fighter_profiles.h"

#include <gtest/gtest.h>

#include <cstdint>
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
#include "support/row_calls.h"
#include "world/state/world.h"

namespace halvren::combat {
namespace {

using script::ScriptValue;
using script::VarKind;
using script::runtime::ScriptObject;

// The words in shows must stand in the order shown() adds them: "no_credit monitor" can match,
// "monitor no_credit" cannot.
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
        ASSERT_TRUE(classic::installEntityTable({}).ok());
    }

    // A project load of these Abilities rows.
    void load(const char* rows) {
        rules::resetRules();
        rules::setProjectMode(true);
        script::Arena& arena = rules::rulesArena();
        for (const script::ExprNode* call : testing::parseRowCalls(arena, rows)) {
            rules::RowError code = rules::RowError::notAValue;
            // A failed ASSERT_TRUE leaves load() only, and the calling test runs on. It also needs
            // load() to return void.
            ASSERT_TRUE(rules::parseExtraRow(arena, rules::extraRulesBuilder(), *call, code))
                << rules::rowErrorText(code);
        }
        ASSERT_TRUE(rules::installRules(rules::rulesBuilder().record()));
        rules::installExtraRows(rules::extraRulesBuilder());
    }

    // Sets the script variables that the row lookup can go by. A null ai leaves the variable
    // unset, which is not the same as an empty string. The checks are EXPECT_TRUE because
    // ASSERT_TRUE cannot be used in a function that returns a value.
    ScriptObject& fighter(const FighterCase& c) {
        ScriptObject& f = **world.runtime->createObject(c.name, nullptr);
        EXPECT_TRUE(script::runtime::setObjectVar(f, "battle_class", {ScriptValue::ofInt(c.battleClass), VarKind::int_}));
        EXPECT_TRUE(script::runtime::setObjectVar(f, "classic_id", {ScriptValue::ofInt(c.classicId), VarKind::int_}));
        if (c.ai != nullptr) {
            EXPECT_TRUE(script::runtime::setObjectVar(f, "ai", {ScriptValue::ofString(c.ai), VarKind::string}));
        }
        return f;
    }

    // Joins the words of the flags that are on, so a row without any gives "". Guard is shown only
    // with a divisor of 10, and no_credit stands for killCredit being false.
    static std::string shown(const rules::AbilitiesRow& row) {
        std::string out;
        const auto add = [&](bool on, std::string_view word) {
            if (on) out += std::string(out.empty() ? "" : " ") + std::string(word);
        };
        add(row.doubleTurn, "double_turn");
        add(row.hasGuard && row.guard.div == 10, "guard");
        add(row.immobile, "immobile");
        add(!row.killCredit, "no_credit");
        add(row.noPush, "no_push");
        add(row.invisible, "invisible");
        add(row.leaves, "leaves");
        add(row.monitor, "monitor");
        return out;
    }

    void check(const FighterCase* cases, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const FighterCase& c = cases[i];
            SCOPED_TRACE(std::string(c.name) + " class " + std::to_string(c.battleClass));
            EXPECT_EQ(shown(fighterAiProfile(*world.runtime, fighter(c))), c.shows);
        }
    }

    world::state::World world;
    core::SourceNameContext sources;
};

// No rows are loaded, so the built-in ones answer. The three "post" cases of class 100 show that
// ai is compared without regard to case and that only the stationary value gives immobile. With
// class 13 the same ai yields "guard", so the class row comes before the stationary one.
TEST_F(FighterAbilitiesTest, BuiltInRowsByNameIdClassAndStationary) {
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
    // Two rows share class 7, but the first also names a class "unknown", so the lizard gets
    // leaves and not no_push. "Rex" matches rex despite the capital and beats the vermin row. The
    // number 501 is matched against classic_id, so the dog gets no_credit although its class 7 has
    // a row.
    load("Abilities(class_name = \"vermin\", double_turn = true);"
         " Abilities(class = 7, class_name = \"unknown\", no_push = true);"
         " Abilities(class = 7, leaves = true);"
         " Abilities(class_name = \"Generic\", monitor = true);"
         " Abilities(fighter = \"Rex\", invisible = true);"
         " Abilities(fighter = 501, kill_credit = false);");
    constexpr std::int32_t kVermin = 646184214;  // the hashed number of the class name "vermin"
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
    // The only row is for class 3, so nothing matches a fighter of class 100. The same stationary
    // fighter is immobile under the built-in rows.
    load("Abilities(class = 3, leaves = true);");
    const FighterCase cases[] = {{"post", 100, "stationary", 0, ""}};
    check(cases, std::size(cases));
}

TEST_F(FighterAbilitiesTest, EngineAttachesTheClassRowsComponents) {
    // Taken by value, since engineServices() hands out a reference to the shared services that the
    // test later assigns back.
    const core::EngineServices installed = core::engineServices();
    app::installEngineServices();
    core::installRuntimeHooks(world, sources);
    // The shows field stays empty because fighter() does not read it; the expected result is the
    // component name below.
    const FighterCase incubus{"imp", 11, nullptr, 0, ""};
    const FighterCase post{"post", 100, "stationary", 0, ""};
    ScriptObject& first = fighter(incubus);
    ScriptObject& second = fighter(post);
    ASSERT_TRUE(core::attachAbilityComponents(*world.runtime, first));
    ASSERT_TRUE(core::attachAbilityComponents(*world.runtime, second));
    // Put back before the size checks, which end the test when they fail.
    core::engineServices() = installed;
    ASSERT_EQ(first.components.size(), 1u);
    EXPECT_EQ(first.components[0]->name, "DoubleTurn");
    ASSERT_EQ(second.components.size(), 1u);
    EXPECT_EQ(second.components[0]->name, "Immobile");
}

}  // namespace
}  // namespace halvren::combat
