/*
 * Exercises calls to component functions by name and the running of a classic init function with
 * and without recordedInit. Script text goes through a ScriptRig; tests of classic behaviour also
 * call makeClassic or attach a FakeClassicCompiler and a ClassicClass. Outcomes are flattened to
 * strings, so two whole runs can be compared with one equality. The recorded tests rest on this:
 * the same init runs with the switch off and on, and variables, native calls and unknown-name
 * counts have to agree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/components.h"
#include "script/runtime/runtime.h"
#include "support/script_rig.h"

namespace halvren::script::runtime {
namespace {

using test::ClassicClass;
using test::FakeClassicCompiler;
using test::ScriptRig;
using test::valueString;

// Folds a call into one string: a failed result goes straight to describe, and only a successful
// one is asked whether anything answered. Thus "not answered" means no function ran, not that one
// failed.
std::string called(ScriptRig& rig, ScriptObject& object, std::string_view name) {
    auto result = callComponentFunction(*rig.runtime, object, *internName(name), name, nullptr, 0);
    if (result && !result->answered) return "not answered";
    return rig.describe(result);
}

TEST(ComponentCalls, NameMatchingAndSiblings) {
    ScriptRig rig(
        "component A { fn onHit() { return \"A.onHit\"; } }\n"
        "component B { fn OnHit() { return \"B.OnHit\"; } fn Helper() { return self.name; }\n"
        "  fn onturnstart() { return \"B.turn\"; } }\n"
        "component C { fn Helper() { return \"C\"; } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    ScriptObject& a = *rig.componentObject("A");
    // A .hvs function answers only its exact spelling.
    EXPECT_EQ(called(rig, a, "OnHit"), "not answered");
    EXPECT_EQ(called(rig, a, "onHit"), "\"A.onHit\"");
    // On the host: OnHit exactly is a live Fighter method, so no sibling is
    // borrowed; written in lower case it is borrowed from the first that has it.
    ScriptObject& host = *rig.host;
    EXPECT_EQ(called(rig, host, "OnHit"), "not answered");
    EXPECT_EQ(called(rig, host, "onhit"), "\"A.onHit\"");
    // OnTurnStart is a live Game method in any case.
    EXPECT_EQ(called(rig, host, "onturnstart"), "not answered");
    // An ordinary function runs on the first sibling defining it, as self.
    EXPECT_EQ(called(rig, host, "Helper"), "\"B\"");
    EXPECT_EQ(called(rig, host, "Nowhere"), "not answered");
}

TEST(ComponentCalls, ClassicFunctionsAnswerAnyCase) {
    ScriptRig rig("component T { fn ONHIT() { return 3; } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    FakeClassicCompiler compiler;
    rig.runtime->classicCompiler = &compiler;
    ClassicClass classic(rig);
    ScriptObject* door = *rig.runtime->createObject("door", classic.cls);
    EXPECT_EQ(called(rig, *door, "OnHit"), "3");
    FunctionSlot* slot = findFunctionInChain(classic.cls, *internName("onhit"));
    ASSERT_NE(slot, nullptr);
    // The function is spelled ONHIT in the source, so matching "onhit" here shows the slot itself
    // compares without regard to case.
    EXPECT_TRUE(functionSlotNameMatches(*slot, "onhit"));
    // Classic class components are never borrowed from.
    ScriptObject* holder = *rig.runtime->createObject("holder", nullptr);
    // door answers onhit on its own, as shown above, and is the only sibling here, so a false
    // result can come only from its classic class.
    holder->components.push_back(door);
    EXPECT_FALSE(findSiblingFunction(holder->components, *internName("onhit"), nullptr));
}

// Log of native calls, one line per call in call order. Its address is handed to the runtime as
// context, so it has to outlive the last run.
struct Counter {
    std::vector<std::string> calls;
};

// Writes the name of self and then each argument after a space, so strings keep their quotes: o0
// "spot" -2 2. A null self leaves the name empty.
Result<ScriptValue> place(void* context, ScriptRuntime&, ScriptObject* self, const ScriptValue* args, std::uint32_t count) {
    std::string line(self != nullptr ? self->name : "");
    for (std::uint32_t i = 0; i < count; ++i) line += " " + valueString(args[i]);
    static_cast<Counter*>(context)->calls.push_back(line);
    return ScriptValue::ofInt(0);
}

// Runs init on three objects of a classic class and gives their variables.
std::string initObjects(bool recorded, int* records = nullptr, Counter* counter = nullptr, bool reload = false) {
    // Up to the loop, each statement depends only on constants, with n fixed at 2 before PlaceIt
    // receives it. The loop reads count back from the object, so its outcome depends on the
    // object's state: 0 + 1 + 2 + 3 gives 6.
    ScriptRig rig(
        "component T { fn Init() {\n"
        "  var int n; n = 2;\n"
        "  classic::name(\"hp\") = 7;\n"
        "  classic::name(\"mode\") = 3;\n"
        "  PlaceIt(\"spot\", -2, n);\n"
        "  classic::name(\"ghost\") = 1;\n"
        "  var i = 0; while (i < 3) { i += 1; classic::name(\"count\") = classic::name(\"count\") + i; }\n"
        "} }");
    if (!rig.ok()) return rig.error;
    ScriptFunction* init = rig.function("Init");
    // Clears the link target of each top-level call. ops.call is read without looking at the
    // expression kind, so an expression statement in Init that is no call would break this loop.
    for (const ScriptStatement& statement : init->body)
        if (statement.kind == StatementKind::expressionStatement) statement.ops.expr->ops.call->target = nullptr;
    rig.makeClassic();
    FakeClassicCompiler compiler;
    rig.runtime->classicCompiler = &compiler;
    rig.runtime->recordedInit = recorded;
    Counter local;
    Counter& calls = counter != nullptr ? *counter : local;
    if (!registerNativeEntry(*rig.runtime, "PlaceIt", place, &calls, {"int(string, int, int)", "", 0, 1, 0})) return "oom";
    ClassicClass classic(rig);
    // One slot, found once, serves all three objects, including the one that runs after the
    // generation has changed.
    FunctionSlot* slot = findFunctionInChain(classic.cls, *internName("init"));
    std::string out;
    for (int k = 0; k < 3; ++k) {
        // Moves the generation on between the second and third object, so anything recorded for o0
        // and o1 belongs to an older generation when o2 runs.
        if (reload && k == 2) ++rig.runtime->generation;
        // hp, mode and count exist before init runs, while ghost is left out so that assigning it
        // counts as an unknown name. mode is a string variable, which is why the assigned 3 reads
        // back as "3".
        ScriptObject* object = *rig.runtime->createObject("o" + std::to_string(k), classic.cls);
        (void)setObjectVar(*object, "hp", {ScriptValue::ofInt(0), VarKind::int_});
        (void)setObjectVar(*object, "mode", {ScriptValue::ofString(""), VarKind::string});
        (void)setObjectVar(*object, "count", {ScriptValue::ofInt(0), VarKind::int_});
        auto result = runFunction(*rig.runtime, object, *slot, nullptr, 0);
        out += rig.describe(result) + ":";
        for (std::uint32_t i = 0; i < object->vars.count(); ++i)
            out += " " + std::string(symbolName(object->vars.keyAt(i))) + "=" + valueString(object->vars.slotAt(i).value);
        out += "\n";
    }
    out += "ghost " + std::to_string(rig.runtime->unknownNames["ghost"]);
    if (records != nullptr) {
        *records = 0;
        // Sums effects over valid records only; an invalid record adds nothing, whatever it holds.
        for (auto& [s, byClass] : rig.runtime->initRecords)
            for (auto& [c, record] : byClass) *records += record->valid ? static_cast<int>(record->effects.size()) : 0;
    }
    return out;
}

TEST(RecordedInit, SameEffectAsRunningTheWholeFunction) {
    Counter plain, recorded;
    int effects = 0;
    const std::string off = initObjects(false, nullptr, &plain);
    const std::string on = initObjects(true, &effects, &recorded);
    EXPECT_EQ(on, off);
    // Equality alone would also hold if both runs went wrong alike, so the plain run is pinned to
    // fixed text. The leading 0 is the described result of Init, which has no return statement.
    EXPECT_NE(off.find("0: hp=7 mode=\"3\" count=6"), std::string::npos) << off;
    // ghost is assigned once per object, hence 3 over three objects. A replayed effect has to
    // raise the count just as a full run does.
    EXPECT_NE(off.find("ghost 3"), std::string::npos) << off;
    EXPECT_EQ(recorded.calls, plain.calls);
    // Has to be an ASSERT, since calls[0] is read next and would be out of range on an empty log.
    ASSERT_EQ(plain.calls.size(), 3u);
    EXPECT_EQ(plain.calls[0], "o0 \"spot\" -2 2");
    EXPECT_EQ(effects, 4);  // hp, mode, the native call, ghost
}

// The generation changes in both runs, so the recordedInit switch is the only difference between
// the two texts.
TEST(RecordedInit, RemadeAfterAReload) {
    EXPECT_EQ(initObjects(true, nullptr, nullptr, true), initObjects(false, nullptr, nullptr, true));
}

// init is ruled out by its parameter, restore because it opens with a call to Other before any
// constant assignment. The values 1 and then 2 in hp show that both bodies still ran.
TEST(RecordedInit, FunctionsWithParametersOrNoConstantPrefixRunNormally) {
    ScriptRig rig("component T { fn init(x) { classic::name(\"hp\") = 1; } fn restore() { Other(); classic::name(\"hp\") = 2; } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    rig.makeClassic();
    for (const char* name : {"init", "restore"})
        for (const ScriptStatement& statement : rig.function(name)->body)
            if (statement.kind == StatementKind::expressionStatement) statement.ops.expr->ops.call->target = nullptr;
    FakeClassicCompiler compiler;
    rig.runtime->classicCompiler = &compiler;
    rig.runtime->recordedInit = true;
    ClassicClass classic(rig);
    ScriptObject* object = *rig.runtime->createObject("o", classic.cls);
    (void)setObjectVar(*object, "hp", {ScriptValue::ofInt(0), VarKind::int_});
    ScriptValue arg = ScriptValue::ofInt(0);
    EXPECT_TRUE(runFunction(*rig.runtime, object, *findFunctionInChain(classic.cls, *internName("init")), &arg, 1).valueOr(CallResult{}).answered);
    EXPECT_EQ(findObjectVariable(*object, *lookupSymbol("hp"))->value.payload.i, 1);
    EXPECT_TRUE(runFunction(*rig.runtime, object, *findFunctionInChain(classic.cls, *internName("restore")), nullptr, 0).valueOr(CallResult{}).answered);
    EXPECT_EQ(findObjectVariable(*object, *lookupSymbol("hp"))->value.payload.i, 2);
    // An entry may exist for either function; what matters is that none is marked valid, since a
    // valid one could be replayed in place of the body.
    for (auto& [s, byClass] : rig.runtime->initRecords)
        for (auto& [c, record] : byClass) EXPECT_FALSE(record->valid);
}

}  // namespace
}  // namespace halvren::script::runtime
