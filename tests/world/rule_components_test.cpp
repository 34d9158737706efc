/*
 * Attaches script components to a fighter as the rules ask. Rows of rule text are parsed and
 * installed, a sync then reads the fighter's entry and adds what is missing, and the flag on each
 * component tells the rules' ones from the fighter's own. The runtime and the component
 * declarations come from the script rig, and the world has to hold both before anything is
 * attached.
 */
#include "world/objects/rule_components.h"

#include <gtest/gtest.h>

#include <string>

#include "classic/components.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/extra_store.h"
#include "rules/rules.h"
#include "script/runtime/object.h"
#include "support/row_calls.h"
#include "support/script_rig.h"
#include "world/state/world.h"

namespace halvren::world {
namespace {

using script::ScriptValue;
using script::VarKind;
using script::runtime::ScriptObject;

// Lamp is declared for items, so asking for it on a fighter gives the refusal the test expects.
constexpr const char* kComponents =
    "component Watch for Enemy { param object target; param int n = 0; }\n"
    "component Own for fighter { }\n"
    "component Score for fighter { }\n"
    "component Lamp for item { }\n";

class RuleComponents : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.ok()) << rig.error;
        // The runtime moves into the world; from here on the rig serves to look up components.
        world.runtime = std::move(rig.runtime);
        for (const char* name : {"Watch", "Own", "Score", "Lamp"}) world.registry.components[name] = rig.component(name);
        load("Abilities(fighter = \"wolf\", scripts = [Watch(target = \"nobody\", n = 3), Own(), Lamp(), Gone()]);"
             " AiScoring(eval = \"generic\", occupant = \"generic\", script = \"Score\");");
    }
    void TearDown() override { rules::resetRules(); }
    void load(const char* rows) {
        // Rows go into builders shared by the process, so what an earlier load left there must be
        // cleared before new ones are parsed.
        rules::resetRules();
        rules::setProjectMode(true);
        script::Arena& arena = rules::rulesArena();
        for (const script::ExprNode* call : testing::parseRowCalls(arena, rows)) {
            rules::RowError code = rules::RowError::notAValue;
            ASSERT_TRUE(rules::parseExtraRow(arena, rules::extraRulesBuilder(), *call, code)) << rules::rowErrorText(code);
        }
        ASSERT_TRUE(rules::installRules(rules::rulesBuilder().record()));
        rules::installExtraRows(rules::extraRulesBuilder());
    }
    // Lists the components in the order they were attached, with a star after those the rules
    // added.
    std::string components(const ScriptObject& f) {
        std::string out;
        for (const ScriptObject* c : f.components) out += std::string(c->name) + (c->attached_by_rules ? "* " : " ");
        return out;
    }

    // Declared before the world and so destroyed after it, because the world's registry keeps what
    // the rig's lookup returned.
    test::ScriptRig rig{kComponents};
    state::World world;
    battle::state::BattleState battle;
};

// The rules' components join the fighter's own, which stay; a second
// synchronisation with the same entry attaches nothing twice. Unknown and
// item components are battle-log lines; a text naming no object is nil.
TEST_F(RuleComponents, SyncKeepsOwnAndAttachesOnce) {
    // The log is optional and off by default; without it there would be no lines to compare.
    battle.log.emplace();
    ScriptObject& wolf = **world.runtime->createObject("wolf", nullptr);
    ASSERT_TRUE(classic::attachComponent(*world.runtime, wolf, *rig.component("Own"), nullptr, 0));
    ASSERT_TRUE(syncProfileComponents(&battle, world, wolf, false));
    // Own appears twice: the one attached by hand does not count as the rules' own, so they add
    // theirs. Score comes last, from the scoring row and not the abilities list. Lamp and Gone are
    // skipped without failing the sync.
    EXPECT_EQ(components(wolf), "Own Watch* Own* Score* ");
    EXPECT_EQ(battle.log->text(), "  wolf: Lamp is not for fighter\n  wolf: no component Gone\n");
    const ScriptObject& watch = *wolf.components[1];
    auto value = [&](std::string_view name) {
        return test::valueString(script::runtime::findObjectVariable(const_cast<ScriptObject&>(watch), *script::lookupSymbol(name))->value);
    };
    // Passed as nil; the object field keeps it as an empty name.
    EXPECT_EQ(value("target"), "\"\"");
    EXPECT_EQ(value("n"), "3");

    // With an unchanged entry, either value of the last argument leaves the list as it was.
    for (bool keep : {false, true}) {
        ASSERT_TRUE(syncProfileComponents(&battle, world, wolf, keep));
        EXPECT_EQ(components(wolf), "Own Watch* Own* Score* ") << keep;
    }
}

// A text parameter of an object type is the object of that name.
TEST_F(RuleComponents, ObjectParameterByName) {
    ScriptObject& wolf = **world.runtime->createObject("wolf", nullptr);
    ASSERT_TRUE(world.runtime->createObject("Nato", nullptr));
    rules::ScriptField fields[] = {{"target", {rules::ScriptFieldKind::string, 0, 0, false, "nato"}}};
    // No battle is passed, so attaching a component by itself does not depend on one.
    ASSERT_TRUE(attachRuleComponent(nullptr, world, wolf, {"Watch", {fields, 1}}));
    ASSERT_EQ(wolf.components.size(), 1u);
    const auto* slot = script::runtime::findObjectVariable(*wolf.components[0], *script::lookupSymbol("target"));
    // Found ignoring case; the object field keeps the object's own name.
    EXPECT_EQ(test::valueString(slot->value), "\"Nato\"");
}

}  // namespace
}  // namespace halvren::world
