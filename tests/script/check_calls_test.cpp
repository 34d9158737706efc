/*
 * Tests how a script call finds its target and how its arguments are bound, comparing a target
 * kind or a diagnostic text with an expected string. CallRig builds one project, runs the whole
 * check so that component layouts exist, then fills a checker context by hand and passes one call
 * straight to checkCall; expectRows does this for a table of texts. Tests that need more than the
 * string read the rig's target after resolve. Others run the whole file check instead, and the
 * signature tests work on hand-built call nodes and plain signature text, with no project at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/check/check_arguments.h"
#include "script/check/check_calls.h"
#include "script/check/check_components.h"
#include "script/check/check_traits.h"
#include "script/runtime/runtime.h"
#include "support/script_check.h"

namespace halvren::script::runtime {
namespace {

using test::CheckedProject;

// Gives the success half of what resolve returns; the error half is diagnostic text, so a table
// row can hold either in the same column. The "?" after the switch is reached only by a value
// outside the listed enumerators.
const char* kindName(CallTargetKind kind) {
    switch (kind) {
    case CallTargetKind::unlinked: return "unlinked";
    case CallTargetKind::function: return "function";
    case CallTargetKind::native: return "native";
    case CallTargetKind::selfMethod: return "selfMethod";
    case CallTargetKind::componentFunction: return "componentFunction";
    case CallTargetKind::record: return "record";
    case CallTargetKind::enumValue: return "enumValue";
    }
    return "?";
}

// One project "a.hvs" with the engine's natives; resolves the call that is
// the first statement of a function named "f", "<component>.<method>" or
// "<trait>.<member>", with the context the checker gives that body.
struct CallRig {
    // The outcome of check() is not read, because many rows hold a call that is meant to be
    // refused, and resolve repeats the lookup for the one call it is asked about.
    explicit CallRig(const std::string& text) : project({{"a.hvs", text}}) {
        // EXPECT and not ASSERT: the fatal gtest macros return from the enclosing function and
        // cannot be used in a constructor.
        EXPECT_EQ(project.setupError, "");
        project.check();  // stores the component layouts
    }

    // Finds the function that where names and checks the expression of its first statement.
    // Returns "no function" when nothing matches or the body is empty, "no call" when that
    // expression is missing or of another kind, "a.hvs:<line>: <message>" for a LinkError, the
    // bare error name for other errors, and the target kind on success. One rig can be asked
    // several times: target is cleared first, so after a failure it holds the default and not the
    // previous answer.
    std::string resolve(std::string_view where) {
        target = CallTarget{};
        // Starts empty on every call. Component, trait, closure and methods are filled below only
        // when an owner matches, so a plain function is checked as code outside a component or
        // trait.
        CheckContext context;
        context.registry = &project.registry;
        context.allocator = &project.arena;
        context.hooks = &project.hooks;
        context.diagnostic = &project.diagnostic;
        context.file = "a.hvs";
        // The split is at the first dot: "C.n" gives owner "C" and name "n", while "f" has no dot,
        // so owner stays empty and the whole text is the name.
        const std::size_t dot = where.find('.');
        const std::string_view owner = dot == std::string_view::npos ? std::string_view() : where.substr(0, dot);
        const std::string_view name = dot == std::string_view::npos ? where : where.substr(dot + 1);
        const ScriptFunction* function = nullptr;
        for (const ScriptFile& file : project.registry.files) {
            // The registry also holds foundation files. Without this skip, a name such as
            // Placement could be found in their code instead of in the text under test.
            if (file.foundation) continue;
            for (const ScriptModule* module : file.modules) {
                if (owner.empty()) {
                    // The first function of that name over all modules is kept. The comma
                    // expression puts the module assignment under the same condition, so
                    // context.module is the module of the function that was picked.
                    for (const ScriptFunction* f : module->functions)
                        if (f->name == name && function == nullptr) function = f, context.module = module;
                    continue;
                }
                for (const ComponentDecl* component : module->components) {
                    if (component->name != owner) continue;
                    for (const ScriptFunction* f : component->functions)
                        if (f->name == name) function = f;
                    context.module = module;
                    context.component = component;
                    // The layout was stored by project.check() in the constructor. Copying its
                    // closure and methods is what lets the call check see a method that the
                    // component takes from a trait; with no layout both lists stay empty.
                    if (const ComponentLayout* layout = findComponentLayout(project.registry, component)) {
                        context.closure.assign(layout->closure.begin(), layout->closure.end());
                        context.methods.assign(layout->methods.begin(), layout->methods.end());
                    }
                }
                for (const TraitDecl* trait : module->traits) {
                    if (trait->name != owner) continue;
                    // Members declared without a body match here too, and then leave as "no
                    // function" at the body test below.
                    for (const TraitMethodDecl& member : trait->methods)
                        if (member.function->name == name) function = member.function;
                    context.module = module;
                    context.trait = trait;
                    // A trait has no layout to copy from, so its closure is gathered here,
                    // starting from a reference to the trait itself.
                    addTraitClosure(context, context.closure, TraitRef{trait->name, TraitRefKind::declaration, trait});
                }
            }
        }
        // Has to come before body[0] is read, since an empty body has no first statement.
        if (function == nullptr || function->body.count == 0) return "no function";
        const ScriptStatement& first = function->body[0];
        // ops.expr is read without a look at the statement's kind, so the function under test has
        // to begin with a statement that carries its expression there.
        const ExprNode* call = first.ops.expr;
        if (call == nullptr || call->kind != ExprKind::call) return "no call";
        context.function = function;
        auto result = checkCall(context, call->line, *call);
        if (!result)
            return result.error() == Error::LinkError
                       ? "a.hvs:" + std::to_string(project.diagnostic.line) + ": " + project.diagnostic.message
                       : std::string(errorName(result.error()));
        target = *result;
        return kindName(target.kind);
    }

    // Keys are plain names for the file's own functions and qualified ones inside a module, such
    // as "a::g". An unknown key gives null.
    const ScriptFunction* function(const std::string& key) const {
        auto found = project.registry.functions.find(key);
        return found == project.registry.functions.end() ? nullptr : found->second;
    }

    CheckedProject project;
    // Filled by resolve. Its function, record and enum pointers lead into what project holds, so
    // they are read while the rig is alive.
    CallTarget target;
};

// Holds borrowed pointers. Rows that pass c_str() of a temporary string are valid because the
// temporary lives until the end of the full expression, which is the expectRows call. Moving such
// rows into a named array would leave the pointers dangling.
struct Row {
    const char* text;
    const char* where;
    const char* expected;
};

// Each row gets its own rig, so declarations, layouts and diagnostics of one text cannot reach the
// next. The text is added to the failure message because a row has no name of its own.
void expectRows(std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
        CallRig rig(row.text);
        EXPECT_EQ(rig.resolve(row.where), row.expected) << row.text;
    }
}

// The blocks fix the lookup order of a plain name: the component's own method, then the module's
// function, then the used namespaces, where two different hits are a conflict.
TEST(CheckCalls, PlainNamesInTheirOrder) {
    const std::string modules = "use a;\nuse b;\nmodule a { fn g() { } }\nmodule b { fn g() { } }\n";
    {
        CallRig rig(modules + "fn f() {\n g(); }");
        EXPECT_EQ(rig.resolve("f"), "a.hvs:6: g is in more than one used namespace");
    }
    {
        CallRig rig(modules + "fn g() { }\nfn f() {\n g(); }");
        EXPECT_EQ(rig.resolve("f"), "function");
        // The key "g" is the file's own function. Had the call gone to a used namespace, the
        // target would equal "a::g" or "b::g" instead.
        EXPECT_EQ(rig.target.function, rig.function("g"));
    }
    {
        // Only one used namespace has it: no conflict.
        CallRig rig("use a;\nuse b;\nmodule a { fn g() { } }\nmodule b { fn h() { } }\nfn f() { g(); }");
        EXPECT_EQ(rig.resolve("f"), "function");
        EXPECT_EQ(rig.target.function, rig.function("a::g"));
    }
    {
        // The same function reached again through another use is no conflict.
        CallRig rig("use a;\nuse a;\nmodule a { fn g() { } }\nfn f() { g(); }");
        EXPECT_EQ(rig.resolve("f"), "function");
        EXPECT_EQ(rig.target.function, rig.function("a::g"));
    }
    {
        // A native and a function through two used namespaces conflict.
        CallRig rig("use object;\nuse a;\nmodule a { fn Enable(x) { } }\nfn f() {\n Enable(1); }");
        EXPECT_EQ(rig.resolve("f"), "a.hvs:5: Enable is in more than one used namespace");
    }
    {
        // A component's own method comes before the module's function.
        CallRig rig("fn m() { }\ncomponent C {\n fn n() { m(); }\n fn m() { } }");
        EXPECT_EQ(rig.resolve("C.n"), "function");
        ASSERT_NE(rig.target.function, nullptr);
        // Both functions are called m, so comparing names proves nothing: the target must differ
        // from the registry's "m" and have C as its owner. A null owner is turned into an empty
        // string, which fails the test without a crash.
        EXPECT_NE(rig.target.function, rig.function("m"));
        EXPECT_EQ(rig.target.function->owner != nullptr ? rig.target.function->owner->name : "", "C");
    }
    // Letter case counts, both for a plain name (go beside Go) and for a qualified one (m::G
    // beside m::g). Fighter does exist, but in the foundation, so its message adds the two ways to
    // reach it.
    expectRows({
        {"fn Go() { }\nfn f() {\n go(); }", "f", "a.hvs:3: unknown function go"},
        {"fn f() {\n Nowhere(); }", "f", "a.hvs:2: unknown function Nowhere"},
        {"fn f() {\n Fighter(); }", "f",
         "a.hvs:2: unknown function Fighter (Fighter is foundation's: write foundation::Fighter, or use foundation;)"},
        {"module m { fn g() { } }\nfn f() {\n m::g(); }", "f", "function"},
        {"module m { fn g() { } }\nfn f() {\n m::G(); }", "f", "a.hvs:3: unknown function m::G"},
    });
}

// A native is called by its script name in exact case. EnableObject is the name lookupSymbol
// takes, not one a script can call, so the message offers object::Enable; object::enable and Print
// get no such hint.
TEST(CheckCalls, NativesOnlyByTheirScriptNames) {
    expectRows({
        {"fn f() {\n s_stricmp(\"a\", \"b\"); }", "f", "a.hvs:2: unknown function s_stricmp"},
        {"fn f() {\n EnableObject(1); }", "f", "a.hvs:2: unknown function EnableObject (did you mean object::Enable)"},
        {"fn f() {\n object::enable(1); }", "f", "a.hvs:2: unknown function object::enable"},
        {"fn f() {\n Print(1); }", "f", "a.hvs:2: unknown function Print"},
    });
    for (const char* text : {"fn f() {\n object::Enable(1); }", "use object;\nfn f() {\n Enable(1); }"}) {
        CallRig rig(text);
        EXPECT_EQ(rig.resolve("f"), "native") << text;
        // Both spellings, object::Enable and Enable after "use object;", have to lead to the same
        // symbol entry.
        EXPECT_EQ(rig.target.native, *lookupSymbol("EnableObject")) << text;
        // The map describes named arguments only, so Enable(1) leaves it empty.
        EXPECT_TRUE(rig.target.namedArgumentMap.empty());
    }
    {
        // A module function shadows a native through the used namespace order.
        CallRig rig("use object;\nfn Enable(x) { }\nfn f() { Enable(1); }");
        EXPECT_EQ(rig.resolve("f"), "function");
    }
}

TEST(CheckCalls, RecordsEnumsAndTraitCode) {
    const std::string types = "enum Color { red, green }\nstruct Loot { int gold = 3; }\n";
    // One rig answers for both functions. Called like a function, a struct's name gives a record
    // target, while from on an enum's name gives an enumValue target that carries the enum's
    // declaration.
    CallRig rig(types + "fn Thing() { }\nfn f() {\n Color::from(\"red\"); }\nfn g() {\n Loot(gold: 2); }");
    EXPECT_EQ(rig.resolve("f"), "enumValue");
    EXPECT_NE(rig.target.enumDecl, nullptr);
    EXPECT_EQ(rig.resolve("g"), "record");
    ASSERT_NE(rig.target.record, nullptr);
    {
        // A struct's name is a record before a function of that name.
        CallRig named(types + "fn Loot(gold) { }\nfn f() {\n Loot(gold: 2); }");
        EXPECT_EQ(named.resolve("f"), "record");
    }
    // Color::from wants exactly one positional argument, so none, two and a named one give the
    // same message. In a trait, a plain call may name a member that has no body, its own or one
    // from a trait it extends, and gives selfMethod. The argument count is still checked: a has
    // the one parameter x, so a(1, 2) is refused.
    expectRows({
        {(types + "fn f() {\n Color::from(); }").c_str(), "f", "a.hvs:4: Color::from takes one argument (the value's name)"},
        {(types + "fn f() {\n Color::from(\"a\", \"b\"); }").c_str(), "f",
         "a.hvs:4: Color::from takes one argument (the value's name)"},
        {(types + "fn f() {\n Color::from(v: \"a\"); }").c_str(), "f",
         "a.hvs:4: Color::from takes one argument (the value's name)"},
        // No enum: an ordinary qualified call.
        {(types + "fn f() {\n Loot::from(1); }").c_str(), "f", "a.hvs:4: unknown function Loot::from"},
        {"trait T {\n fn a(x);\n fn b() {\n a(1); } }", "T.b", "selfMethod"},
        {"trait T {\n fn a(x);\n fn b() {\n a(1, 2); } }", "T.b", "a.hvs:4: a takes 1 arguments"},
        {"trait S { fn a(); }\ntrait T : S {\n fn b() {\n a(); } }", "T.b", "selfMethod"},
    });
}

// super.m is accepted inside a method m that overrides a trait's m, and its target is the
// overridden default body. The rows at the end cover the refusals: a method of another name,
// nothing to override, too many arguments, two traits that both supply a default, and a trait
// member with no body.
TEST(CheckCalls, SuperCalls) {
    {
        CallRig rig("trait T { fn m(x) { return 1; } }\ncomponent C : T {\n fn m(x) {\n super.m(x); } }");
        EXPECT_EQ(rig.resolve("C.m"), "componentFunction");
        const TraitDecl* t = rig.project.registry.traits.at("T");
        EXPECT_EQ(rig.target.function, t->methods[0].function);
        // The object is not among the written arguments of super.m(x), so objectFirst is 0. In
        // T::m(o) the object is written first and the value is 1.
        EXPECT_EQ(rig.target.objectFirst, 0);
    }
    {
        // Inside a trait the trait's own body is not a candidate.
        CallRig rig("trait A { fn m() { return 1; } }\ntrait B : A {\n fn m() {\n super.m(); } }");
        EXPECT_EQ(rig.resolve("B.m"), "componentFunction");
        // A and B both declare m, so the body pointer decides. If B's own body were picked, the
        // call would lead back to itself.
        EXPECT_EQ(rig.target.function, rig.project.registry.traits.at("A")->methods[0].function);
    }
    {
        // The foundation file's body, and none for a body written { }.
        CallRig rig("component C for level {\n fn Placement() {\n super.Placement(); }\n fn OnCamera() {\n super.OnCamera(); } }");
        EXPECT_EQ(rig.resolve("C.Placement"), "componentFunction");
        ASSERT_NE(rig.target.function, nullptr);
        EXPECT_EQ(rig.target.function->name, "Placement");
        EXPECT_GT(rig.target.function->body.count, 0u);
        EXPECT_EQ(rig.target.function, foundationDefaultBody(rig.project.registry, "Level", "Placement"));
        // Accepted with a null function: a foundation body written { } leaves nothing to run. A
        // project trait's member without a body is an error instead, so code that reads a
        // componentFunction target must allow for null here.
        EXPECT_EQ(rig.resolve("C.OnCamera"), "componentFunction");
        EXPECT_EQ(rig.target.function, nullptr);
    }
    expectRows({
        {"trait T { fn m() { } }\ncomponent C : T {\n fn m() { }\n fn n() {\n super.m(); } }", "C.n",
         "a.hvs:5: super.m outside a method that overrides m"},
        {"fn m() {\n super.m(); }", "m", "a.hvs:2: super.m outside a method that overrides m"},
        {"component C {\n fn m() {\n super.m(); } }", "C.m", "a.hvs:3: super.m outside a method that overrides m"},
        {"trait T { fn m() { } }\ncomponent C : T {\n fn m() {\n super.m(1); } }", "C.m", "a.hvs:4: super.m takes 0 arguments"},
        {"trait A { fn m() { } }\ntrait B { fn m() { } }\ncomponent C : A, B {\n fn m() {\n super.m(); } }", "C.m",
         "a.hvs:5: super.m: defaults in A and B: write A::m(self, \u2026)"},
        {"trait T { fn m(); }\ncomponent C : T {\n fn m() {\n super.m(); } }", "C.m", "a.hvs:4: super.m: no default body"},
    });
}

// T::m(o) names a trait's default body directly and passes the object as the first argument. The
// target also keeps a reference to the trait: kind declaration with a pointer for a project trait,
// kind named for a foundation one.
TEST(CheckCalls, TraitCalls) {
    {
        CallRig rig("trait T { fn m() { return 1; } }\nfn f(o) {\n T::m(o); }");
        EXPECT_EQ(rig.resolve("f"), "componentFunction");
        const TraitDecl* t = rig.project.registry.traits.at("T");
        EXPECT_EQ(rig.target.function, t->methods[0].function);
        EXPECT_EQ(rig.target.objectFirst, 1);
        EXPECT_EQ(rig.target.trait.kind, TraitRefKind::declaration);
        EXPECT_EQ(rig.target.trait.declaration, t);
    }
    {
        // A foundation trait's method: its body in the foundation file.
        CallRig rig("fn f(o) {\n foundation::Level::Placement(o); }");
        EXPECT_EQ(rig.resolve("f"), "componentFunction");
        EXPECT_EQ(rig.target.function, foundationDefaultBody(rig.project.registry, "Level", "Placement"));
        EXPECT_EQ(rig.target.trait.kind, TraitRefKind::named);
        EXPECT_EQ(rig.target.objectFirst, 1);
    }
    // The limit in the message counts what follows the object. For m(x) it is one, so T::m(o, 1)
    // passes and T::m(o, 1, 2) is refused; T::m() is refused because the object itself is not
    // there. A trait that inherits two defaults for m is ambiguous, as it is with super.
    expectRows({
        {"trait T { fn m() { } }\nfn f() {\n T::m(); }", "f", "a.hvs:3: T::m: write T::m(self, \u2026) with up to 0 more"},
        {"trait T { fn m(x) { } }\nfn f(o) {\n T::m(o, 1, 2); }", "f",
         "a.hvs:3: T::m: write T::m(self, \u2026) with up to 1 more"},
        {"trait T { fn m(x) { } }\nfn f(o) {\n T::m(o, 1); }", "f", "componentFunction"},
        {"trait T { fn m() { } }\nfn f(o) {\n T::nope(o); }", "f", "a.hvs:3: T has no method nope"},
        {"trait T { fn m(); }\nfn f(o) {\n T::m(o); }", "f", "a.hvs:3: T::m: no default body"},
        {"trait A { fn m() { } }\ntrait B { fn m() { } }\ntrait T : A, B { }\nfn f(o) {\n T::m(o); }", "f",
         "a.hvs:5: T::m: defaults in A and B: write A::m(self, \u2026)"},
        // An engine namespace is never a trait call.
        {"fn f(o) {\n sound::Nope(o); }", "f", "a.hvs:2: unknown function sound::Nope"},
    });
}

TEST(CheckCalls, ThroughTheFileCheck) {
    const std::string modules = "use a;\nuse b;\nmodule a { fn g() { } }\nmodule b { fn g() { } }\n";
    // text owns its string, unlike Row's pointer. This array outlives the expressions that build
    // it, so a c_str() of a temporary would dangle by the time the loop runs.
    const struct {
        std::string text;
        const char* expected;
    } rows[] = {
        {modules + "fn f() {\n g(); }", "a.hvs:6: g is in more than one used namespace"},
        {modules + "fn g() { }\nfn f() {\n g(); }", "ok"},
        {"fn f() {\n s_stricmp(\"a\", \"b\"); }", "a.hvs:2: unknown function s_stricmp"},
        {"fn g(a, b = 1, c) { }\nfn f() {\n g(1); }", "a.hvs:3: g: no value for c"},
        {"fn f() {\n print(a: 1); }", "a.hvs:2: builtin print has no parameter a"},
        {"fn f() {\n EqualsIgnoreCase(\"x\", b: \"y\"); }", "ok"},
        {"component C {\n fn m() {\n events::Subscribe(\"e\", \"Nope\"); } }", "a.hvs:3: events::Subscribe: C has no method Nope"},
        {"fn f() {\n print(\"x\", f2()); }\nfn f2() {\n return super.f2(); }", "a.hvs:4: super.f2 outside a method that overrides f2"},
    };
    for (const auto& row : rows) EXPECT_EQ(test::checkOutcome(row.text), row.expected) << row.text;
}

// A check that passes leaves the resolved target on the call node itself, where it can be read
// from the function's body without looking the name up again. The pointer comparisons show that it
// is the very registry or symbol entry.
TEST(CheckCalls, TheFileCheckStoresTheTarget) {
    CheckedProject project({{"a.hvs", "fn g(a) { }\nfn f() {\n g(1);\n EqualsIgnoreCase(\"x\", b: \"y\"); }"}});
    ASSERT_EQ(project.check(), "ok");
    const ScriptFunction* f = project.registry.functions.at("f");
    ASSERT_EQ(f->body.count, 2u);
    const CallTarget* first = f->body[0].ops.expr->ops.call->target;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind, CallTargetKind::function);
    EXPECT_EQ(first->function, project.registry.functions.at("g"));
    const CallTarget* second = f->body[1].ops.expr->ops.call->target;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->kind, CallTargetKind::native);
    EXPECT_EQ(second->native, *lookupSymbol("EqualsIgnoreCase"));
    // One entry for one named argument: b is the second parameter, hence position 1. The
    // positional "x" has no entry.
    ASSERT_EQ(second->namedArgumentMap.count, 1u);
    EXPECT_EQ(second->namedArgumentMap[0], 1);
}

TEST(CheckCalls, ClosureFacts) {
    CallRig rig("use foundation;\ntrait T : Hero { fn Mine(a, b); }");
    CheckContext context;
    context.registry = &rig.project.registry;
    std::vector<TraitRef> closure;
    const TraitDecl* t = rig.project.registry.traits.at("T");
    // The closure takes in T and the traits above it, which is why both Mine, declared in T, and
    // OnCreate, which the foundation's Object declares, are found below.
    addTraitClosure(context, closure, TraitRef{t->name, TraitRefKind::declaration, t});
    EXPECT_EQ(closureMethodArity(closure, "Mine"), 2u);
    EXPECT_EQ(closureMethodArity(closure, "OnHit"), 3u);  // "attacker, weapon, amount"
    // No parameters and no such method are different answers: OnCreate gives 0, while onhit gives
    // nullopt because names are matched in exact case.
    EXPECT_EQ(closureMethodArity(closure, "OnCreate"), 0u);
    EXPECT_EQ(closureMethodArity(closure, "onhit"), std::nullopt);
    EXPECT_EQ(foundationTraitOfMethod(closure, "OnCreate"), "Object");
    EXPECT_EQ(foundationTraitOfMethod(closure, "Mine"), std::nullopt);
    // A project file that happens to be called engine.hvs is no foundation.
    PackageRegistry bare;
    EXPECT_EQ(foundationDefaultBody(bare, "Level", "Placement"), nullptr);
    EXPECT_EQ(foundationDefaultBody(rig.project.registry, "Level", "Nope"), nullptr);
}

TEST(CheckArguments, ScriptFunctions) {
    const std::string f = "fn g(a, b = 1, c) { }\nfn h() { }\n";
    expectRows({
        {(f + "fn f() {\n g(1, c: 2); }").c_str(), "f", "function"},
        {(f + "fn f() {\n g(1, 2, 3); }").c_str(), "f", "function"},
        {(f + "fn f() {\n g(c = 2, a = 1); }").c_str(), "f", "function"},
        {(f + "fn f() {\n g(1); }").c_str(), "f", "a.hvs:4: g: no value for c"},
        {(f + "fn f() {\n g(1, b: 2); }").c_str(), "f", "a.hvs:4: g: no value for c"},
        {(f + "fn f() {\n g(1, a: 2, c: 3); }").c_str(), "f", "a.hvs:4: g: a given twice"},
        {(f + "fn f() {\n g(1, c: 2, c: 3); }").c_str(), "f", "a.hvs:4: g: c given twice"},
        {(f + "fn f() {\n g(1, x: 2); }").c_str(), "f", "a.hvs:4: g has no parameter x"},
        {(f + "fn f() {\n g(1, 2, 3, 4); }").c_str(), "f", "a.hvs:4: g takes 3 arguments"},
        {(f + "fn f() {\n h(a: 1); }").c_str(), "f", "a.hvs:4: h has no parameter a"},
        {(f + "fn f() {\n h(1); }").c_str(), "f", "a.hvs:4: h takes 0 arguments"},
    });
}

TEST(CheckArguments, NativeNamedArguments) {
    {
        CallRig rig("fn f() {\n EqualsIgnoreCase(\"x\", b: \"y\"); }");
        EXPECT_EQ(rig.resolve("f"), "native");
        ASSERT_EQ(rig.target.namedArgumentMap.count, 1u);
        EXPECT_EQ(rig.target.namedArgumentMap[0], 1);
        EXPECT_EQ(rig.target.native, *lookupSymbol("EqualsIgnoreCase"));
    }
    {
        CallRig rig("fn f() {\n EqualsIgnoreCase(b: \"y\", a: \"x\"); }");
        EXPECT_EQ(rig.resolve("f"), "native");
        // Entries follow the written order and hold parameter positions: b first gives 1, then a
        // gives 0.
        ASSERT_EQ(rig.target.namedArgumentMap.count, 2u);
        EXPECT_EQ(rig.target.namedArgumentMap[0], 1);
        EXPECT_EQ(rig.target.namedArgumentMap[1], 0);
    }
    // Named arguments may not leave a gap: b alone skips a, so the call is refused. Naming a after
    // the positional "x" fills position 0 twice, and B is not b.
    expectRows({
        {"fn f() {\n EqualsIgnoreCase(b: \"y\"); }", "f",
         "a.hvs:2: EqualsIgnoreCase: the arguments before a named one are needed"},
        {"fn f() {\n EqualsIgnoreCase(\"x\", a: \"y\"); }", "f", "a.hvs:2: EqualsIgnoreCase: a given twice"},
        {"fn f() {\n EqualsIgnoreCase(\"x\", B: \"y\"); }", "f", "a.hvs:2: builtin EqualsIgnoreCase has no parameter B"},
        {"fn f() {\n print(a: 1); }", "f", "a.hvs:2: builtin print has no parameter a"},
        // Native arguments are not counted here.
        {"fn f() {\n EqualsIgnoreCase(); }", "f", "native"},
        {"fn f() {\n EqualsIgnoreCase(1, 2, 3, 4); }", "f", "native"},
    });
}

TEST(CheckArguments, NativeArgumentKinds) {
    const std::string c = "component C {\n fn m() { }\n fn n(v) {\n";
    // The handler name is checked when it is a string literal; the variable v passes because the
    // check cannot know its value. The call also needs a component or trait around it, whose
    // methods are searched. For sound::Play, a literal marked as a level is refused, while a plain
    // string carries no kind and passes.
    expectRows({
        {(c + " events::Subscribe(\"e\", \"Nope\"); } }").c_str(), "C.n", "a.hvs:4: events::Subscribe: C has no method Nope"},
        {(c + " events::Subscribe(\"e\", \"m\"); } }").c_str(), "C.n", "native"},
        {(c + " events::Subscribe(\"e\", v); } }").c_str(), "C.n", "native"},
        {(c + " events::Subscribe(\"e\", handler: \"Nope\"); } }").c_str(), "C.n",
         "a.hvs:4: events::Subscribe: C has no method Nope"},
        // A method the component takes from its trait counts as its own.
        {"trait T { fn t() { } }\ncomponent C : T {\n fn n() {\n events::Subscribe(\"e\", \"t\"); } }", "C.n", "native"},
        {"trait T {\n fn a();\n fn b() {\n events::Subscribe(\"e\", \"a\"); } }", "T.b", "native"},
        {"trait T {\n fn a();\n fn b() {\n events::Subscribe(\"e\", \"z\"); } }", "T.b",
         "a.hvs:4: events::Subscribe: T has no method z"},
        {"fn f() {\n events::Subscribe(\"e\", \"m\"); }", "f", "a.hvs:2: events::Subscribe: call it in a component's method"},
        {"fn f() {\n sound::Play(~l\"x\"); }", "f", "a.hvs:2: sound::Play: argument 1 is a sound, not a level"},
        {"fn f() {\n sound::Play(~s\"x\"); }", "f", "native"},
        {"fn f() {\n sound::Play(\"x\"); }", "f", "native"},
    });
}

// A call node "N(<positional>, <named>: …)" with string literal values.
struct CallNode {
    CallNode(std::uint32_t positional, std::vector<std::string_view> names) : names(std::move(names)) {
        // Every argument is the same node, value. Only its address is stored, so its content can
        // be set after the loops.
        for (std::uint32_t i = 0; i < positional; ++i) args.push_back(&value);
        // this-> is needed because the parameter of the same name hides the member and has already
        // been moved from.
        for (std::string_view name : this->names) named.push_back(NamedArg{name, &value, 0});
        value.ops.literal = ScriptValue::ofString("v");
        node.kind = ExprKind::call;
        node.ops.call = &call;
        node.ops.call->name = "N";
        // The spans are taken after the last push_back, since a growing vector may move its
        // storage and leave an earlier span pointing at freed memory.
        node.ops.call->args = Span<ExprNode*>{args.data(), static_cast<std::uint32_t>(args.size())};
        node.ops.call->named = Span<NamedArg>{named.data(), static_cast<std::uint32_t>(named.size())};
    }
    std::vector<std::string_view> names;
    ExprNode value;
    std::vector<ExprNode*> args;
    std::vector<NamedArg> named;
    CallOps call{};
    ExprNode node;
};

TEST(CheckArguments, NativeSignatures) {
    std::string wide = "void(";
    // Builds "void(int p0, int p1, …, int p32)". The loop includes 32, so there are 33 parameters,
    // and the first gets no comma.
    for (int i = 0; i <= 32; ++i) wide += (i == 0 ? "" : ", ") + std::string("int p") + std::to_string(i);
    wide += ")";
    struct SignatureRow {
        std::string signature;
        std::uint32_t positional;
        std::vector<std::string_view> names;
        const char* expected;
    };
    // expected is either the message, without file and line, or the bound positions joined by
    // spaces. One positional value followed by c and b gives "2 1"; c alone leaves b open and is
    // refused. A signature without parameter names, or with missing or reversed parentheses,
    // simply has no parameter of the given name.
    const SignatureRow rows[] = {
        {"int(string, string)", 1, {"b"}, "builtin N has no parameter b"},
        {"", 0, {"a"}, "builtin N has no parameter a"},
        {"int string a", 0, {"a"}, "builtin N has no parameter a"},
        {"int)string a(", 0, {"a"}, "builtin N has no parameter a"},
        {"int(string a, string b)", 0, {"a", "b"}, "0 1"},
        {"int(string a, string b, int c)", 1, {"c", "b"}, "2 1"},
        {"int(string a, string b, int c)", 1, {"c"}, "N: the arguments before a named one are needed"},
        {wide, 31, {"p31"}, "31"},
        {wide, 32, {"p32"}, "N: p32 given twice"},
    };
    for (const SignatureRow& row : rows) {
        Arena arena;
        ScriptDiagnostic diagnostic;
        CheckContext context;
        context.allocator = &arena;
        context.diagnostic = &diagnostic;
        CallNode call(row.positional, row.names);
        auto map = bindNativeArguments(context, 1, call.node, row.signature);
        std::string outcome;
        if (!map) {
            outcome = diagnostic.message;
        } else {
            // to_string is needed: a std::uint8_t added directly to a std::string would be
            // appended as a character and not as a number.
            for (std::uint8_t position : *map) outcome += (outcome.empty() ? "" : " ") + std::to_string(position);
        }
        EXPECT_EQ(outcome, row.expected) << row.signature;
    }
}

TEST(CheckArguments, SignatureReading) {
    struct Name {
        const char* signature;
        std::uint32_t position;
        std::optional<std::string_view> name;
    };
    // A name is the word after the type, so "string", "?int" and "any..." have none, and spaces
    // around count are dropped. A position past the end, an unclosed list and an empty signature
    // also give nullopt and not an error.
    const Name rows[] = {
        {"bool(string a, string b)", 0, "a"},
        {"bool(string a, string b)", 1, "b"},
        {"bool(string a, string b)", 2, std::nullopt},
        {"int(string, ?int)", 1, std::nullopt},
        {"int( ?int  count  )", 0, "count"},
        {"void(string what, any...)", 1, std::nullopt},
        {"int(string a", 0, std::nullopt},
        {"", 0, std::nullopt},
    };
    for (const Name& row : rows)
        EXPECT_EQ(nativeParameterName(row.signature, row.position), row.name) << row.signature << " " << row.position;
    // The index is the numeric value of SigilKind, so these words have to stay in the enum's
    // order, and the loop bound has to grow with them. Both directions are tested for each value.
    const char* printed[] = {"none", "level", "scene", "dialog", "sound", "asset", "text", "character", "item", "weapon", "look"};
    for (int kind = 0; kind <= 10; ++kind) {
        EXPECT_EQ(sigilKindName(static_cast<SigilKind>(kind)), printed[kind]);
        EXPECT_EQ(static_cast<int>(sigilKindOfWord(printed[kind])), kind);
    }
    // string is no sigil kind, so the result is none, the same value the word "none" gives.
    EXPECT_EQ(sigilKindOfWord("string"), SigilKind::none);
}

}  // namespace
}  // namespace halvren::script::runtime
