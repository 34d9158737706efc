/*
 * Pins down what script expressions evaluate to, in plain script style and in classic style,
 * including the exact text of faults. Most checks are tables of expression and expected text
 * passed through evalOutcome. Tests that need a registry, world objects, role bits or linked calls
 * build a ScriptRig and set up the runtime by hand before asking for an outcome. Pointers placed
 * in the registry refer to locals of the test, so those have to live until the last outcome is
 * taken.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/registry.h"
#include "script/runtime/runtime.h"
#include "support/script_rig.h"

namespace halvren::script::runtime {
namespace {

using test::evalOutcome;
using test::ScriptRig;

// One table row: source text and the printed form of its result. Strings print with quotes, so
// "\"1\"" and "1" tell a string from an int.
struct EvaluateCase {
    const char* expression;
    const char* outcome;
};

TEST(Evaluate, OperatorEdges) {
    // Ints wrap at 32 bits: 65536 * 65536 is 2^32, whose low 32 bits are 0. Division and remainder
    // by an int zero give 0, while a float operand brings inf or nan. The smallest int is written
    // as -2147483647 - 1, and dividing it by -1 needs its own handling because that overflows in
    // C++. Quotients drop the fraction, so -7 / 2 is -3 and -7 % 3 keeps the sign of -7.
    const EvaluateCase cases[] = {
        {"7 / 0", "0"},
        {"-7 / -1", "7"},
        {"(-2147483647 - 1) / -1", "-2147483648"},
        {"-(-2147483647 - 1)", "-2147483648"},
        {"2147483647 + 1", "-2147483648"},
        {"65536 * 65536", "0"},
        {"7 % 0", "0"},
        {"7 % -1", "0"},
        {"(-2147483647 - 1) % -1", "0"},
        {"-7 % 3", "-1"},
        {"-7 / 2", "-3"},
        {"7.0 / 0", "inf"},
        {"7.5 % 2", "1.5"},
        {"1.0 % 0", "nan"},
        {"1 + 2.5", "3.5"},
        {"\"ab\" + \"cd\"", "\"abcd\""},
        {"\"\" + \"\"", "\"\""},
        {"1 == 1.0", "true"},
        {"1 == true", "false"},
        {"\"a\" == \"A\"", "false"},
        {"nil == nil", "true"},
        {"[1] == [1]", "false"},
        {"1 != \"1\"", "true"},
        {"3 < 2.5", "false"},
        {"2 <= 2", "true"},
        {"-0.0", "-0"},
        {"not 0", "true"},
        {"1 and 0", "false"},
        {"0 or \"x\"", "true"},
    };
    // The expression is streamed into the message so that a failing row can be told apart; the
    // line number is the same for the whole table.
    for (const EvaluateCase& c : cases) EXPECT_EQ(evalOutcome(c.expression), c.outcome) << c.expression;
}

TEST(Evaluate, NanComparisons) {
    // A NaN on the left against 1: lt false, the others true.
    const char* fields = "param float n = 0.0;";
    // C++ gives false for all four orderings with a NaN, so the evaluator cannot simply pass these
    // through to the native float operators. Equality does follow C++: a NaN is not equal to
    // itself.
    const EvaluateCase cases[] = {
        {"(n / n) < 1", "false"},
        {"(n / n) > 1", "true"},
        {"(n / n) <= 1", "true"},
        {"(n / n) >= 1", "true"},
        {"(n / n) == (n / n)", "false"},
    };
    for (const EvaluateCase& c : cases) EXPECT_EQ(evalOutcome(c.expression, false, fields), c.outcome) << c.expression;
}

TEST(Evaluate, FaultTextsWithLine) {
    // Operands appear in source order, so swapping them changes the text. A list of 2 takes only
    // the ints 0 and 1: 1.0 is refused although it prints as 1, and negative indexes do not count
    // from the end.
    const EvaluateCase cases[] = {
        {"\"a\" + 1", "fault 4: \"a\" add 1"},
        {"1 + \"a\"", "fault 4: 1 add \"a\""},
        {"nil < 1", "fault 4: nil lt 1"},
        {"[1] % 2", "fault 4: [1] mod 2"},
        {"-\"x\"", "fault 4: -\"x\""},
        {"5.x", "fault 4: 5 is no object"},
        {"{\"a\": 1}.b", "fault 4: no field b"},
        {"[1, 2][1.0]", "fault 4: index 1 of a list of 2"},
        {"[1, 2][-1]", "fault 4: index -1 of a list of 2"},
        {"[1, 2][2]", "fault 4: index 2 of a list of 2"},
        {"5[1]", "fault 4: 5[1]"},
        {"missing", "fault 4: no field or host variable missing"},
        {"5.get(Fighter)", "fault 4: 5 is no object"},
        {"\"a\".all(Fighter)", "fault 4: \"a\" is no object"},
    };
    for (const EvaluateCase& c : cases) EXPECT_EQ(evalOutcome(c.expression), c.outcome) << c.expression;
}

TEST(Evaluate, ContainersAndNames) {
    // With a repeated key the first entry wins. A missing key gives nil in brackets, whereas the
    // dotted form faults, as in the fault table. Keys match by value, so 1.0 finds the entry under
    // 1, unlike a list index.
    const EvaluateCase cases[] = {
        {"{\"name\": 3}.name", "3"},
        {"{\"a\": 1, \"a\": 2}[\"a\"]", "1"},
        {"{\"a\": 1}[\"b\"]", "nil"},
        {"{1: \"x\"}[1.0]", "\"x\""},
        {"[4, 5, 6][2]", "6"},
        {"[]", "[]"},
        {"5 is Whatever", "true"},  // the checker left the reference unresolved
        {"@nobody", "nil"},
        {"self.name", "\"T\""},
        {"self.NAME", "\"T\""},
        {"self.unknown", "nil"},
        {"host.name", "\"host\""},
        {"Color::red", "\"Color::red\""},
    };
    for (const EvaluateCase& c : cases) EXPECT_EQ(evalOutcome(c.expression), c.outcome) << c.expression;
}

// Through self, the object's own name hides a field called name; the bare identifier reaches the
// field instead.
TEST(Evaluate, ObjectNameBeatsVariableCalledName) {
    EXPECT_EQ(evalOutcome("self.name", false, "param name = \"other\";"), "\"T\"");
    EXPECT_EQ(evalOutcome("name", false, "param name = \"other\";"), "\"other\"");
}

TEST(Evaluate, ClassicStyleAndOperators) {
    // Classic truth and comparison work on whole numbers: 1.5 equals 1, and 0.5 counts as false.
    // Text that is no number counts as 0. In add the other operand decides how a string is read:
    // "1.5" beside the int 2 gives 0 + 2 = 2, but beside 2.0 it is read as a float and gives 3.5.
    const EvaluateCase cases[] = {
        {"1 == 1", "1"},
        {"1 && 0", "0"},
        {"not 3", "0"},
        {"classic::eq(1.5, 1)", "1"},
        {"classic::ne(1.5, 1)", "0"},
        {"classic::and(\"abc\", 1)", "0"},
        {"classic::or(0.5, 0)", "0"},
        {"classic::neg(\" 12 \")", "-12"},
        {"classic::neg(\"x\")", "0"},
        {"classic::neg(true)", "-1"},
        {"classic::neg(2.5)", "-2.5"},
        {"classic::add(\"1.5\", 2)", "2"},
        {"classic::add(\"1.5\", 2.0)", "3.5"},
        {"classic::div(7, 0)", "0"},
        {"classic::le(2, 2)", "1"},
        {"classic::truthy(0.5)", "0"},
        {"classic::not(\"x\")", "1"},
        {"classic::name(\"nothing_here\")", "0"},
    };
    for (const EvaluateCase& c : cases) EXPECT_EQ(evalOutcome(c.expression, true), c.outcome) << c.expression;
    // classicOp results are ints in .hvs code too.
    EXPECT_EQ(evalOutcome("classic::eq(1, 1)"), "1");
}

// Both lookups fail and add up to 0 + 0. The counts are kept by the spelling used, so ghost and
// GHOST get one each even though classic lookup itself ignores case.
TEST(Evaluate, UnknownClassicNamesAreCounted) {
    ScriptRig rig("component T { fn f() { return classic::name(\"ghost\") + classic::name(\"GHOST\"); } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    rig.makeClassic();
    EXPECT_EQ(rig.outcome("f"), "0");
    EXPECT_EQ(rig.runtime->unknownNames["ghost"], 1u);
    EXPECT_EQ(rig.runtime->unknownNames["GHOST"], 1u);
}

TEST(Evaluate, ClassicNameFindsVariableThisAndWorldObject) {
    ScriptRig rig(
        "component T { param int hp = 9;\n"
        "fn a() { return classic::name(\"HP\"); }\n"
        "fn b() { return classic::name(\"This\"); }\n"
        "fn c() { return classic::name(\"DOOR\"); } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    // The object has to exist before c runs, since DOOR is looked up among world objects when the
    // expression is evaluated.
    ASSERT_TRUE(rig.runtime->createObject("Door", nullptr));
    EXPECT_EQ(rig.outcome("a"), "9");
    EXPECT_EQ(rig.outcome("b"), "\"T\"");
    EXPECT_EQ(rig.outcome("c"), "\"Door\"");
}

TEST(Evaluate, QualifiedEnumNamesGiveTheValueName) {
    ScriptRig rig("component T { fn f() { return [Color::red, game::Color::red, Other::x, a::Color::b::c]; } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    PackageRegistry registry;
    // The registry holds a bare pointer to this declaration. Color::red is shortened although only
    // game::Color is registered, so the last part of the enum's name is enough; Other::x matches
    // no type and stays whole.
    EnumDecl color;
    color.name = "Color";
    registry.types.emplace("game::Color", RegisteredType{nullptr, &color, 1});
    registry.types.emplace("a::Color::b", RegisteredType{});  // a struct: its names stay whole
    rig.runtime->registry = &registry;
    EXPECT_EQ(rig.outcome("f"), "[\"red\", \"red\", \"Other::x\", \"a::Color::b::c\"]");
}

TEST(Evaluate, TraitTests) {
    ScriptRig rig(
        "component A { fn f() { return [host is Marked, host is Hero, host is Enemy, host is Guest]; } }\n"
        "component B { }\n"
        "component C { fn g() { return [host.get(Marked), host.all(Marked), 5.as(Marked), 5 is Marked]; } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    TraitDecl decl;
    decl.name = "Marked";
    TraitRef implemented;
    implemented.kind = TraitRefKind::declaration;
    implemented.declaration = &decl;
    // The closure is only a pointer and a length over implemented, so that reference must outlive
    // the layout. B and C share the layout; A gets none, which is why host.all(Marked) lists just
    // B and C.
    ComponentLayout layout;
    layout.closure = {&implemented, 1};
    PackageRegistry registry;
    registry.componentLayouts[rig.component("B")] = &layout;
    registry.componentLayouts[rig.component("C")] = &layout;
    rig.runtime->registry = &registry;
    // Resolve the tests as the checker would.
    auto resolve = [&](ScriptFunction* f) {
        // Relies on each function being a single return of a list. Only items that are trait tests
        // are touched; the other items keep what the parser left.
        const ExprNode* list = f->body[0].ops.expr;
        for (ExprNode* item : list->ops.list.items) {
            const ExprNode* test = item->kind == ExprKind::traitTest ? item : nullptr;
            if (test == nullptr) continue;
            TraitRef& ref = *test->ops.traitTest->ref;
            ref.name = test->ops.traitTest->trait;
            if (ref.name == "Marked") {
                ref.kind = TraitRefKind::declaration;
                ref.declaration = &decl;
            } else {
                // Hero, Enemy and Guest have no declaration, so they stay mere names and are
                // answered from the host's role bits.
                ref.kind = TraitRefKind::named;
            }
        }
    };
    resolve(rig.function("f"));
    resolve(rig.function("g"));
    rig.host->roleMask = 2;  // Enemy
    // Guest is no foundation role: the Hero bit is not asked unless it is one.
    EXPECT_EQ(rig.outcome("f"), "[true, false, true, false]");
    EXPECT_EQ(rig.outcome("g"), "[@B, [@B, @C], nil, false]");
}

// Guards the evaluator's own limit: recursion through long expressions must end in a reported
// StackOverflow rather than exhaust the native stack.
TEST(Evaluate, DeepExpressionsAcrossCallsOverflowCleanly) {
    // 64 nested calls each evaluating a 1,000-deep expression.
    std::string deep = "f(x, n - 1)";
    // Addition groups to the left, so the recursive call sits at the bottom of 996 nested
    // additions, all of them still open while the call runs.
    for (int i = 0; i < 996; ++i) deep += " + 1";
    std::string text = "component T {\nfn f(x, n) {\nif (n == 0) { return x; }\nreturn " + deep + ";\n}\n}";
    ScriptRig rig(text);
    ASSERT_TRUE(rig.ok()) << rig.error;
    // Link the recursive call as the checker would.
    ScriptFunction* f = rig.function("f");
    // body[1] is the return after the if. Following left operands walks down the whole chain to
    // the call at its bottom.
    const ExprNode* call = f->body[1].ops.expr;
    while (call->kind == ExprKind::binary) call = call->ops.binary.left;
    ASSERT_EQ(call->kind, ExprKind::call);
    call->ops.call->target->kind = CallTargetKind::function;
    call->ops.call->target->function = f;
    // With n = 1 one recursive call returns x, which is 0, and 996 ones are added. With n = 63
    // there are 63 unfinished returns, about 63 * 996 = 62,748 open additions, which goes past the
    // limit.
    EXPECT_EQ(rig.outcome("f", {ScriptValue::ofInt(0), ScriptValue::ofInt(1)}), "996");
    EXPECT_EQ(rig.outcome("f", {ScriptValue::ofInt(0), ScriptValue::ofInt(63)}), "StackOverflow");
    // The overflow leaves through every open frame, and each must give back its share. A counter
    // left above 0 would shrink the room for later calls on this runtime.
    EXPECT_EQ(rig.runtime->callDepth, 0u);
    EXPECT_EQ(rig.runtime->evalNesting, 0u);
}

}  // namespace
}  // namespace halvren::script::runtime
