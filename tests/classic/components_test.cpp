/*
 * Tests how a component declaration becomes a live component on a script object, and how objects
 * are found by name. An attach test builds a ScriptRig from a short script, hands a ComponentDecl
 * and a list of named values to attachComponent, then reads the outcome from the result, the
 * host's component list, the runtime's fault or the captured log. A name that is no param fails
 * the attach, while a value of the wrong trait only costs the value.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/log.h"
#include "classic/components.h"
#include "script/runtime/runtime.h"
#include "support/script_rig.h"

namespace halvren::classic {
namespace {

using namespace script;
using namespace script::runtime;
using test::ScriptRig;
using test::valueString;

TEST(ObjectByName, IgnoresCaseAndKeepsTheFirst) {
    ScriptRuntime runtime;
    ScriptObject* guard = *runtime.createObject("Guard2", nullptr);
    ScriptObject* door = *runtime.createObject("door", nullptr);
    ASSERT_TRUE(runtime.createObject("Door", nullptr));
    // Every one of the 300 letters has its other case in the text asked for below, so folding must
    // reach the whole length of a long name.
    std::string longName(300, 'x');
    longName[299] = 'Q';
    ScriptObject* far = *runtime.createObject(longName, nullptr);
    EXPECT_EQ(objectByName(runtime, "GUARD2"), guard);
    EXPECT_EQ(objectByName(runtime, "Door"), door);
    EXPECT_EQ(objectByName(runtime, "DOOR"), door);
    std::string asked(300, 'X');
    asked[299] = 'q';
    EXPECT_EQ(objectByName(runtime, asked), far);
    EXPECT_EQ(objectByName(runtime, "nobody"), nullptr);
}

TEST(AttachComponent, ValuesDefaultsAndZeros) {
    ScriptRig rig("component Plain { }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    auto parsed = test::parseScript(
        "component Guard { param int hp = 2 + 3; param object target; param float speed; var int seen = 1;\n"
        "param string label = \"g\"; }",
        "guard.hvs");
    ASSERT_TRUE(parsed->file) << parsed->diagnostic.message;
    const ComponentDecl& guard = *parsed->file->modules[0]->components[0];
    // An int given to a string param is converted: 12 is stored as the text "12".
    NamedValue values[] = {{"label", ScriptValue::ofInt(12)}};
    auto first = attachComponent(*rig.runtime, *rig.host, guard, values, 1);
    ASSERT_TRUE(first);
    std::string vars;
    for (std::uint32_t i = 0; i < (*first)->vars.count(); ++i)
        vars += std::string(symbolName((*first)->vars.keyAt(i))) + "=" + valueString((*first)->vars.slotAt(i).value) + " ";
    EXPECT_EQ(vars, "hp=5 target=\"\" speed=0 seen=1 label=\"12\" ");
    auto second = attachComponent(*rig.runtime, *rig.host, guard, nullptr, 0);
    ASSERT_TRUE(second);
    EXPECT_EQ((*first)->cls, (*second)->cls);
    EXPECT_EQ((*first)->host, rig.host);
    // Slot 0 was taken before the first attach, by the rig's setup; the two components follow it
    // in call order.
    ASSERT_EQ(rig.host->components.size(), 3u);
    EXPECT_EQ(rig.host->components[1], *first);
    EXPECT_EQ(rig.host->components[2], *second);
    // The second component shares the class but not the value: it has the declared default, not
    // the 12 given to the first.
    EXPECT_EQ(valueString(findObjectVariable(**second, *lookupSymbol("label"))->value), "\"g\"");
}

TEST(AttachComponent, UnknownOrVariableNamesFail) {
    ScriptRig rig("component Guard { param int hp; var int seen; }\ncomponent Empty { }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    const std::size_t before = rig.host->components.size();
    struct Case {
        const char* component;
        const char* name;
        const char* message;
    } cases[] = {
        {"Guard", "seen", "Guard has no param seen"},
        {"Guard", "HP", "Guard has no param HP"},
        {"Empty", "hp", "Empty has no param hp"},
    };
    for (const Case& c : cases) {
        // For Guard a good value comes before the bad name, and the failed attach must still leave
        // no component on the host. HP fails because param names are matched with their case,
        // unlike object names.
        NamedValue values[] = {{"hp", ScriptValue::ofInt(1)}, {c.name, ScriptValue::ofInt(1)}};
        auto result = attachComponent(*rig.runtime, *rig.host, *rig.component(c.component), values, 2);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), Error::ScriptFault);
        EXPECT_EQ(rig.runtime->fault.message, c.message);
        EXPECT_EQ(rig.runtime->fault.line, 0u);
        EXPECT_EQ(rig.runtime->fault.source, "");
    }
    EXPECT_EQ(rig.host->components.size(), before);
    EXPECT_EQ(*missingParamText("Guard", "x"), "Guard has no param x");
}

TEST(AttachComponent, ValueOfTheWrongTraitBecomesNil) {
    ScriptRig rig("component Watch { param Fighter target; }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    ComponentDecl& watch = *rig.component("Watch");
    // The type reference is rewritten by hand before the attach, so the value is held against a
    // trait named Fighter, which barrel does not have.
    watch.fields[0].typeRef->name = "Fighter";
    watch.fields[0].typeRef->kind = static_cast<std::uint8_t>(TraitRefKind::named);
    ScriptObject* barrel = *rig.runtime->createObject("barrel", nullptr);
    NamedValue values[] = {{"target", referenceTo(*barrel)}};
    LogCapture capture;
    auto attached = attachComponent(*rig.runtime, *rig.host, watch, values, 1);
    ASSERT_TRUE(attached);
    EXPECT_EQ(findObjectVariable(**attached, *lookupSymbol("target"))->value.kind, ValueKind::nil);
    EXPECT_TRUE(capture.contains("warning: Watch.target: barrel is not Fighter (nil)\n")) << capture.text();
}

TEST(AttachComponent, WarningLineOfAFault) {
    LogCapture capture;
    // The fault gives source, message and line in that order; the log line puts 12 between source
    // and message.
    logComponentWarning({"levels/a.hvs", "Guard has no param x", 12}, Error::ScriptFault);
    EXPECT_EQ(capture.text(), "warning: levels/a.hvs:12: Guard has no param x (ScriptFault)\n");
}

}  // namespace
}  // namespace halvren::classic
