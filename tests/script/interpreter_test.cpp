/*
 * Runs small script texts through the interpreter and compares what comes back with an expected
 * text. A ScriptRig takes the source and renders a call as a value, as a fault with line and
 * message, or as a bare error name such as StackOverflow. Table tests feed bodies to runBody,
 * which builds a new rig for each row, so no state passes between rows. Other tests keep a rig
 * over several calls and then look at the runtime itself: call depth, memory use, diagnostics or
 * compile counts. Where a script calls a sibling by its bare name, the test first points the call
 * target at that function by hand.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "script/runtime/runtime.h"
#include "support/script_rig.h"

namespace halvren::script::runtime {
namespace {

using test::ClassicClass;
using test::FakeClassicCompiler;
using test::ScriptRig;

// One row of a table: the statements placed inside f, and the rendered result, where strings keep
// their quotes and a fault carries its script line.
struct InterpreterCase {
    const char* body;
    const char* outcome;
};

std::string runBody(std::string_view body, bool classic = false) {
    std::string text = "component T {\nparam int hp = 5;\nfn f() {\n";
    text += body;
    text += "\n}\n}\n";
    ScriptRig rig(text);
    if (!rig.ok()) return rig.error;
    if (classic) rig.makeClassic();
    return rig.outcome("f");
}

TEST(Interpreter, StatementsAndLoops) {
    // Ranges leave out their end, so 3 .. 3 runs no round and 1 .. 4 builds 123. Maps are walked
    // in the order they were written, giving "ba" and not "ab". A break leaves only the inner
    // loop: j reaches 2 in each of three outer rounds, which sums to 6. Stores into typed
    // variables convert: 2.9 becomes 2, 12 becomes "12", and the string "9" put into the int hp
    // becomes 0.
    const InterpreterCase cases[] = {
        {"var s = 0; for i in 3 .. 3 { s += 1; } return s;", "0"},
        {"var t = 0; for i in 1 .. 4 { t = t * 10 + i; } return t;", "123"},
        {"var t = \"\"; for k in {\"b\": 1, \"a\": 2} { t += k; } return t;", "\"ba\""},
        {"var t = 0; for x in [4, 5] { t += x; } return t;", "9"},
        {"var n = 0; for i in 0 .. 3 { var j = 0; while (true) { j += 1; if (j == 2) { break; } } n += j; } return n;", "6"},
        {"var n = 0; for i in 0 .. 5 { if (i == 1) { continue; } if (i == 3) { break; } n += i; } return n;", "2"},
        {"var i = 0; while (i < 10) { i += 1; if (i == 4) { return i * 100; } } return i;", "400"},
        {"var int n = 3; n = 2.9; return n;", "2"},
        {"var string s; s = 12; return s;", "\"12\""},
        {"var bool b; return b;", "false"},
        {"hp += 2; return hp;", "7"},
        {"hp = \"9\"; return hp;", "0"},
        {"if (0) { return 1; } else { return 2; }", "2"},
        {"return;", "nil"},
        {"hp = 1;", "nil"},
    };
    for (const InterpreterCase& c : cases) EXPECT_EQ(runBody(c.body), c.outcome) << c.body;
}

// Loop bodies whose leading int assignments take a short path, handing the
// rest of the body on: every statement runs once per round, in order, and
// conversions and fault lines come out as on the general path.
TEST(Interpreter, LoopBodiesMixingIntAssignmentsWithOtherStatements) {
    const InterpreterCase cases[] = {
        {"var a = 0; var b = 0; for i in 0 .. 3 { a = a + i; b += a; a = a * 1; } return b;", "4"},
        {"var a = 0; for i in 0 .. 3 { a = a + i; a = a * 2; } return a;", "8"},
        {"var int n = 0; for i in 0 .. 2 { n = i > 0; } return n;", "1"},
        {"var a = 0; for i in 0 .. 4 { a = a + i; if (a > 2) { break; } } return a;", "3"},
        {"var a = 0; for x in [2, 3] { a = a + x; } while (a < 9) { a = a + 1; } return a;", "9"},
        {"var a = 0;\nfor i in 0 .. 2 {\na = a + 1;\nhp += \"a\";\n}", "fault 7: 5 add \"a\""},
        {"var a = 0;\nfor i in 0 .. 2 {\na = a + 1;\na = a / 0;\n}\nreturn a;", "0"},
    };
    for (const InterpreterCase& c : cases) EXPECT_EQ(runBody(c.body), c.outcome) << c.body;
}

// A branch that is one return statement, with and without a value, taken
// and not, and faulting on its own line.
TEST(Interpreter, BranchesOfOneReturn) {
    const InterpreterCase cases[] = {
        {"if (hp > 9) { return 1; } return hp;", "5"},
        {"if (hp > 0) { return; } return 1;", "nil"},
        {"var n = 0; for i in 0 .. 9 { n += 1; if (i == 2) { return n; } } return 0;", "3"},
        {"if (hp > 0) {\nreturn hp + \"a\";\n}", "fault 5: 5 add \"a\""},
    };
    for (const InterpreterCase& c : cases) EXPECT_EQ(runBody(c.body), c.outcome) << c.body;
}

// `+=`/`-=` on the object's own variables: ints wrap, floats stay floats.
TEST(Interpreter, AddingToOwnVariables) {
    // Both variables start at zero. n goes one past the largest int and wraps to the smallest,
    // while f goes 1, then -2, then -0.5.
    ScriptRig rig("component T { var int n; var float f;\n"
                  "fn g() { n = 2147483647; n += 1; f += 1; f -= 3; f = f / 4; return [n, f]; } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    EXPECT_EQ(rig.outcome("g"), "[-2147483648, -0.5]");
}

// Arguments, conditions and values taken without the general evaluation
// come out as it gives them: literal, local and int-operator arguments of
// method and linked calls, truths (ints in classic code), int conditions,
// empty branches, and the line of the argument that faults.
TEST(Interpreter, ShortPathsGiveTheGeneralAnswers) {
    const char* program =
        "component T {\n"
        "fn pair(a, b) { return [a, b]; }\n"
        "fn f() { var x = 4; return self.pair(x, x - 1); }\n"
        "fn g() { var x = 4; return self.pair(x < 5, 2.5); }\n"
        "fn h() { var x = 3; if (x - x) { return 1; } else { } if (x == 3) { } return x * 2; }\n"
        "fn k() { var x = 1;\nreturn self.pair(x,\nx + nil); }\n"
        "fn c(x) { return pair(x != 7, x * 2); }\n"
        "fn d(x) {\nreturn pair(x,\n-2147483647 - x); }\n"
        "}";
    struct Row {
        const char* function;
        const char* outcome;
        const char* classicOutcome;
    };
    // The two outcome columns differ only where a comparison is passed on as a value: true and
    // false in normal code, 1 and 0 in classic code.
    const Row rows[] = {
        {"f", "[4, 3]", "[4, 3]"},
        {"g", "[true, 2.5]", "[1, 2.5]"},
        {"h", "6", "6"},
        {"k", "fault 8: 1 add nil", "fault 8: 1 add nil"},
        {"c", "[false, 14]", "[0, 14]"},
        {"d", "[7, 2147483642]", "[7, 2147483642]"},
    };
    // Each mode gets its own rig, so the links set below and the switch to classic code start from
    // a newly built script.
    for (bool classic : {false, true}) {
        ScriptRig rig(program);
        ASSERT_TRUE(rig.ok()) << rig.error;
        for (const char* name : {"c", "d"}) {
            // The first statement of c and of d is a return whose expression is the call to pair.
            // Its target is set here because these two call pair by bare name, while f, g and k go
            // through self.
            CallTarget& target = *rig.function(name)->body.data[0].ops.expr->ops.call->target;
            target.kind = CallTargetKind::function;
            target.function = rig.function("pair");
        }
        if (classic) rig.makeClassic();
        for (const Row& row : rows) {
            std::vector<ScriptValue> args;
            // Only c and d take a parameter; they are told apart by the first letter of the name.
            if (row.function[0] == 'c' || row.function[0] == 'd') args.push_back(ScriptValue::ofInt(7));
            EXPECT_EQ(rig.outcome(row.function, args), classic ? row.classicOutcome : row.outcome)
                << row.function << (classic ? " (classic)" : "");
        }
        // Checked after all rows, including k, which faults while its arguments are being
        // evaluated. Depth and argument stack must be back at zero even then.
        EXPECT_EQ(rig.runtime->callDepth, 0u);
        EXPECT_EQ(rig.runtime->argTop, 0u);
    }
}

// One function run on objects whose variables sit in different orders, and
// on a component whose host holds them: every read and store reaches the
// variable of its own object, whichever object ran the code before.
TEST(Interpreter, VariablesOfObjectsWithDifferentLayouts) {
    ScriptRig rig("component T { var int a; var int b;\nfn bump() { b += 1; a = a + 1; return [a, b]; } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    const ScriptFunction& bump = *rig.function("bump");
    // ASSERT_TRUE returns from the enclosing function, so a failure here leaves only this lambda
    // and the test itself goes on.
    auto set = [](ScriptObject& object, std::string_view name, std::int32_t value) {
        ASSERT_TRUE(setObjectVar(object, name, {ScriptValue::ofInt(value), VarKind::int_}));
    };
    // The order of the calls below decides the slots: b is slot 1 in first, slot 0 in second and
    // slot 2 in host. A slot number carried over from one object to the next would therefore hit a
    // different variable.
    ScriptObject first, second, host, component;
    set(first, "a", 10);
    set(first, "b", 20);
    set(second, "b", 200);
    set(second, "extra", 0);
    set(second, "a", 100);
    set(host, "x", 0);
    set(host, "y", 0);
    set(host, "b", 2000);
    set(host, "a", 1000);
    // The component has no variables of its own, so a and b have to be found on its host.
    component.host = &host;
    // In the second round each object follows one with another layout, and the values must go on
    // from its own first round: first gives [11, 21] and then [12, 22].
    for (int round = 1; round <= 2; ++round) {
        EXPECT_EQ(rig.describe(invokeFunction(*rig.runtime, &first, bump, nullptr, 0)),
                  "[" + std::to_string(10 + round) + ", " + std::to_string(20 + round) + "]");
        EXPECT_EQ(rig.describe(invokeFunction(*rig.runtime, &second, bump, nullptr, 0)),
                  "[" + std::to_string(100 + round) + ", " + std::to_string(200 + round) + "]");
        EXPECT_EQ(rig.describe(invokeFunction(*rig.runtime, &component, bump, nullptr, 0)),
                  "[" + std::to_string(1000 + round) + ", " + std::to_string(2000 + round) + "]");
    }
    // Slot 1 is extra here but b in first. A store of b through first's slot number would have
    // changed this zero.
    EXPECT_EQ(second.vars.slotAt(1).value.payload.i, 0);
    // Slot 0 is x here but a in first, so this catches the same mistake for a store of a through
    // the host.
    EXPECT_EQ(host.vars.slotAt(0).value.payload.i, 0);
}

TEST(Interpreter, FaultTextsWithLine) {
    const InterpreterCase cases[] = {
        {"for i in 1 .. 2.5 { }", "fault 4: a range is of ints: 1..2.5"},
        {"var x = 5;\nfor i in x { }", "fault 5: for over 5"},
        {"for i in \"ab\" { }", "fault 4: for over \"ab\""},
        {"self.NaMe = 1;", "fault 4: T.NaMe is read-only"},
        {"self.nothing = 1;", "fault 4: T has no variable nothing"},
        {"hp = 1;\nmissing = 2;", "fault 5: no field or host variable missing"},
        {"var x = 5;\nx.y = 1;", "fault 5: 5 is no object"},
        {"hp += \"a\";", "fault 4: 5 add \"a\""},
    };
    for (const InterpreterCase& c : cases) EXPECT_EQ(runBody(c.body), c.outcome) << c.body;
}

TEST(Interpreter, FaultDetailNamesTheSourceFile) {
    // The second argument names the source. The rendered fault shows only line and message, so the
    // name is read from the runtime's fault record.
    ScriptRig rig("component T {\nfn f() {\nreturn 1 + nil;\n}\n}", "scripts/t.hvs");
    ASSERT_TRUE(rig.ok()) << rig.error;
    EXPECT_EQ(rig.outcome("f"), "fault 3: 1 add nil");
    EXPECT_EQ(rig.runtime->fault.source, "scripts/t.hvs");
}

TEST(Interpreter, MissingReturnGivesNilOrZero) {
    EXPECT_EQ(runBody("hp = 1;"), "nil");
    EXPECT_EQ(runBody("hp = 1;", true), "0");
    ScriptRig rig("component T { fn f() { } }");
    ASSERT_TRUE(rig.ok());
    auto result = rig.run("f");
    ASSERT_TRUE(result) << rig.describe(result);
    // Reaching the end of a function without a return still counts as an answer, with nil as its
    // value.
    EXPECT_TRUE(result->answered);
    EXPECT_EQ(result->value.kind, ValueKind::nil);
}

TEST(Interpreter, ParameterBinding) {
    ScriptRig rig(
        "component T {\n"
        "fn kinds(s: string, a, n: int = 4) { return [s, a, n]; }\n"
        "fn typed(x: Fighter) { return x; }\n"
        "}");
    ASSERT_TRUE(rig.ok()) << rig.error;
    // Omitted arguments depend on the declaration: the string parameter becomes an empty string,
    // the untyped one nil, and n takes its default 4.
    EXPECT_EQ(rig.outcome("kinds"), "[\"\", nil, 4]");
    // Four values for three parameters: the surplus 9 is dropped without a fault. The int 1
    // becomes "1" for the string parameter and 2.5 is cut to 2 for the int one, while the untyped
    // a keeps its bool.
    EXPECT_EQ(rig.outcome("kinds", {ScriptValue::ofInt(1), ScriptValue::ofBool(true), ScriptValue::ofFloat(2.5f), ScriptValue::ofInt(9)}),
              "[\"1\", true, 2]");
    // A named argument replaces the positional one of the same parameter.
    ScriptFunction* kinds = rig.function("kinds");
    ScriptValue positional[] = {ScriptValue::ofString("p"), ScriptValue::ofInt(1), ScriptValue::ofInt(2)};
    // When a name is given twice the last value wins, so n goes from the positional 2 to 8. The
    // upper-case N matches no parameter and is ignored.
    NamedValue named[] = {{"n", ScriptValue::ofInt(7)}, {"n", ScriptValue::ofInt(8)}, {"N", ScriptValue::ofInt(9)}};
    auto result = invokeFunction(*rig.runtime, rig.components[0], *kinds, positional, 3, named, 3);
    EXPECT_EQ(rig.describe(result), "[\"p\", 1, 8]");
    // A value that fails the declared type faults at the callee's line.
    ScriptFunction* typed = rig.function("typed");
    // The type reference is filled in by hand so that it names Fighter, which the rig's host is
    // not.
    typed->params[0].typeRef->name = "Fighter";
    typed->params[0].typeRef->kind = static_cast<std::uint8_t>(TraitRefKind::named);
    EXPECT_EQ(rig.outcome("typed", {referenceTo(*rig.host)}), "fault 3: typed: x is not Fighter");
    // nil is accepted for a parameter with a declared type, so only a real reference is checked
    // against it.
    EXPECT_EQ(rig.outcome("typed", {ScriptValue::nil()}), "nil");
}

TEST(Interpreter, EndlessRecursionStopsAtDepth64) {
    ScriptRig rig("component T { fn f(n) { hits = n; return f(n + 1); } var int hits; }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    ScriptFunction* f = rig.function("f");
    // Statement 0 stores n in hits and statement 1 returns the recursive call, whose target is
    // pointed back at f itself.
    CallTarget& target = *f->body[1].ops.expr->ops.call->target;
    target.kind = CallTargetKind::function;
    target.function = f;
    EXPECT_EQ(rig.outcome("f", {ScriptValue::ofInt(1)}), "StackOverflow");
    EXPECT_EQ(rig.runtime->callDepth, 0u);
    // Every entered call stores its n. Counting from 1, the last stored value equals the number of
    // calls that got in, and the one that would have been 65 is refused before its body runs.
    EXPECT_EQ(findObjectVariable(*rig.components[0], *lookupSymbol("hits"))->value.payload.i, 64);
    // The engine goes on: the next call runs normally.
    EXPECT_EQ(rig.outcome("f", {ScriptValue::ofInt(100)}), "StackOverflow");
}

TEST(Interpreter, RunawayLoopRunsOutOfBudget) {
    ScriptRig rig("component T { fn f() { while (true) { } } fn g() { for i in 0 .. 50 { } return 1; } }");
    ASSERT_TRUE(rig.ok());
    // Small enough to stop the endless loop quickly, yet large enough for the 50 rounds of g. If
    // the steps used up by f counted on, both later calls would fault as well.
    rig.runtime->stepBudget = 1000;
    EXPECT_EQ(rig.outcome("f"), "fault 1: script ran too long");
    EXPECT_EQ(rig.outcome("g"), "1");  // the budget is per top-level call
    EXPECT_EQ(rig.outcome("g"), "1");
}

// The budget runs out as g is entered: the fault stands at the caller's line.
TEST(Interpreter, BudgetSpentAtACallNamesTheCaller) {
    // The same fault is expected with compiled bodies switched off and on, so both ways of running
    // must report the same line and source.
    for (const bool compiled : {false, true}) {
        ScriptRig rig("component T {\nfn g(n) { return n; }\nfn f() {\nhits = 0;\nreturn g(1);\n}\nvar int hits; }", "scripts/t.hvs");
        ASSERT_TRUE(rig.ok()) << rig.error;
        rig.runtime->compileBodies = compiled;
        rig.runtime->compileEveryBody = compiled;
        ScriptFunction* f = rig.function("f");
        CallTarget& target = *f->body[1].ops.expr->ops.call->target;
        target.kind = CallTargetKind::function;
        target.function = rig.function("g");
        rig.runtime->stepBudget = 1;
        EXPECT_EQ(rig.outcome("f"), "fault 5: script ran too long") << compiled;
        EXPECT_EQ(rig.runtime->fault.source, "scripts/t.hvs") << compiled;
    }
}

// A saved reference whose object is gone reads as nil; writing into it faults.
TEST(Interpreter, AssigningAFieldOfAGoneObjectFaults) {
    ScriptRig rig("component T {\nfn f(r) {\nr.hp = 3;\nreturn 1;\n}\nfn g(r) { return r.hp; }\n}");
    ASSERT_TRUE(rig.ok()) << rig.error;
    // Stands for a saved reference named ghost that no longer leads to an object. The name is all
    // that is left, and the fault text shows it as @ghost.
    ReferenceHeader gone{"ghost", "", nullptr};
    EXPECT_EQ(rig.outcome("f", {ScriptValue::ofObject(&gone)}), "fault 3: @ghost.hp: the object is gone");
    EXPECT_EQ(rig.outcome("g", {ScriptValue::ofObject(&gone)}), "nil");
}

TEST(Interpreter, StoredJoinedStringsKeepMemoryFlat) {
    ScriptRig rig(
        "component T { var string s; var list<int> l;\n"
        "fn onTick(n) { var t = \"\"; for i in 0 .. 20 { t = t + \"ab\"; } s = t + \"!\"; return s; } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    // These calls let the memory reach its steady size before it is measured. The text is 20 times
    // "ab" plus "!", so 41 characters, and the two quotes of the rendered form make 43.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(rig.outcome("onTick", {ScriptValue::ofInt(i)}).size(), 43u);
    const std::size_t scratch = rig.runtime->scratch.bytesReserved();
    const std::size_t kept = rig.runtime->arena.bytesUsed();
    // Each call builds 20 intermediate strings and replaces the text stored in s. If either were
    // kept, 5000 calls would show up in the two sizes compared below.
    for (int i = 0; i < 5000; ++i) ASSERT_TRUE(rig.run("onTick", {ScriptValue::ofInt(i)}).valueOr(CallResult{}).answered);
    EXPECT_EQ(rig.runtime->scratch.bytesReserved(), scratch);
    EXPECT_EQ(rig.runtime->arena.bytesUsed(), kept);
    EXPECT_TRUE(rig.runtime->retiredTexts.empty());
}

TEST(Interpreter, TextsReadBeforeAStoreStayValid) {
    // old still refers to the text that s held before the store. Replacing s must not release or
    // overwrite that text while the call can still return it.
    ScriptRig rig("component T { var string s = \"first\";\nfn f() { var old = s; s = \"second\" + \"!\"; return [old, s]; } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    EXPECT_EQ(rig.outcome("f"), "[\"first\", \"second!\"]");
    // The joined string was built during the call, but the stored value has to remain readable
    // after the call has ended.
    EXPECT_EQ(test::valueString(findObjectVariable(*rig.components[0], *lookupSymbol("s"))->value), "\"second!\"");
}

TEST(Interpreter, FailStatementCopiesItsDiagnostic) {
    // The arguments of fail are the error name, the source, the line and the message. The name
    // becomes the result of the call, and the rest goes into the runtime's diagnostic.
    ScriptRig rig(
        "component T {\n"
        "fn a() { classic::fail(\"ParseError\", \"c/a.cls\", 7, \"bad token\"); }\n"
        "fn b() { classic::fail(\"ScriptNotFound\", \"c/b.cls\", 3, \"gone\"); }\n"
        "}");
    ASSERT_TRUE(rig.ok()) << rig.error;
    EXPECT_EQ(rig.outcome("a"), "ParseError");
    EXPECT_EQ(rig.runtime->diagnostic.source, "c/a.cls");
    EXPECT_EQ(rig.runtime->diagnostic.line, 7u);
    EXPECT_EQ(rig.runtime->diagnostic.message, "bad token");
    EXPECT_EQ(rig.outcome("b"), "ScriptNotFound");
    // ScriptNotFound leaves the diagnostic alone, so the details of the earlier ParseError are
    // still there.
    EXPECT_EQ(rig.runtime->diagnostic.source, "c/a.cls");
}

TEST(Interpreter, ClassicFunctionsCompileOncePerGeneration) {
    ScriptRig rig("component T { fn Count(a) { return a + 1; } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    FakeClassicCompiler compiler;
    rig.runtime->classicCompiler = &compiler;
    ClassicClass classic(rig);
    ScriptObject* door = *rig.runtime->createObject("door", classic.cls);
    // The script spells the function Count, yet the lower-case name has to find it.
    SymbolId id = *internName("count");
    FunctionSlot& slot = *findFunctionInChain(classic.cls, id);
    ScriptValue arg = ScriptValue::ofInt(1);
    // The first call compiles the function and the next two reuse the code held in the slot.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.describe(runFunction(*rig.runtime, door, slot, &arg, 1)), "2");
    EXPECT_EQ(compiler.compilations, 1);
    ++rig.runtime->generation;  // a class file was loaded
    EXPECT_EQ(rig.describe(runFunction(*rig.runtime, door, slot, &arg, 1)), "2");
    EXPECT_EQ(compiler.compilations, 2);
    EXPECT_EQ(slot.compiled->script, 0);
    // Code the generator asks not to keep is compiled on every call.
    compiler.keep = false;
    // Makes the code kept from the second compilation out of date. After that, both calls below
    // compile, which brings the count from 2 to 4.
    ++rig.runtime->generation;
    (void)runFunction(*rig.runtime, door, slot, &arg, 1);
    (void)runFunction(*rig.runtime, door, slot, &arg, 1);
    EXPECT_EQ(compiler.compilations, 4);
    // Three calls, one after the first generation change and two after the second: each counts as
    // a top-level call, whether it compiled or not.
    EXPECT_EQ(rig.runtime->topLevelCalls, 6u);
}

}  // namespace
}  // namespace halvren::script::runtime
