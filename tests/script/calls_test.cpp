/*
 * Runs small scripts and checks how a call finds its target, converts its arguments and fails. A
 * test parses a script, registers natives where it needs them, and then sets the call targets by
 * hand on the parsed tree before running a function by name. Several scripts run twice, once with
 * linked targets and once as classic code, which resolves names during the call and is more
 * lenient. Results are compared as text, a fault carrying its source line, which is why many
 * scripts contain explicit line breaks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/log.h"
#include "script/runtime/runtime.h"
#include "support/script_rig.h"

namespace halvren::script::runtime {
namespace {

using test::ClassicClass;
using test::FakeClassicCompiler;
using test::ScriptRig;
using test::valueString;

// Every call node under a node, depth first.
void forEachCall(const ExprNode* node, const std::function<void(const ExprNode*)>& visit) {
    // Null is accepted, so callers can pass on an absent expression. The walk descends through
    // calls, binary operations and list literals and stops at other kinds; a script whose calls
    // sit elsewhere needs a new case here.
    if (node == nullptr) return;
    switch (node->kind) {
        case ExprKind::call:
            // The visitor runs before the arguments are walked, so an outer call is handled before
            // the calls inside it.
            visit(node);
            for (const ExprNode* arg : node->ops.call->args) forEachCall(arg, visit);
            for (const NamedArg& arg : node->ops.call->named) forEachCall(arg.value, visit);
            break;
        case ExprKind::binary:
            forEachCall(node->ops.binary.left, visit);
            forEachCall(node->ops.binary.right, visit);
            break;
        case ExprKind::listLiteral:
            for (const ExprNode* item : node->ops.list.items) forEachCall(item, visit);
            break;
        default: break;
    }
}

void forEachCallIn(ScriptFunction* f, const std::function<void(const ExprNode*)>& visit) {
    // The kind decides how ops may be read, so it is checked before ops.expr is used.
    for (const ScriptStatement& statement : f->body)
        if (statement.kind == StatementKind::expressionStatement || statement.kind == StatementKind::returnStatement)
            forEachCall(statement.ops.expr, visit);
}

// Links every call of the function to the native of its name, or leaves
// classic calls without a target.
void linkNatives(ScriptFunction* f, bool classic) {
    forEachCallIn(f, [&](const ExprNode* call) {
        // The walk hands out const nodes, but linking has to write to them. Clearing the target is
        // final for a script: linking it as native afterwards would write through a null pointer.
        auto& ops = *const_cast<ExprNode*>(call)->ops.call;
        if (classic) {
            ops.target = nullptr;
            return;
        }
        ops.target->kind = CallTargetKind::native;
        // The symbol is stored without checking that a native is registered for it, so a missing
        // one shows up when the call runs.
        ops.target->native = ops.symbol;
    });
}

struct Recorder {
    std::vector<std::string> calls;
    ScriptObject* acting = nullptr;
    bool linked = false;
};

Result<ScriptValue> answerTwo(void*, ScriptRuntime&, ScriptObject*, const ScriptValue*, std::uint32_t) {
    return ScriptValue::ofInt(2);
}
Result<ScriptValue> failing(void*, ScriptRuntime&, ScriptObject*, const ScriptValue*, std::uint32_t) {
    return Error::BadData;
}
// Arguments are turned into text at once, so nothing refers to the args array after the call. The
// acting object and the linkedCall flag are copied here because the runtime resets both when the
// call ends.
Result<ScriptValue> recording(void* context, ScriptRuntime& runtime, ScriptObject* acting, const ScriptValue* args,
                              std::uint32_t count) {
    auto& recorder = *static_cast<Recorder*>(context);
    std::string line;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i > 0) line += ' ';
        line += valueString(args[i]);
    }
    recorder.calls.push_back(line);
    recorder.acting = acting;
    recorder.linked = runtime.linkedCall;
    return ScriptValue::ofInt(0);
}

TEST(Calls, BoolRuleByCodeStyle) {
    const char* text =
        "component T { fn f() { return [Check(\"a\"), Count(\"a\")]; } }";
    // Both natives return 2. Linked code turns it into true where the signature says bool, classic
    // code into 1; the int signature leaves 2 alone in both styles.
    for (bool classic : {false, true}) {
        ScriptRig rig(text);
        ASSERT_TRUE(rig.ok()) << rig.error;
        ASSERT_TRUE(registerNativeEntry(*rig.runtime, "Check", answerTwo, nullptr, {"bool(string)", "", 0, 0, 0}));
        ASSERT_TRUE(registerNativeEntry(*rig.runtime, "Count", answerTwo, nullptr, {"int(string)", "", 0, 0, 0}));
        linkNatives(rig.function("f"), classic);
        if (classic) rig.makeClassic();
        EXPECT_EQ(rig.outcome("f"), classic ? "[1, 2]" : "[true, 2]");
    }
}

TEST(Calls, ArgumentLimits) {
    std::string args;
    for (int i = 0; i < 33; ++i) args += (i ? ", " : "") + std::to_string(i);
    std::string text = "component T {\nfn f() {\nreturn Count(" + args + ");\n}\n}";
    for (bool classic : {false, true}) {
        ScriptRig rig(text);
        ASSERT_TRUE(rig.ok()) << rig.error;
        ASSERT_TRUE(registerNativeEntry(*rig.runtime, "Count", answerTwo, nullptr, {"int()", "", 0, 0, 0}));
        linkNatives(rig.function("f"), classic);
        if (classic) rig.makeClassic();
        EXPECT_EQ(rig.outcome("f"), classic ? "0" : "fault 3: Count: more than 32 arguments");
    }
    std::string named;
    for (int i = 0; i < 17; ++i) named += (i ? ", " : "") + std::string("a") + std::to_string(i) + ": 1";
    ScriptRig rig("component T {\nfn g() { return 1; }\nfn f() {\nreturn g(" + named + ");\n}\n}");
    ASSERT_TRUE(rig.ok()) << rig.error;
    // Linking to a script function takes both the kind and the function pointer.
    forEachCallIn(rig.function("f"), [&](const ExprNode* call) {
        call->ops.call->target->kind = CallTargetKind::function;
        call->ops.call->target->function = rig.function("g");
    });
    EXPECT_EQ(rig.outcome("f"), "fault 4: g: too many named arguments");
}

TEST(Calls, ClassicUnknownFunctionsCountAndGiveZero) {
    // Each unknown call gives 0, so the sum is 0, and the count under that name reaches 2 because
    // both calls are recorded.
    ScriptRig rig("component T { fn f() { return Nowhere(1) + Nowhere(2); } }");
    ASSERT_TRUE(rig.ok());
    linkNatives(rig.function("f"), true);
    rig.makeClassic();
    EXPECT_EQ(rig.outcome("f"), "0");
    EXPECT_EQ(rig.runtime->unknownFunctions["Nowhere"], 2u);
}

TEST(Calls, LinkedNativeArgumentConversion) {
    // The object goes by its place in the signature: b and c are typed, so self and host both
    // arrive as the name host, while the last self falls under rest, which is any, and stays a
    // reference. The trailing rest takes the fourth and fifth arguments. The result is nil because
    // f returns nothing.
    ScriptRig rig("component T { fn f() { Takes(true, self, host, true, self); } }");
    ASSERT_TRUE(rig.ok());
    Recorder recorder;
    ASSERT_TRUE(registerNativeEntry(*rig.runtime, "Takes", recording, &recorder,
                                    {"int(any a, string b, int c, ?any rest...)", "", 0, 0, 0}));
    linkNatives(rig.function("f"), false);
    EXPECT_EQ(rig.outcome("f"), "nil");
    ASSERT_EQ(recorder.calls.size(), 1u);
    // any keeps the bool and the reference; typed places get 1 and the
    // component's host name.
    EXPECT_EQ(recorder.calls[0], "true \"host\" \"host\" true @T");
    EXPECT_TRUE(recorder.linked);
    EXPECT_EQ(recorder.acting, rig.host);  // a component's native acts on its host
    // The flag was true during the call, as recorded above, and is down again once it returns.
    EXPECT_FALSE(rig.runtime->linkedCall);
    EXPECT_EQ(rig.runtime->actingObject, nullptr);
}

TEST(Calls, NamedArgumentsOfNatives) {
    ScriptRig rig("component T { fn f() { Takes(1, c: 3); } }");
    ASSERT_TRUE(rig.ok());
    Recorder recorder;
    ASSERT_TRUE(registerNativeEntry(*rig.runtime, "Takes", recording, &recorder, {"int(int a, ?int b, ?int c)", "", 0, 0, 0}));
    linkNatives(rig.function("f"), false);
    // The single named argument, c, goes to parameter 2 counting from 0. Parameter 1 was not given
    // and arrives as nil, so the native still sees three arguments. The map points to this array,
    // which must live until the call is done.
    std::uint8_t positions[] = {2};
    forEachCallIn(rig.function("f"), [&](const ExprNode* call) { call->ops.call->target->namedArgumentMap = {positions, 1}; });
    EXPECT_EQ(rig.outcome("f"), "nil");
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0], "1 nil 3");
}

TEST(Calls, NativeFailures) {
    ScriptRig rig("component T {\nfn f() {\nBroken(1);\n}\nfn g() {\nMissing(1);\n}\nfn h() {\nreturn [Broken(1), broken(2)];\n}\n}");
    ASSERT_TRUE(rig.ok());
    ASSERT_TRUE(registerNativeEntry(*rig.runtime, "Broken", failing, nullptr, {"int(int)", "", 0, 0, 0}));
    linkNatives(rig.function("f"), false);
    linkNatives(rig.function("g"), false);
    // A native's error stops linked code with a fault that names the function and the line of the
    // call.
    EXPECT_EQ(rig.outcome("f"), "fault 3: Broken: BadData");
    // The flag must be reset on the failing path too, or later calls would look linked.
    EXPECT_FALSE(rig.runtime->linkedCall);
    EXPECT_EQ(rig.outcome("g"), "fault 6: Missing: no builtin");
    // By name a failure is a warning with the name as called, and nil.
    linkNatives(rig.function("h"), true);
    rig.makeClassic();
    // The capture has to exist before the run to receive its warnings. Both calls reach the native
    // registered as Broken, since a lookup by name ignores case, and the first failure does not
    // stop the second.
    LogCapture capture;
    EXPECT_EQ(rig.outcome("h"), "[nil, nil]");
    EXPECT_TRUE(capture.contains("warning: builtin Broken: BadData\n")) << capture.text();
    EXPECT_TRUE(capture.contains("warning: builtin broken: BadData\n")) << capture.text();
}

TEST(Calls, UnlinkedAndSelfMethodFaults) {
    ScriptRig rig("component T {\nfn f() {\nreturn nothing();\n}\nfn g() { return Helper(2); }\nfn Helper(x) { return x * 3; }\n}");
    ASSERT_TRUE(rig.ok());
    EXPECT_EQ(rig.outcome("f"), "fault 3: nothing: not linked");
    // The same calls are now retargeted to look for a method on self. No function pointer is set,
    // so the name is searched when the call runs: nothing is not found, and Helper(2) gives 6.
    forEachCallIn(rig.function("f"), [&](const ExprNode* call) { call->ops.call->target->kind = CallTargetKind::selfMethod; });
    forEachCallIn(rig.function("g"), [&](const ExprNode* call) { call->ops.call->target->kind = CallTargetKind::selfMethod; });
    EXPECT_EQ(rig.outcome("f"), "fault 3: T has no method nothing");
    EXPECT_EQ(rig.outcome("g"), "6");
}

TEST(Calls, RecordsAndEnumValues) {
    // Fields not given take their default or the empty value of their type. 7.9 is cut to 7 for
    // the int field, the unknown name nope is dropped, and @Door is stored as plain text in a
    // string field. An enum answers to an exact name, so green is kept while 1 and Red give nil.
    ScriptRig rig(
        "struct Loot { int gold = 3; string owner = @Door; string label; float rate; }\n"
        "enum Color { red, green }\n"
        "component T { fn f() { return [Loot(gold: 7.9, nope: 1), Loot(), Color(\"green\"), Color(1), Color(\"Red\")]; } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    const TypeDecl* loot = rig.parsed->file->modules[0]->types[0];
    const EnumDecl* color = rig.parsed->file->modules[0]->enums[0];
    forEachCallIn(rig.function("f"), [&](const ExprNode* call) {
        CallTarget& target = *call->ops.call->target;
        // The script calls Loot and Color alone, so whatever is not Loot is taken as the enum.
        if (call->ops.call->name == "Loot") {
            target.kind = CallTargetKind::record;
            target.record = loot;
        } else {
            target.kind = CallTargetKind::enumValue;
            target.enumDecl = color;
        }
    });
    EXPECT_EQ(rig.outcome("f"),
              "[{\"gold\": 7, \"owner\": \"Door\", \"label\": \"\", \"rate\": 0}, "
              "{\"gold\": 3, \"owner\": \"Door\", \"label\": \"\", \"rate\": 0}, \"green\", nil, nil]");
}

TEST(Calls, ComponentFunctionOnTheFirstArgument) {
    ScriptRig rig("component T {\nfn f(o) {\nreturn Bump(o, 5);\n}\nfn Bump(n) { return n + hp; }\nparam int hp = 10;\n}\ncomponent U { }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    TraitRef marked;
    marked.name = "T";
    marked.kind = TraitRefKind::component;
    forEachCallIn(rig.function("f"), [&](const ExprNode* call) {
        CallTarget& target = *call->ops.call->target;
        target.kind = CallTargetKind::componentFunction;
        // The first argument becomes self and is not passed on, so in Bump(o, 5) the 5 lands in n
        // and hp comes from o: 5 + 10 is 15. The trait says what o must be, and a component U or a
        // plain int faults.
        target.objectFirst = 1;
        target.trait = marked;
        target.function = rig.function("Bump");
    });
    EXPECT_EQ(rig.outcome("f", {referenceTo(*rig.componentObject("T"))}), "15");
    EXPECT_EQ(rig.outcome("f", {referenceTo(*rig.componentObject("U"))}), "fault 3: Bump: self is not T");
    EXPECT_EQ(rig.outcome("f", {ScriptValue::ofInt(1)}), "fault 3: Bump: self is not T");
}

TEST(Calls, MethodCallsFindFunctionsAndSiblings) {
    // No linking step is needed, because the method is looked up on the object when the call runs.
    // Case counts here: foo does not find Foo. A call on host reaches the sibling component, and
    // self inside ping is B, so hp is 4 and 3 + 4 is 7.
    ScriptRig rig(
        "component A {\nfn exact() { return self.Foo(); }\nfn lower() {\nreturn self.foo();\n}\n"
        "fn viaHost() { return host.ping(3); }\nfn Foo() { return 1; } }\n"
        "component B { param int hp = 4; fn ping(n) { return [self.name, n + hp]; } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    EXPECT_EQ(rig.outcome("exact"), "1");
    EXPECT_EQ(rig.outcome("lower"), "fault 4: A has no function foo");
    EXPECT_EQ(rig.outcome("viaHost"), "[\"B\", 7]");
}

TEST(Calls, ClassicMethodsAnswerAnyCase) {
    // The caller writes foo and the function is Foo. On an object of a classic class that is
    // enough, whereas the same mismatch is a fault in the test above.
    ScriptRig rig("component T { fn Foo() { return 5; } }\ncomponent C { fn f(o) { return o.foo(); } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    FakeClassicCompiler compiler;
    // The compiler is set before the class and its object are created.
    rig.runtime->classicCompiler = &compiler;
    ClassicClass classic(rig);
    ScriptObject* door = *rig.runtime->createObject("door", classic.cls);
    EXPECT_EQ(rig.outcome("f", {referenceTo(*door)}), "5");
}

TEST(Calls, NativeMethodsOfTheFoundation) {
    ScriptRig rig(
        "component T {\nfn one() {\nreturn host.equipped(11);\n}\nfn two() {\nreturn host.equipped(1, 2);\n}\n"
        "fn none() {\nreturn host.flies();\n}\n}");
    ASSERT_TRUE(rig.ok()) << rig.error;
    EXPECT_EQ(rig.outcome("one"), "fault 3: equipped: host is not Hero");
    // The role makes host a Hero and opens the method to it; what follows tests the argument count
    // and then the hook.
    rig.host->roleMask = 1;
    EXPECT_EQ(rig.outcome("two"), "fault 6: equipped takes 1 arguments");
    EXPECT_EQ(rig.outcome("one"), "nil");  // no native-method hook
    // The hook receives the method's name, so one function can serve many methods. It gives the
    // object's name for equipped, which proves that the right object was passed.
    rig.runtime->nativeMethod = [](void*, ScriptRuntime&, ScriptObject* object, std::string_view method,
                                   const ScriptValue* args, std::uint32_t count) -> Result<ScriptValue> {
        // The count is tested first, so args[0] is not read when there is none.
        if (count != 1 || args[0].payload.i != 11) return Error::BadData;
        return ScriptValue::ofString(method == "equipped" ? object->name : std::string_view());
    };
    EXPECT_EQ(rig.outcome("one"), "\"host\"");
    // An unknown method is refused even though a hook is now installed.
    EXPECT_EQ(rig.outcome("none"), "fault 9: host has no function flies");
}

TEST(Calls, ParamTypesAndMessages) {
    // The type comes back without its question mark or parameter name. A parameter ending in dots
    // covers later positions as well, so index 7 is still any. An index past the end, or a
    // signature that is not closed, gives an empty text.
    EXPECT_EQ(paramTypeAt("int(string, ?int)", 1), "int");
    EXPECT_EQ(paramTypeAt("bool(string a, string b)", 0), "string");
    EXPECT_EQ(paramTypeAt("int(string event, ?any args...)", 1), "any");
    EXPECT_EQ(paramTypeAt("int(string event, ?any args...)", 7), "any");
    EXPECT_EQ(paramTypeAt("int(string)", 1), "");
    EXPECT_EQ(paramTypeAt("int(", 0), "");
    EXPECT_EQ(paramTypeAt("int()", 0), "");
    EXPECT_EQ(formatArgCountError("skill", 1), "skill takes 1 arguments");
    EXPECT_EQ(formatNoMethodError("door", "Open"), "door has no method Open");
    // The two names differ in case alone, so the match must be exact to return the second entry,
    // and RED finds neither.
    EnumValue values[] = {{"red", "", 0, 0}, {"Red", "", 1, 0}};
    EXPECT_EQ(findNameInList({values, 2}, "Red"), &values[1]);
    EXPECT_EQ(findNameInList({values, 2}, "RED"), nullptr);
}

TEST(Calls, NativeCallInfoYieldsToClassicFunctions) {
    ScriptRuntime runtime;
    ASSERT_TRUE(registerNativeEntry(runtime, "PlaceIt", answerTwo, nullptr, {"bool(string)", "", 1, 1, 0}));
    ASSERT_TRUE(registerNativeEntry(runtime, "Say", answerTwo, nullptr, {"string()", "", 0, 0, 0}));
    // The dereference relies on the registration above having made the symbol, and the lookup
    // finds PlaceIt by its lowercase spelling.
    NativeCallInfo info = nativeCallInfo(runtime, *lookupSymbol("placeit"));
    EXPECT_TRUE(info.numeric && info.query && info.setup);
    EXPECT_FALSE(nativeCallInfo(runtime, *lookupSymbol("say")).numeric);
    // A classic function of the same name takes over, and the native's flags would then describe
    // the wrong code, so all three are dropped. The info is asked for again because the earlier
    // copy does not change.
    runtime.classicFunctionNames.insert(*lookupSymbol("placeit"));
    info = nativeCallInfo(runtime, *lookupSymbol("placeit"));
    EXPECT_FALSE(info.numeric || info.query || info.setup);
}

}  // namespace
}  // namespace halvren::script::runtime
