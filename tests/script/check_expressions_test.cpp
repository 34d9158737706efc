/*
 * Tests the faults found inside expressions: enum comparisons, qualified values, trait tests,
 * methods called on host, names used in trait code and parameter defaults. The tables pair a
 * script text with the outcome of checking it, "ok" or a place and message, so the line number is
 * part of what is tested. Where the stored result matters, a test runs check() on a CheckedProject
 * and reads the references from the registry's nodes. The last test builds an assignment node by
 * hand and gives it to checkExpression directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "script/check/check_expressions.h"
#include "support/script_check.h"

namespace halvren::script::runtime {
namespace {

using test::CheckedProject;
using test::checkOutcome;

// text owns its string but expected only points. A case whose expected comes from c_str() of a
// temporary is therefore good only inside the call that holds the list.
struct ExpressionCase {
    std::string text;
    const char* expected;
};

void expectExpressionCases(std::initializer_list<ExpressionCase> cases) {
    for (const ExpressionCase& c : cases) EXPECT_EQ(checkOutcome(c.text), c.expected) << c.text;
}

// Two enums on lines 1 and 2, so that a body written after them starts on
// line 3.
const std::string kEnums = "enum Color { red, blue }\nenum Size { big }\n";

// The message names the enum first, whichever side it stands on: 1.5 != c gives "comparing Color
// with a number". Between two enums the left one is named first. nil and true may be compared with
// an enum, and operators other than == and != are refused, + included.
TEST(CheckExpressions, EnumComparisons) {
    expectExpressionCases({
        {kEnums + "fn F(c: Color) {\n return c == \"x\"; }", "a.hvs:4: comparing Color with a string"},
        {kEnums + "fn F(c: Color) {\n return c == 1; }", "a.hvs:4: comparing Color with a number"},
        {kEnums + "fn F(c: Color) {\n return 1.5 != c; }", "a.hvs:4: comparing Color with a number"},
        {kEnums + "fn F(c: Color) { return c == nil || c != true; }", "ok"},
        {kEnums + "fn F(c: Color) {\n return c < Color::blue; }", "a.hvs:4: Color: an enum compares with == and != only"},
        {kEnums + "fn F() {\n return Color::red + 1; }", "a.hvs:4: Color: an enum compares with == and != only"},
        {kEnums + "fn F() {\n return Color::red == Size::big; }", "a.hvs:4: comparing Color with Size"},
        {kEnums + "fn F() {\n return Size::big != Color::red; }", "a.hvs:4: comparing Size with Color"},
        {kEnums + "fn F(c: Color) { return c == Color::blue; }", "ok"},
        // Only parameters carry a kind the check reads.
        {kEnums + "fn F(s: string) {\n return s == Color::red; }", "a.hvs:4: comparing Color with a string"},
        {kEnums + "fn F(n: int) { return n == Color::red; }", "ok"},
        {kEnums + "fn F() { var t = \"x\"; return t == Color::red; }", "ok"},
        // The left operand's fault comes before the right one's and before
        // the comparison's.
        {kEnums + "fn F() {\n return Color::pink == Size::small; }", "a.hvs:4: Color has no value pink"},
        {kEnums + "fn F() {\n return 1 == Size::small; }", "a.hvs:4: Size has no value small"},
        // A comparison deep in a statement is still found.
        {kEnums + "fn F(c: Color) {\n while (true) { if (false) { } else { for (i in 0..2) {\n return c == 2; } } } }",
         "a.hvs:5: comparing Color with a number"},
    });
}

TEST(CheckExpressions, EnumComparisonsOfCalls) {
    // A call has a kind only when its target tells one: Color::from gives Color and str gives a
    // string. G is a script function, so G() == c passes although G returns 1.
    const ExpressionCase cases[] = {
        // The call is checked before the comparison reads its target.
        {kEnums + "fn F(s: string) { return Color::from(s) == Color::red; }", "ok"},
        {kEnums + "fn F(s: string) {\n return Color::from(s) == 1; }", "a.hvs:4: comparing Color with a number"},
        {kEnums + "fn F(c: Color) {\n return str(c) == Color::red; }", "a.hvs:4: comparing Color with a string"},
        {kEnums + "fn G() { return 1; }\nfn F(c: Color) { return G() == c; }", "ok"},
        // A fault inside an argument comes before anything about the call.
        {kEnums + "fn F() {\n return Nowhere(Color::pink); }", "a.hvs:4: Color has no value pink"},
        {kEnums + "fn F() {\n return Nowhere(x: Colr::red); }",
         "a.hvs:4: no enum Colr (write Colr::red(\u2026) to call)"},
        {kEnums + "fn F() {\n return Nowhere(1); }", "a.hvs:4: unknown function Nowhere"},
    };
    for (const ExpressionCase& c : cases) EXPECT_EQ(checkOutcome(c.text), c.expected) << c.text;
}

TEST(CheckExpressions, EnumComparisonsOfComponentFields) {
    // Fields are found ignoring letter case, in the merged parameter list.
    expectExpressionCases({
        {kEnums + "component C {\n param Color tint = Color::red;\n fn M() {\n return Tint == 1; } }",
         "a.hvs:6: comparing Color with a number"},
        {kEnums + "component C {\n param string label = \"a\";\n fn M() {\n return label == Color::red; } }",
         "a.hvs:6: comparing Color with a string"},
        {kEnums + "trait T { param Size size = Size::big; }\ncomponent C : T {\n fn M() {\n return 3 == size; } }",
         "a.hvs:6: comparing Size with a number"},
        {kEnums + "component C {\n param int n = 1;\n fn M() { return n == Color::red; } }", "ok"},
    });
}

TEST(CheckExpressions, HostMethodsOfRoles) {
    const char* hint =
        "host.inventory(): host is fighter, inventory is Hero's (if (host is foundation::Hero) "
        "host.as(foundation::Hero).inventory())";
    expectExpressionCases({
        {"component C for fighter {\n fn M() {\n host.inventory(); } }", (std::string("a.hvs:3: ") + hint).c_str()},
        {"component C for Hero { fn M() { host.inventory(); } }", "ok"},
        // Without a host kind the check does not run; only host is checked.
        {"component C { fn M() { host.inventory(); } }", "ok"},
        {"component C for fighter { fn M(o) { o.inventory(); } }", "ok"},
        // A non-native method of another trait is no concern here.
        {"component C for item { fn M() { host.skill(1); } }",
         "a.hvs:1: host.skill(): host is item, skill is Hero's (if (host is foundation::Hero) "
         "host.as(foundation::Hero).skill())"},
    });
}

TEST(CheckExpressions, QualifiedValues) {
    // The enum is found by its short name through use m, or by the full path m::E, and the message
    // then says just E. P is a struct, which has no qualified values, so P::x is reported as a
    // missing enum.
    expectExpressionCases({
        {kEnums + "fn F() {\n return Color::pink; }", "a.hvs:4: Color has no value pink"},
        {kEnums + "fn F() { return [Color::red, Size::big]; }", "ok"},
        {kEnums + "fn F() {\n return Colr::red; }", "a.hvs:4: no enum Colr (write Colr::red(\u2026) to call)"},
        {"struct P { int x = 0; }\nfn F() {\n return P::x; }", "a.hvs:3: no enum P (write P::x(\u2026) to call)"},
        {"fn F() {\n return Side::heroes; }",
         "a.hvs:2: no enum Side (Side is foundation's: write foundation::Side, or use foundation;)"},
        {"module m { enum E { a } }\nmodule n { use m; fn F() { return E::a; } }", "ok"},
        {"module m { enum E { a } }\nfn F() {\n return m::E::b; }", "a.hvs:3: E has no value b"},
    });
}

TEST(CheckExpressions, UnknownNameText) {
    Arena arena;
    EXPECT_EQ(unknownNameDiagnostic(arena, "zap"), "unknown name zap");
}

TEST(CheckExpressions, TraitTests) {
    // get and all accept component traits such as Monitor or a project's own T. Hero is a role and
    // Fighter a host kind, so both are refused there with a pointer to as, which does take Hero.
    // Without "use foundation;" the plain name Hero is not found at all.
    expectExpressionCases({
        {"fn F(o) {\n return o is Nope; }", "a.hvs:2: no trait Nope"},
        {"fn F(o) {\n return o.as(Nope); }", "a.hvs:2: as(Nope): no trait Nope"},
        {"fn F(o) {\n return o.get(Hero); }",
         "a.hvs:2: get(Hero): no trait Hero (Hero is foundation's: write foundation::Hero, or use foundation;)"},
        {"use foundation;\nfn F(o) {\n return o.get(Hero); }",
         "a.hvs:3: get(Hero): a role is not a component trait (host.as(Hero))"},
        {"use foundation;\nfn F(o) {\n return o.all(Fighter); }",
         "a.hvs:3: all(Fighter): a host kind is not a component trait (host.as(Fighter))"},
        {"use foundation;\nfn F(o) { return o.get(Monitor) != nil && o is Hero && o.as(Hero); }", "ok"},
        {"component W { }\nfn F(o) {\n return o.get(W); }", "a.hvs:3: get(W): W is a component, not a trait"},
        {"trait T { }\nfn F(o) { return o.all(T); }", "ok"},
        // The operand's fault comes first.
        {kEnums + "fn F() {\n return Color::pink is Nope; }", "a.hvs:4: Color has no value pink"},
    });
}

// Gives the expression of the function's first statement. The name must be in the registry and the
// body must not be empty, as neither is tested here.
const ExprNode* returnedExpression(const PackageRegistry& registry, const char* function) {
    const ScriptFunction* f = registry.functions.at(function);
    return f->body[0].ops.expr;
}

TEST(CheckExpressions, TraitTestsStoreTheirReference) {
    const std::string_view natives[] = {"Armor", "Torch"};
    CheckedProject project({{"a.hvs",
                             "use foundation;\ntrait T { }\nfn A(o) { return o.get(Armor); }\n"
                             "fn B(o) { return o is Hero; }\nfn C(o) { return o.all(T); }\nfn D(o) { return o is armor; }"}});
    ASSERT_EQ(project.setupError, "");
    // Has to be set before check() runs, because the names in the hooks are what lets Armor in A
    // resolve to a native component.
    project.hooks.nativeComponents = natives;
    // Exact names only: "armor" is neither a trait nor a native component.
    EXPECT_EQ(project.check(), "a.hvs:6: no trait armor");
    struct Stored {
        const char* function;
        TraitRefKind kind;
        const char* name;
    };
    const Stored cases[] = {
        {"A", TraitRefKind::component, "Armor"},
        {"B", TraitRefKind::named, "Hero"},
        {"C", TraitRefKind::declaration, "T"},
    };
    for (const Stored& c : cases) {
        const ExprNode* node = returnedExpression(project.registry, c.function);
        ASSERT_EQ(node->kind, ExprKind::traitTest) << c.function;
        const TraitRef& ref = *node->ops.traitTest->ref;
        EXPECT_EQ(ref.kind, c.kind) << c.function;
        EXPECT_EQ(ref.name, c.name) << c.function;
    }
    EXPECT_EQ(returnedExpression(project.registry, "C")->ops.traitTest->ref->declaration, project.registry.traits.at("T"));
}

TEST(CheckExpressions, TraitCodeReadsOnlyTraitParameters) {
    // Trait code may use a param of the trait itself or of one it extends, ignoring letter case:
    // Speed finds speed, and hp finds HP from B. Another such name is taken for a field and
    // refused with this same text, whether it is written or read.
    const char* hp = "a trait has no fields: hp (add fn hp(); and define it in the component)";
    expectExpressionCases({
        {"trait T {\n param int speed = 1;\n fn M() { return Speed + speed; }\n}", "ok"},
        {"trait T {\n param int speed = 1;\n fn M() {\n hp = 2; }\n}", (std::string("a.hvs:4: ") + hp).c_str()},
        {"trait T {\n fn M() {\n return hp; }\n}", (std::string("a.hvs:3: ") + hp).c_str()},
        {"trait B { param int HP = 1; }\ntrait T : B { fn M() { hp += 1; return hp; } }", "ok"},
        // A component's own code is not checked here.
        {"component C { fn M() { hp = 2; return hp; } }", "ok"},
    });
}

TEST(CheckExpressions, ParameterDefaultsAndTypes) {
    // A default is checked as an expression and also against the declared type: Color::pink fails
    // for its value, 3 for its type.
    expectExpressionCases({
        {kEnums + "fn F(c: Color = Color::pink) { }", "a.hvs:3: Color has no value pink"},
        {kEnums + "fn F(c: Color = 3) { }", "a.hvs:3: c: expected Color"},
        {kEnums + "fn F(c: Color = Color::red, s: Size = Size::big) { }", "ok"},
    });
    // A trait type is resolved into the parameter's type reference.
    CheckedProject project({{"a.hvs", "trait T { }\nfn F(t: T) { }"}});
    ASSERT_EQ(project.check(), "ok");
    const ScriptParam& param = project.registry.functions.at("F")->params[0];
    ASSERT_NE(param.typeRef, nullptr);
    // The reference stores its kind as a std::uint8_t, so the enumerator is cast before the
    // comparison.
    EXPECT_EQ(param.typeRef->kind, static_cast<std::uint8_t>(TraitRefKind::declaration));
    EXPECT_EQ(param.typeRef->declaration, project.registry.traits.at("T"));
}

}  // namespace
}  // namespace halvren::script::runtime

namespace halvren::script::runtime {
namespace {

TEST(CheckExpressions, ClassicAssignmentValuesAreChecked) {
    CheckedProject project({{"a.hvs", kEnums}});
    ASSERT_EQ(project.setupError, "");
    CheckContext context;
    context.registry = &project.registry;
    context.allocator = &project.arena;
    context.hooks = &project.hooks;
    context.diagnostic = &project.diagnostic;
    // The registry holds foundation code as well, so a.hvs is not its first file. The module is
    // where kEnums declares Color.
    context.module = project.registry.files[1].modules[0];
    context.file = "a.hvs";

    ExprNode value;
    value.kind = ExprKind::qualifiedName;
    value.ops.text.name = "Color::pink";
    value.line = 7;
    AssignOps assign{};
    assign.value = &value;
    assign.targetKind = AssignTarget::local;
    ExprNode node;
    node.kind = ExprKind::assign;
    node.ops.assign = &assign;
    ASSERT_FALSE(checkExpression(context, &node));
    EXPECT_EQ(project.diagnostic.line, 7u);
    EXPECT_EQ(project.diagnostic.message, "Color has no value pink");
    // The assignment still points at value, so changing the name in place makes the same tree
    // pass.
    value.ops.text.name = "Color::red";
    EXPECT_TRUE(checkExpression(context, &node));
}

}  // namespace
}  // namespace halvren::script::runtime
