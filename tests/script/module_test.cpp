/*
 * Parses short script texts and checks either the tree they produce or their outcome, a string
 * that is "ok" or "error", the line and the message. Tree tests hold the parsed script in a local,
 * because it carries the arena, the file and the diagnostic together, and they assert that the
 * file exists before reading its modules. Outcome tests run tables of texts through the same
 * parser. A foundation flag switches on the engine's own trait syntax. The last tests bound the
 * parser's memory and nesting depth.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/script_file.h"
#include "support/script_project.h"
#include "support/script_tree.h"

namespace halvren::script {
namespace {

// The flag comes before the name here, while test::parseScript takes the name first. A call that
// sets the name must therefore pass the flag too, and swapping the order in one helper alone would
// mix up the two.
std::unique_ptr<test::ParsedScript> parse(std::string_view text, bool foundation = false, std::string_view name = "test.hvs") {
    return test::parseScript(text, name, foundation);
}
std::string outcome(std::string_view text, bool foundation = false, std::string_view name = "test.hvs") {
    return test::parseOutcome(text, name, foundation);
}

// The expected string is compared whole, so a case pins the line number and the exact wording of
// the message, not just the failure.
struct ModuleCase {
    const char* text;
    const char* expected;
};

TEST(Modules, Structure) {
    auto empty = parse("");
    ASSERT_TRUE(empty->file);
    // Even an empty text has one module, the top level with an empty name. Declared modules
    // therefore start at index 1.
    ASSERT_EQ(empty->file->modules.count, 1u);
    EXPECT_TRUE(empty->file->modules[0]->name.empty());

    // Modules land in one flat list in the order they open, with the enclosing name put in front:
    // top level, a, a::b, c. The use follows two closed modules and so belongs to the top level,
    // modules[0]. The lone semicolon at the end is accepted and adds nothing.
    auto nested = parse("module a { module b { } } module c { } use x::y; ;");
    ASSERT_TRUE(nested->file);
    const auto& modules = nested->file->modules;
    ASSERT_EQ(modules.count, 4u);
    EXPECT_EQ(modules[0]->name, "");
    EXPECT_EQ(modules[1]->name, "a");
    EXPECT_EQ(modules[2]->name, "a::b");
    EXPECT_EQ(modules[3]->name, "c");
    ASSERT_EQ(modules[0]->uses.count, 1u);
    EXPECT_EQ(modules[0]->uses[0], "x::y");

    // A qualified header opens a single module, not one for each segment. a::b is at index 1 with
    // no separate entry for a, and the nested c becomes a::b::c at index 2.
    auto qualified = parse("module a::b { module c { fn f() { } } }");
    ASSERT_TRUE(qualified->file);
    EXPECT_EQ(qualified->file->modules[1]->name, "a::b");
    EXPECT_EQ(qualified->file->modules[2]->name, "a::b::c");
    EXPECT_EQ(qualified->file->modules[2]->functions[0]->name, "f");
    EXPECT_EQ(qualified->file->modules[2]->functions[0]->sourceFile, "test.hvs");
}

TEST(Modules, Declarations) {
    auto p = parse(
        "struct S { int x = 1 \"X\"; list<int> xs; }\n"
        "host H : fighter { int hp; }\n"
        "enum E { x, y = -3 \"why\", z = 2147483647, }\n"
        "component C for fighter, hero : T, a::U {\n"
        "  param hp = 3; var int count; fn OnHit(a) { return hp + a; }\n"
        "}\n"
        "print(1, x = hp);\n");
    ASSERT_TRUE(p->file) << p->diagnostic.message;
    const ScriptModule& m = *p->file->modules[0];
    // Structs and hosts share one list in source order, and isHost tells them apart.
    ASSERT_EQ(m.types.count, 2u);
    EXPECT_EQ(m.types[0]->name, "S");
    EXPECT_EQ(m.types[0]->isHost, 0);
    EXPECT_EQ(m.types[0]->fields[0].label, "X");
    EXPECT_EQ(m.types[1]->isHost, 1);
    EXPECT_EQ(m.types[1]->parent, "fighter");
    EXPECT_EQ(m.types[1]->line, 2u);
    ASSERT_EQ(m.enums.count, 1u);
    const EnumDecl& e = *m.enums[0];
    ASSERT_EQ(e.values.count, 3u);
    // An enum value without a number is marked by hasValue being 0, so its value field must not be
    // read as a written number. The comma after the last value is allowed.
    EXPECT_EQ(e.values[0].hasValue, 0);
    EXPECT_EQ(e.values[1].value, -3);
    EXPECT_EQ(e.values[1].label, "why");
    // The largest 32-bit signed number still passes; one more is "integer too large" in the error
    // table.
    EXPECT_EQ(e.values[2].value, 2147483647);
    ASSERT_EQ(m.components.count, 1u);
    const ComponentDecl& c = *m.components[0];
    EXPECT_EQ(c.name, "C");
    ASSERT_EQ(c.hostKinds.count, 2u);
    EXPECT_EQ(c.hostKinds[1], "hero");
    ASSERT_EQ(c.traits.count, 2u);
    EXPECT_EQ(c.traits[1], "a::U");
    ASSERT_EQ(c.fields.count, 2u);
    EXPECT_EQ(c.fields[0].isVar, 0);
    EXPECT_EQ(c.fields[1].isVar, 1);
    ASSERT_EQ(c.functions.count, 1u);
    // The owner is compared by address: a method points back to the very declaration that holds
    // it.
    EXPECT_EQ(c.functions[0]->owner, &c);
    // The parameter a has become slot $0, while the component's hp is still a name in the tree.
    EXPECT_EQ(test::statementsTree(c.functions[0]->body), "(return (+ hp $0))");
    EXPECT_EQ(c.isInline, 0);
    EXPECT_EQ(c.line, 4u);
    ASSERT_EQ(m.calls.count, 1u);
    // Inside an argument list x = hp is a named argument, printed as a pair within the call, not
    // an assignment.
    EXPECT_EQ(test::exprTree(m.calls[0]), "(call print 1 (: x 'hp))");
}

// Whether names that differ only by case clash depends on the declaration. Struct fields hp and HP
// may stand together, and so may methods f and F, but a component's param hp and var HP may not. A
// change to one duplicate check should leave the others alone.
TEST(Modules, Errors) {
    const ModuleCase cases[] = {
        {"module a {", "error 1: expected }"},
        {"module a { fn f() { } \n", "error 2: expected }"},
        {"module { }", "error 1: expected module name"},
        {"module a b", "error 1: expected { after the module name"},
        {"use a", "error 1: expected ; after use"},
        {"use ;", "error 1: expected namespace"},
        {"enum E { x = y }", "error 1: expected a number"},
        {"enum E { x = 1 y = 2 }", "error 1: expected , or } in the enum"},
        {"enum E { x, x }", "error 1: value x declared twice"},
        {"enum E { x = 2147483648 }", "error 1: integer too large"},
        {"enum E x", "error 1: expected { after the enum's name"},
        {"struct S { fn f() { } }", "error 1: a struct is data: no fn"},
        {"struct S { x; }", "error 1: expected the field's type and name"},
        {"struct S { int hp; int hp; }", "error 1: field hp declared twice"},
        {"struct S { int hp; int HP; }", "ok"},
        {"struct S x", "error 1: expected { after the struct's name"},
        {"host H : { }", "error 1: expected parent host"},
        {"host H x", "error 1: expected { after the host's name"},
        {"component C { param hp; var HP; }", "error 1: field HP declared twice (names apart only by case clash)"},
        {"component C { fn f() { } fn f() { } }", "error 1: method f defined twice"},
        {"component C { fn f() { } fn F() { } }", "ok"},
        {"component C { native fn f(); }", "error 1: native is the engine's (engine.hvs)"},
        {"component C { x; }", "error 1: expected param, var, fn or }"},
        {"component C for { }", "error 1: expected host kind"},
        {"component C x", "error 1: expected { after the component's name"},
        {"component C : { }", "error 1: expected trait"},
        {"component { }", "error 1: expected component name"},
        {"component C { fn f() { return self; } }", "ok"},
        {"fn f() { return self; }", "error 1: self outside a component"},
        {"role trait R { }", "error 1: expected name"},
        {"mark trait R { }", "error 1: expected name"},
        {"print(1);", "ok"},
        {"1 + 2;", "error 1: expected a declaration or a call"},
        {"print(1)", "error 1: expected ;"},
        {"native fn f();", "error 1: native is the engine's (engine.hvs)"},
        {"\n}", "error 2: expected a value"},
        {"fn f();", "error 1: expected {"},
        {"fn f() { }\nfn g( { }", "error 2: expected parameter name"},
        {"a::b(x);", "ok"},
    };
    for (const ModuleCase& c : cases) EXPECT_EQ(outcome(c.text), c.expected) << c.text;
    // native stays the engine's at top level even in the foundation.
    EXPECT_EQ(outcome("native fn f();", true, "engine.hvs"), "error 1: native is the engine's (engine.hvs)");
}

// The engine's syntax goes with the built-in file's flag, not with its name.
TEST(Modules, EngineSyntaxNeedsTheFoundationFlag) {
    // One text uses the role word, a described trait, native, live, a combine word, a parameter
    // meaning, a method text and a default, so "ok" needs the flag to admit all of them.
    const char* text = "role trait R : Fighter \"r\" { native fn n(); live veto fn A(x \"m\") \"w\" default \"d\" { } }";
    EXPECT_EQ(outcome(text, true, "engine.hvs"), "ok");
    EXPECT_EQ(outcome(text, false, "engine.hvs"), "error 1: expected name");
    // The text above already opens with role, so a plain trait is needed to show that the for
    // clause is refused without the flag as well.
    EXPECT_EQ(outcome("trait T for fighter { }", false, "engine.hvs"), "error 1: expected { after the trait's name");
}

TEST(Traits, ProjectTraits) {
    auto p = parse("trait T : A, b::C { param p; fn F() { } fn G(); }");
    ASSERT_TRUE(p->file) << p->diagnostic.message;
    const TraitDecl& t = *p->file->modules[0]->traits[0];
    EXPECT_EQ(t.name, "T");
    ASSERT_EQ(t.supertraits.count, 2u);
    EXPECT_EQ(t.supertraits[1], "b::C");
    // A trait parsed without the flag has a null engine, and its methods have null texts. Code
    // that reads either must test the pointer first, as only foundation traits are shown to fill
    // them.
    EXPECT_EQ(t.engine, nullptr);
    ASSERT_EQ(t.methods.count, 2u);
    // Empty braces count as a body. Only the form ending in a semicolon, like G, leaves hasBody at
    // 0.
    EXPECT_EQ(t.methods[0].hasBody, 1);
    EXPECT_EQ(t.methods[0].texts, nullptr);
    EXPECT_EQ(t.methods[1].hasBody, 0);
    ASSERT_EQ(t.params.count, 1u);

    // Params p and P clash here although methods f and F do not. The message about state also
    // answers live and chain, not only var, because anything other than param or fn is refused at
    // that place.
    const ModuleCase cases[] = {
        {"trait T { native fn X(); }", "error 1: native is the engine's (engine.hvs)"},
        {"trait T { live fn X() { } }", "error 1: a trait has no state (var): only param and fn"},
        {"trait T { var x; }", "error 1: a trait has no state (var): only param and fn"},
        {"trait T { chain fn X() { } }", "error 1: a trait has no state (var): only param and fn"},
        {"trait T { param p; param P; }", "error 1: param P declared twice"},
        {"trait T { fn f(); fn F(); }", "ok"},
        {"trait T { fn f(); fn f(); }", "error 1: method f defined twice"},
        {"trait T for fighter { }", "error 1: expected { after the trait's name"},
        {"trait { }", "error 1: expected trait name"},
        {"trait T { fn f() { return host; } }", "ok"},
        {"trait T { fn f(a \"x\") { } }", "error 1: expected )"},
    };
    for (const ModuleCase& c : cases) EXPECT_EQ(outcome(c.text), c.expected) << c.text;
}

TEST(Traits, FoundationTraits) {
    auto p = parse(
        "role trait Hero : Fighter \"A role.\" {\n"
        "  native fn inventory() \"the items\";\n"
        "  live veto fn CanTake(hero) \"before\" default \"may\" { }\n"
        "  chain fn OnResist(kind, amount) \"resists\" default \"0\" { }\n"
        "  live fn Plain() \"p\" { }\n"
        "}\n"
        "mark trait M : Fighter \"m\" { }\n"
        "trait F for fighter { }\n",
        true, "engine.hvs");
    ASSERT_TRUE(p->file) << p->diagnostic.message;
    const auto& traits = p->file->modules[0]->traits;
    ASSERT_EQ(traits.count, 3u);
    const TraitDecl& hero = *traits[0];
    ASSERT_NE(hero.engine, nullptr);
    EXPECT_EQ(hero.engine->kind, TraitKind::role);
    EXPECT_EQ(hero.engine->description, "A role.");
    // Without a for clause the host kind is an empty string, not a null; trait F below shows the
    // filled case.
    EXPECT_EQ(hero.engine->hostKind, "");
    ASSERT_EQ(hero.methods.count, 4u);
    const TraitMethodDecl& inventory = hero.methods[0];
    EXPECT_EQ(inventory.isNative, 1);
    EXPECT_EQ(inventory.hasBody, 0);
    // The string after a method's parameter list goes to the when text, for a native method as for
    // any other here.
    EXPECT_EQ(inventory.texts->when.text, "the items");
    const TraitMethodDecl& take = hero.methods[1];
    EXPECT_EQ(take.texts->combine, "veto");
    EXPECT_EQ(take.texts->live, 1);
    EXPECT_EQ(take.texts->hasDefault, 1);
    EXPECT_EQ(take.texts->defaultText.text, "may");
    EXPECT_EQ(take.hasBody, 1);
    EXPECT_EQ(hero.methods[2].texts->combine, "chain");
    EXPECT_EQ(hero.methods[2].texts->live, 0);
    // A method with no combine word gets "all", so combine is filled even when the script says
    // nothing. Plain is live, which shows that live alone does not change it.
    EXPECT_EQ(hero.methods[3].texts->combine, "all");
    EXPECT_EQ(traits[1]->engine->kind, TraitKind::mark);
    EXPECT_EQ(traits[2]->engine->hostKind, "fighter");

    // Parameter meanings go by the whole list: a "x" with a bare b fails, while giving both
    // passes. The word default needs a string after it, so default 1 ends in a request for the
    // opening brace.
    const ModuleCase cases[] = {
        {"trait T { live 1 }", "error 1: a trait has no state (var): only param and fn"},
        {"trait T { fn F(a \"x\", b) { } }", "error 1: every parameter has its meaning, or none"},
        {"trait T { fn F(a \"x\", b \"y\") { } }", "ok"},
        {"trait T for { }", "error 1: expected host kind"},
        {"trait T \"d\" { fn F() \"w\" default 1 { } }", "error 1: expected {"},
    };
    for (const ModuleCase& c : cases) EXPECT_EQ(outcome(c.text, true, "engine.hvs"), c.expected) << c.text;
}

// Foundation members are [native] [live] [combine] fn: a slip in the built-in text must stop the parse.
TEST(Traits, FoundationModifierOrder) {
    // A carries all three modifiers, B leaves out live, and C has live alone. Each may be missing,
    // but those present keep the order native, live, combine.
    auto p = parse("trait T { native live first fn A(); native sum fn B(); live fn C() { } }", true, "engine.hvs");
    ASSERT_TRUE(p->file) << p->diagnostic.message;
    const TraitDecl& t = *p->file->modules[0]->traits[0];
    ASSERT_EQ(t.methods.count, 3u);
    EXPECT_EQ(t.methods[0].isNative, 1);
    EXPECT_EQ(t.methods[0].texts->live, 1);
    EXPECT_EQ(t.methods[0].texts->combine, "first");
    EXPECT_EQ(t.methods[1].isNative, 1);
    EXPECT_EQ(t.methods[1].texts->live, 0);
    EXPECT_EQ(t.methods[1].texts->combine, "sum");
    EXPECT_EQ(t.methods[2].isNative, 0);
    EXPECT_EQ(t.methods[2].texts->live, 1);

    // These texts repeat a modifier, put one out of order, use two combine words, or follow a
    // modifier with something other than fn. A param takes no modifier at all, and sum cannot
    // stand by itself.
    const char* broken[] = {
        "trait T { live chain veto fn F() { } }",
        "trait T { chain live native fn F(); }",
        "trait T { live native fn F(); }",
        "trait T { veto live fn F() { } }",
        "trait T { native native fn F(); }",
        "trait T { live live fn F() { } }",
        "trait T { native param x; }",
        "trait T { chain param x; }",
        "trait T { native }",
        "trait T { sum; fn F() { } }",
    };
    for (const char* text : broken) {
        EXPECT_EQ(outcome(text, true, "engine.hvs"), "error 1: a trait has no state (var): only param and fn") << text;
    }
}

// Each qualified-name construct copies its name once: doubling the segments about doubles the arena.
TEST(Modules, QualifiedNamesGrowLinearly) {
    // Writes one segment fewer than asked for as "a::" and then the last one, so three segments
    // ending in T give a::a::T.
    auto name = [](int segments, const char* last) {
        std::string out;
        for (int i = 1; i < segments; ++i) out += "a::";
        return out + last;
    };
    struct Construct {
        const char* what;
        // A plain function pointer, so the lambdas in the table may not capture anything.
        std::string (*text)(const std::string& name);
        const char* last;
    };
    const Construct constructs[] = {
        {"use", [](const std::string& n) { return "use " + n + ";"; }, "a"},
        {"module", [](const std::string& n) { return "module " + n + " { }"; }, "a"},
        {"object reference", [](const std::string& n) { return "fn f() { return @" + n + "; }"; }, "a"},
        {"trait test", [](const std::string& n) { return "fn f(x) { return x.as(" + n + "); }"; }, "T"},
        {"trait list", [](const std::string& n) { return "component C : " + n + " { }"; }, "T"},
        {"field type", [](const std::string& n) { return "struct S { " + n + " x; }"; }, "a"},
        {"import", [](const std::string& n) { return "level L { import " + n + "; }"; }, "a"},
        {"call", [](const std::string& n) { return n + "();"; }, "f"},
    };
    for (const Construct& c : constructs) {
        // Names the construct in a failure, including one raised inside the lambda below.
        SCOPED_TRACE(c.what);
        // Every measurement parses into a fresh arena, so nothing carries over from the smaller
        // run. The check is EXPECT_TRUE because ASSERT_TRUE returns void, which a lambda returning
        // a double cannot do.
        auto bytes = [&](int segments) {
            auto p = parse(c.text(name(segments, c.last)));
            EXPECT_TRUE(p->file) << p->diagnostic.message;
            return static_cast<double>(p->arena.bytesUsed());
        };
        const double small = bytes(4000);
        const double large = bytes(8000);
        // With one copy per name the ratio is near 2. Copying the growing prefix at each segment
        // would bring it near 4: 4000 prefixes of about 6000 bytes on average make 24 million
        // bytes, 8000 of about 12000 make 96 million. The bound of 2.5 separates the two and
        // leaves room for uneven arena growth.
        EXPECT_LT(large / small, 2.5) << small << " then " << large;
    }
}

// Modules, blocks and type arguments nest in different ways, so each is driven to the limit
// separately. Nothing is ever closed, yet the answer is not a missing brace: the limit must stop
// the parse long before the end of the text. A parser that called itself for each level without a
// limit could run out of stack here.
TEST(Modules, NestingLimit) {
    std::string modules;
    for (int i = 0; i < 100000; ++i) modules += "module m {";
    EXPECT_EQ(outcome(modules), "error 1: nesting too deep");
    std::string blocks;
    for (int i = 0; i < 100000; ++i) blocks += "level x {";
    EXPECT_EQ(outcome(blocks), "error 1: nesting too deep");
    std::string types = "struct S { ";
    for (int i = 0; i < 100000; ++i) types += "list<";
    EXPECT_EQ(outcome(types), "error 1: nesting too deep");
}

// A script near the size cap must fit in memory several times over: the
// tree, counted by the bytes its arena takes from the system, stays within
// ten bytes per source byte.
TEST(Modules, ABigScriptsTreeHoldsAtMostTenBytesPerSourceByte) {
    // Asks for 4 MiB of script, which allows the tree roughly 40 MiB. The bound uses the real text
    // size, so the generator need not hit the figure exactly.
    const std::string text = testing::bigScriptText(4u << 20);
    Arena arena;
    ParseDiagnostic diagnostic;
    ASSERT_TRUE(parseScriptFile(arena, text, "big.hvs", diagnostic)) << diagnostic.message;
    // The printed ratio is a whole-number division, so a tree at 10.9 bytes per byte fails while
    // the message says 10.
    EXPECT_LE(arena.bytesReserved(), 10 * text.size()) << arena.bytesReserved() / text.size() << " bytes per byte";
}

}  // namespace
}  // namespace halvren::script
