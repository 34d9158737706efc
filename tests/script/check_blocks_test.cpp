/*
 * Feeds short script sources, held as string literals, to the script checker and compares what
 * comes back. Most tests are tables: each source is checked on its own, and the result must be
 * "ok" or the exact text of the fault with its file and line. The other tests build a
 * CheckedProject, run check() and then inspect what the registry holds, or call the lookup and
 * message functions directly. Sources that share declarations get them as a prefix, so the
 * expected line numbers depend on how many newlines that prefix holds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "script/check/check_blocks.h"
#include "script/check/check_types.h"
#include "script/check/check_values.h"
#include "support/script_check.h"

namespace halvren::script::runtime {
namespace {

using test::CheckedProject;
using test::checkOutcome;

struct Case {
    const char* text;
    const char* expected;
};

// EXPECT_EQ does not stop at a mismatch, so one run reports each failing row, and the streamed
// source tells which row it was. With withSchemas false the same sources are checked without the
// schemas that define block kinds and their fields.
void expectCases(std::initializer_list<Case> cases, bool withSchemas = true) {
    for (const Case& c : cases) EXPECT_EQ(checkOutcome(c.text, withSchemas), c.expected) << c.text;
}

// Capitalised names that resolve to nothing are refused as missing traits, while lower-case ones
// such as intt pass. The element name of a list is not looked up either, so list<Nothing> passes.
// Naming a component as a type gets a message of its own, since the name does exist.
TEST(CheckTypes, DeclaredTypesResolve) {
    expectCases({
        {"struct S {\n Place p;\n}",
         "a.hvs:2: no type Place (Place is foundation's: write foundation::Place, or use foundation;)"},
        {"use foundation;\nstruct S { Place p; }", "ok"},
        {"struct S { foundation::Place p; }", "ok"},
        {"struct S { list<Nothing> a; intt b; fighter c; }", "ok"},
        {"component Widget { }\nstruct S {\n Widget w;\n}", "a.hvs:3: Widget is a component, not a trait"},
        {"struct S { Gizmo g; }", "a.hvs:1: no trait Gizmo"},
        {"struct S { m::Gizmo g; }", "a.hvs:1: no trait m::Gizmo"},
        {"trait T { }\nstruct S { T t; }", "ok"},
        {"module m { enum E { a } struct S { E e; } }", "ok"},
    });
}

// Checks what the pass leaves behind in each field's typeRef, which the outcome string alone
// cannot show.
TEST(CheckTypes, ResolvedTraitStoredInTheField) {
    CheckedProject project({{"a.hvs",
                             "use foundation;\ntrait T { }\nstruct S { T t; Fighter f; fighter g; Place p; intt i; }"}});
    ASSERT_EQ(project.check(), "ok");
    const TypeDecl* s = project.registry.types.at("S").record;
    ASSERT_NE(s, nullptr);
    // Guards the indexing below, which reaches up to fields[4].
    ASSERT_EQ(s->fields.count, 5u);
    const TypeRef* t = s->fields[0].typeRef;
    EXPECT_EQ(t->kind, static_cast<std::uint8_t>(TraitRefKind::declaration));
    EXPECT_EQ(t->declaration, project.registry.traits.at("T"));
    // Fighter and fighter both end up under the name "Fighter", so later code can compare one
    // spelling whichever the script used.
    for (std::uint32_t i : {1u, 2u}) {
        EXPECT_EQ(s->fields[i].typeRef->kind, static_cast<std::uint8_t>(TraitRefKind::named)) << i;
        EXPECT_EQ(s->fields[i].typeRef->name, "Fighter") << i;
    }
    // Place is a struct and intt is unknown; neither is a trait, so the kind stays 0. A zero kind
    // therefore does not mean that the type was found.
    for (std::uint32_t i : {3u, 4u}) EXPECT_EQ(s->fields[i].typeRef->kind, 0) << i;
}

// A function parameter must point to the very trait object held in the registry, just as a struct
// field does, so the comparison is by pointer and not by name.
TEST(CheckTypes, ParameterTypesKeepTheirTraitDeclaration) {
    CheckedProject project({{"a.hvs", "trait T { }\ncomponent C { fn Greet(who: T) { } }"}});
    ASSERT_EQ(project.check(), "ok");
    const ScriptFunction* greet = project.registry.components.at("C")->functions[0];
    const TypeRef* ref = greet->params[0].typeRef;
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->kind, static_cast<std::uint8_t>(TraitRefKind::declaration));
    EXPECT_EQ(ref->declaration, project.registry.traits.at("T"));
}

TEST(CheckValues, DefaultsAgainstDeclaredTypes) {
    const std::string prelude = "enum Color { red, green }\nenum Level { low = 1, high }\n"
                                "struct P { int x; int y = 0; }\nstruct Q { int z = 0; }\n";
    // Level gives low a number and accepts 7, although no member has that value, while Color gives
    // no numbers and refuses 7. A field of the unknown type intt accepts any value here, because
    // there is no declaration to check it against.
    const Case cases[] = {
        {"struct S { list<int> a = nil; }", "ok"},
        {"struct S { list<int> a = 3; }", "a.hvs:5: S.a: expected list<int>"},
        {"struct S { list<int> a = [1, 2]; }", "ok"},
        {"struct S { list<int> a = [1, \"x\"]; }", "a.hvs:5: S.a: expected int"},
        {"struct S { list<P> a = P(x = 1); }", "a.hvs:5: S.a: expected list<P>, not P"},
        {"struct S { list<list<int>> a = [[1], [2.5]]; }", "a.hvs:5: S.a: expected int"},
        {"struct S { float f = 2; int i = 2; bool b = true; string s = \"\"; object o = nil; }", "ok"},
        {"struct S { int i = 2.5; }", "a.hvs:5: S.i: expected int"},
        {"struct S { int i = true; }", "ok"},
        {"struct S { bool b = 1; }", "a.hvs:5: S.b: expected bool"},
        {"struct S { string s = 1; }", "a.hvs:5: S.s: expected string"},
        {"struct S { intt i = \"anything\"; }", "ok"},
        {"struct S { Level l = 7; }", "ok"},
        {"struct S { Color c = 7; }", "a.hvs:5: S.c: expected Color"},
        {"struct S { Color c = 1.5; }", "a.hvs:5: S.c: expected Color"},
        {"struct S { Color c = \"green\"; }", "ok"},
        {"struct S { Color c = \"blue\"; }", "a.hvs:5: S.c: Color has no value blue"},
        {"struct S { Color c = Color::red; }", "ok"},
        // The default is checked as an expression first, which names no label.
        {"struct S { Color c = Color::blue; }", "a.hvs:5: Color has no value blue"},
        {"struct S { Color c = Level::low; }", "a.hvs:5: S.c: expected Color, not Level::low"},
        {"struct S { P p = 3; }", "a.hvs:5: S.p: expected P"},
        {"struct S { P p = [1]; }", "a.hvs:5: S.p: expected P, not a list"},
        {"struct S { P p = Q(); }", "a.hvs:5: S.p: expected P, not Q"},
        {"struct S { P p = Color(); }", "a.hvs:5: Color is an enum: write Color::value"},
        {"fn Make(n) { return nil; }\nstruct S { P p = Make(1); }", "ok"},
        {"struct S { P p = P(x = 1); }", "ok"},
        // A record literal is checked as a call first, which names no label.
        {"struct S { P p = P(y = 1); }", "a.hvs:5: P needs x"},
        {"struct S { P p = P(x = 1, w = 2); }", "a.hvs:5: P takes x, y"},
        {"struct S { P p = P(x = 1, x = 2); }", "a.hvs:5: P: x given twice"},
        {"struct S { P p = P(1); }", "a.hvs:5: P: a struct takes named fields (f = v)"},
        {"struct S { P p = P(x = \"one\"); }", "a.hvs:5: P.x: expected int"},
        {"struct S { character c = ~c\"anna\"; character d = nil; }", "ok"},
        {"struct S { character c = ~i\"anna\"; }", "a.hvs:5: S.c: expected character (~c\"\xE2\x80\xA6\")"},
        {"struct S { character c = [1]; }", "a.hvs:5: S.c: expected character (~c\"\xE2\x80\xA6\")"},
    };
    // The prelude is joined in front of the case without an extra newline, so adding a line to it
    // shifts the expected line of every failing row.
    for (const Case& c : cases) EXPECT_EQ(checkOutcome(prelude + c.text), c.expected) << c.text;
}

TEST(CheckValues, ParameterDefaultsOfTraitsAndComponents) {
    expectCases({
        {"trait T {\n param int hp = \"x\";\n}", "a.hvs:2: T.hp: expected int"},
        {"component C {\n param float speed = 2;\n var int hp = 2.5;\n}", "a.hvs:3: C.hp: expected int"},
    });
}

// Calls each builder directly, without check(). A builder must return LinkError and fill in the
// diagnostic that the context points to, with the file and line it was given.
TEST(CheckValues, MessageBuildersPlaceTheirFault) {
    CheckedProject project({{"a.hvs", "fn F() { }"}});
    CheckContext context;
    context.registry = &project.registry;
    context.allocator = &project.arena;
    context.diagnostic = &project.diagnostic;
    // Differs from the project's own a.hvs, so the file assertion below passes only if the builder
    // takes the name from the context.
    context.file = "x.hvs";
    const std::string e = "\xE2\x80\xA6";
    // The call is wrapped in a function so that it runs inside the loop, after the diagnostic has
    // been reset. Calling the builders while filling the table would leave just the last message
    // to inspect.
    struct Built {
        std::function<Error()> build;
        std::string expected;
    };
    // Most builders take a bare label and add the colon themselves: "a" becomes "a: expected int".
    // recordNeedsMessage and recordTakesMessage take a finished prefix instead, so "p: " is passed
    // with its colon and "" gives a message with no label.
    const Built built[] = {
        {[&] { return expectedTypeMessage(context, 9, "a", "int"); }, "a: expected int"},
        {[&] { return expectedNotMessage(context, 9, "a", "P", "Q"); }, "a: expected P, not Q"},
        {[&] { return expectedNotListMessage(context, 9, "a", "P"); }, "a: expected P, not a list"},
        {[&] { return expectedRecordMessage(context, 9, "camera", "Camera", "Cam"); },
         "camera: expected Camera(" + e + "), not Cam(" + e + ")"},
        {[&] { return enumNoValueMessage(context, 9, "a", "E", "v"); }, "a: E has no value v"},
        {[&] { return writeEnumValueMessage(context, 9, "a", "E", "v"); }, "a: write E::v"},
        {[&] { return expectedCharacterNotMessage(context, 9, "who", "x::y"); },
         "who: expected character (~c\"" + e + "\"), not x::y"},
        {[&] { return expectedCharacterMessage(context, 9, "who"); }, "who: expected character (~c\"" + e + "\")"},
        {[&] { return recordNeedsMessage(context, 9, "", "S", "who"); }, "S needs who"},
        {[&] { return recordTakesMessage(context, 9, "p: ", "S", ""); }, "p: S takes "},
        {[&] { return noComponentMessage(context, 9, "m::C"); }, "no component m::C"},
        {[&] { return noReferencedBlockMessage(context, 9, "ammo", SigilKind::item, "m::x"); }, "ammo: no item m::x"},
        {[&] { return noEnumValueMessage(context, 9, "E", "v"); }, "E has no value v"},
        {[&] { return noBlockMessage(context, 9, "a::b"); }, "no block a::b"},
    };
    for (const Built& b : built) {
        project.diagnostic = {};
        // Planted so that the last assertion of the loop proves the builder clears old notes. A
        // builder that wrote only the message would leave "stale" attached to a new fault.
        project.diagnostic.notes[0] = "stale";
        EXPECT_EQ(b.build(), Error::LinkError);
        EXPECT_EQ(project.diagnostic.message, b.expected);
        EXPECT_EQ(project.diagnostic.file, "x.hvs");
        EXPECT_EQ(project.diagnostic.line, 9u);
        EXPECT_EQ(project.diagnostic.notes[0], "");
    }
    // With true the foundation:: qualifier is dropped at each level, outside and inside the angle
    // brackets; with false the text comes back unchanged.
    EXPECT_EQ(typeDisplayText("list<foundation::Place>", true), "list<Place>");
    EXPECT_EQ(typeDisplayText("list<foundation::Place>", false), "list<foundation::Place>");
    EXPECT_EQ(typeDisplayText("foundation::a<foundation::b>", true), "a<b>");
    EXPECT_EQ(labelPrefix("S.p"), "S.p: ");
}

// Three types are called S: a top-level struct, a struct in m, and an enum in n, which m uses.
// Each lookup below must pick one by where it starts.
TEST(CheckValues, TypeLookupOrder) {
    CheckedProject project({{"a.hvs", "struct S { }\nmodule m { use n; struct S { } }\nmodule n { enum S { a } enum E { b } }"}});
    ASSERT_EQ(project.check(), "ok");
    const PackageRegistry& r = project.registry;
    // Points into the registry's own module list, so it holds only while the registry is not
    // rebuilt.
    const ScriptModule* m = nullptr;
    for (const ScriptModule& module : r.modules)
        if (module.name == "m") m = &module;
    ASSERT_NE(m, nullptr);
    // From inside m its own S wins over both the top-level S and the enum that comes in through
    // use n.
    auto found = findTypeDeclaration(r, m, "S");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->record, r.types.at("m::S").record);
    // m has no E of its own, so this one is reached through use n.
    found = findTypeDeclaration(r, m, "E");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->enumeration, r.types.at("n::E").enumeration);
    // A null module means top-level scope, where m::S is not considered.
    EXPECT_EQ(findTypeDeclaration(r, nullptr, "S")->record, r.types.at("S").record);
    // m does not use foundation, so plain Place stays hidden. Passing true as the last argument of
    // lookupTypeDeclaration makes it visible, but only for the bare name: m::Place still fails,
    // since a qualified name must exist where it says.
    EXPECT_FALSE(findTypeDeclaration(r, m, "Place"));
    EXPECT_FALSE(lookupTypeDeclaration(r, m, "Place", false));
    EXPECT_TRUE(lookupTypeDeclaration(r, m, "Place", true));
    EXPECT_FALSE(lookupTypeDeclaration(r, m, "m::Place", true));
}

// A hero may serve as the base of a fighter but not the reverse, so "hero b : a" with a fighter a
// reports "no hero a". For int fields a single minus on a literal is accepted, while !1 and --1
// are refused. An enum field takes a bare member name such as heavy, a qualified one or a number.
TEST(CheckBlocks, KindsBasesAndSchemaFields) {
    expectCases({
        {"\nmonster m {\n hp = \"x\";\n}", "a.hvs:2: unknown block kind monster"},
        {"fighter a { }\nhero b : a { }", "a.hvs:2: no hero a"},
        {"hero a { }\nfighter b : a { }", "ok"},
        {"fighter b : nobody { }", "a.hvs:1: no fighter nobody"},
        {"module m { item a { } item b : a { } }", "ok"},
        {"fighter f {\n hp = \"x\";\n}", "a.hvs:2: hp: expected int"},
        {"fighter f { hp = true; luck = -2; max_hp = -3; }", "ok"},
        {"fighter f { hp = !1; }", "a.hvs:1: hp: expected int"},
        {"fighter f { hp = --1; }", "a.hvs:1: hp: expected int"},
        {"item i {\n owner = -\"x\";\n}", "a.hvs:2: owner: expected string"},
        {"item i { owner = \"x\"; mesh = nil; }", "a.hvs:1: mesh: expected string"},
        {"fighter f {\n hpp = 1;\n}", "a.hvs:2: fighter has no field hpp"},
        {"fighter f {\n var hp = 1;\n}", "a.hvs:2: fighter has field hp: no var of that name"},
        {"fighter f { var mood = 1; }", "ok"},
        {"fighter f { armor = heavy; ai_mode = AiMode::guard; }", "ok"},
        {"fighter f {\n armor = huge;\n}", "a.hvs:2: armor: ArmorClass has no value huge"},
        {"fighter f { armor = 3; }", "ok"},
        {"fighter f { armor = ArmorClass::huge; }", "a.hvs:1: armor: ArmorClass has no value huge"},
        {"fighter f { blast_weapon = w::nope; }", "a.hvs:1: blast_weapon: no weapon w::nope"},
        {"module w { weapon gun { } }\nfighter f { blast_weapon = w::gun; }", "ok"},
        {"fighter f { name = 3; }", "a.hvs:1: name: expected a text (\"\xE2\x80\xA6\")"},
        {"level l {\n placement = 3;\n}", "a.hvs:2: placement: expected list<Place>"},
        {"level l {\n placement = [Place(tile = [1, 2])];\n}", "a.hvs:2: placement: Place needs who"},
        {"level l { placement = [Place(who = ~c\"anna\", tile = [1, 2])]; }", "ok"},
        {"level l { camera = Camera(fov = \"wide\"); }", "a.hvs:1: camera: Camera.fov: expected float"},
        {"level l {\n camera = Cam(fov = 1);\n}", "a.hvs:2: camera: expected Camera(\xE2\x80\xA6), not Cam(\xE2\x80\xA6)"},
        {"level l { camera = Cam(1); }", "a.hvs:1: Cam: a record takes named fields (f = v)"},
    });
    // Without schemas there is no list of kinds or fields to compare with, so an unknown kind, an
    // unknown field and a var named like a schema field all pass.
    expectCases({{"monster m { hp = \"x\"; }", "ok"}, {"fighter f { var hp = 1; hpp = 2; }", "ok"}}, false);
}

TEST(CheckBlocks, Imports) {
    const std::string blocks = "fighter x { }\nhero x { }\nfighter solo { }\n";
    const Case cases[] = {
        {"path p {\n import x;\n}", "a.hvs:6: import x: a fighter and a hero have this path, name one: import x<fighter>;"},
        {"path p { import x<hero>; }", "ok"},
        {"path p {\n import x<item>;\n}", "a.hvs:6: import x<item>: no item there"},
        {"path p {\n import nobody;\n}", "a.hvs:6: import nobody: no block there"},
        {"path solo {\n import solo;\n}", "ok"},
        {"path p { import solo; }", "ok"},
    };
    for (const Case& c : cases) EXPECT_EQ(checkOutcome(blocks + "\n" + c.text), c.expected) << c.text;
    // With no other block of the name, leaving out the importing path gives "no block there".
    // Inside a module the bare name reaches that module's blocks, while from top level it has to
    // be qualified.
    expectCases({
        {"path me {\n import me;\n}", "a.hvs:2: import me: no block there"},
        {"module characters { fighter c_nato { } path p { import c_nato; } }", "ok"},
        {"module characters { path c_nato { import c_nato; } }", "a.hvs:1: import c_nato: no block there"},
        {"module characters { fighter c_nato { } }\npath p { import characters::c_nato; }", "ok"},
    });
}

TEST(CheckBlocks, AiProfiles) {
    const std::string components = "module ai_scoring { component Avenge { } }\n";
    const Case cases[] = {
        {"ai_profile p { score = ai_scoring::Avenge; }", "ok"},
        {"ai_profile p { score = \"Avenge\"; }", "a.hvs:2: score: expected a component (score = ai_scoring::Avenge)"},
        {"ai_profile p { score = ai_scoring::Nope; }", "a.hvs:2: score: no component ai_scoring::Nope"},
        {"ai_profile p { scoring = 1; }",
         "a.hvs:2: ai_profile has no scoring: a profile scores by its own fields (weapons, follow_lock, score, wakeful, "
         "near); share them by its base: ai_profile x : a"},
        {"ai_profile p { scoring_rules = 1; }",
         "a.hvs:2: ai_profile has no scoring_rules: write its fields in the profile: weapons = by_health; follow_lock = "
         "false; score = ai_scoring::Avenge;"},
        {"ai_profile p { generic_ai = 1; }", "a.hvs:2: ai_profile has no generic_ai: a fighter names its profile: ai_profile = ai::x;"},
        {"ai_profile p { weapons = by_health; follow_lock = false; }", "ok"},
        {"path p { score = \"Avenge\"; }", "ok"},
    };
    for (const Case& c : cases) EXPECT_EQ(checkOutcome(components + c.text), c.expected) << c.text;
}

// References are followed through unary operators, nested lists, record arguments, vars, call
// arguments and nested blocks. Spot is not declared, so its field names go unchecked, but it must
// still use named fields. Say(1, 2) may be positional as a scene statement, whereas Wait(1) inside
// it is a value and may not.
TEST(CheckBlocks, ValuesInsideBlocks) {
    const std::string types = "enum Color { red }\nstruct P { int x; }\n";
    const Case cases[] = {
        {"path p { tint = Color::red; }", "ok"},
        {"path p { tint = Color::blue; }", "a.hvs:3: Color has no value blue"},
        {"path p { tint = ItemKind::nothing; }", "a.hvs:3: ItemKind has no value nothing"},
        {"path p { tint = a::b; }", "a.hvs:3: no block a::b"},
        {"module a { item b { } }\npath p { tint = a::b; }", "ok"},
        {"path p { tint = -a::b; }", "a.hvs:3: no block a::b"},
        {"path p { tint = [1, [a::b]]; }", "a.hvs:3: no block a::b"},
        {"path p { tint = Color(r = 1); }", "a.hvs:3: Color is an enum: write Color::value"},
        {"path p { at = P(x = 1); }", "ok"},
        {"path p { at = P(); }", "a.hvs:3: P needs x"},
        {"path p { at = P(x = a::b); }", "a.hvs:3: no block a::b"},
        {"path p { at = Spot(1); }", "a.hvs:3: Spot: a record takes named fields (f = v)"},
        {"path p { at = Spot(x = 1); }", "ok"},
        {"path p { var v = a::b; }", "a.hvs:3: no block a::b"},
        {"path p { at = ~s\"boom\"; look = ~k\"nolook\"; }", "ok"},
        {"scene s { Say(1, 2); Move(who = a::b); }", "a.hvs:3: no block a::b"},
        {"scene s { Say(1, ~c\"anna\"); Say(Wait(1)); }", "a.hvs:3: Wait: a record takes named fields (f = v)"},
        {"path p { path q { tint = Color::blue; } }", "a.hvs:3: Color has no value blue"},
    };
    for (const Case& c : cases) EXPECT_EQ(checkOutcome(types + c.text), c.expected) << c.text;
}

// A literal of a declared struct must carry a pointer to that struct. Spot has no declaration and
// passes the check, but its target stays unlinked, so code reading target->record has to look at
// the kind first.
TEST(CheckBlocks, RecordLiteralsLinkToTheirStruct) {
    CheckedProject project({{"a.hvs", "struct P { int x; }\npath p { at = P(x = 1); to = Spot(x = 1); }"}});
    ASSERT_EQ(project.check(), "ok");
    // Blocks are keyed by kind and name together, which lets a fighter x and a hero x exist side
    // by side.
    const DataBlock* block = project.registry.blocks.at("path p");
    const CallTarget* at = block->fields[0].value->ops.call->target;
    EXPECT_EQ(at->kind, CallTargetKind::record);
    EXPECT_EQ(at->record, project.registry.types.at("P").record);
    EXPECT_EQ(block->fields[1].value->ops.call->target->kind, CallTargetKind::unlinked);
}

TEST(CheckBlocks, Attaches) {
    const std::string components =
        "component Armored {\n param int volume = 1;\n var int worn = 0;\n param character guard = nil;\n}\n"
        "trait Loud {\n param int noise = 0;\n}\ncomponent Siren : Loud {\n}\n";
    const Case cases[] = {
        {"fighter f { attach Armored(volume = 2); }", "ok"},
        {"fighter f {\n attach Armored(volume2 = 2);\n}", "a.hvs:12: Armored has no param volume2"},
        {"fighter f { attach Armored(worn = 2); }", "a.hvs:11: Armored has no param worn"},
        {"fighter f { attach Armored(volume = \"loud\"); }", "a.hvs:11: volume: expected int"},
        {"fighter f { attach Armored(volume = a::b); }", "a.hvs:11: no block a::b"},
        {"fighter f { attach Armored(guard = g); }\nfighter g { }", "ok"},
        {"fighter f { attach Armored(guard = g); }\nhero g { }", "ok"},
        {"fighter f { attach Armored(guard = nobody); }", "a.hvs:11: guard: expected character (~c\"\xE2\x80\xA6\"), not nobody"},
        {"fighter f { attach Siren(noise = 3); }", "ok"},
        {"fighter f { attach Siren(noise = 3.5); }", "a.hvs:11: noise: expected int"},
        {"fighter f {\n attach Nope();\n}", "a.hvs:12: no component Nope"},
        {"fighter f { attach Nope(); }", "a.hvs:11: no component Nope"},
    };
    for (const Case& c : cases) EXPECT_EQ(checkOutcome(components + c.text), c.expected) << c.text;
}

TEST(CheckBlocks, AttachChecksInTheComponentsModule) {
    // The argument's enum is the component's module's, not the block's.
    CheckedProject project({{"a.hvs", "module gear { enum Size { big } component Armored { param Size size = nil; } }\n"
                                      "module m { fighter f { attach gear::Armored(size = Size::big); } }"}});
    // m neither declares Size nor uses gear, so Size::big can resolve only if the argument is
    // looked up from gear.
    EXPECT_EQ(project.check(), "ok");
    CheckedProject wrong({{"a.hvs", "module gear { enum Size { big } component Armored { param Size size = nil; } }\n"
                                    "module m { fighter f { attach gear::Armored(size = Size::small); } }"}});
    EXPECT_EQ(wrong.check(), "a.hvs:2: size: Size has no value small");
}

TEST(CheckBlocks, ReferenceLiterals) {
    struct Answer {
        bool found;
        bool answered;
    };
    // Static so that the lambda below can read it without a capture, which keeps the lambda
    // convertible to a plain function pointer. Each round changes the answer by assigning to it.
    static Answer answer;
    auto hook = [](void*, SigilKind kind, std::string_view text) -> ReferenceAnswer {
        return {answer.found && kind == SigilKind::sound && text == "boom", answer.answered};
    };
    // answered decides whether found counts at all. With {false, true} the hook says the sound
    // does not exist and the check fails; with {false, false} it gives no answer and the literal
    // passes.
    const Answer answers[] = {{true, true}, {false, true}, {false, false}};
    const char* expected[] = {"ok", "a.hvs:1: no sound boom", "ok"};
    for (std::size_t i = 0; i < std::size(answers); ++i) {
        answer = answers[i];
        CheckedProject project({{"a.hvs", "path p { at = ~s\"boom\"; }"}});
        // Must be set before check(), which is what calls the hook.
        project.hooks.referenceLiteral = hook;
        EXPECT_EQ(project.check(), expected[i]) << i;
    }
    // A block of the name answers before the hook is asked.
    answer = {false, true};
    // The hook would now answer that nothing exists, so "ok" means the item block satisfied both
    // the ~s and the ~i literal.
    CheckedProject named({{"a.hvs", "item boom { }\npath p { at = ~s\"boom\"; to = ~i\"boom\"; }"}});
    named.hooks.referenceLiteral = hook;
    EXPECT_EQ(named.check(), "ok");
    // The item does not satisfy a ~w literal, so here the hook's answer decides and the fault
    // names the weapon.
    CheckedProject wrongKind({{"a.hvs", "item boom { }\npath p {\n to = ~w\"boom\";\n}"}});
    wrongKind.hooks.referenceLiteral = hook;
    EXPECT_EQ(wrongKind.check(), "a.hvs:3: no weapon boom");
}

// The last argument lists the accepted kinds, and an empty list accepts any kind. The lookup goes
// from the module outwards: m sees the top-level item, but a null module does not see x inside m.
TEST(CheckBlocks, HasBlockNamed) {
    CheckedProject project({{"a.hvs", "item top { }\nmodule m { fighter x { } }"}});
    ASSERT_EQ(project.check(), "ok");
    const PackageRegistry& r = project.registry;
    const ScriptModule* m = nullptr;
    for (const ScriptModule& module : r.modules)
        if (module.name == "m") m = &module;
    ASSERT_NE(m, nullptr);
    const std::string_view fighter[] = {"fighter"};
    const std::string_view item[] = {"item"};
    EXPECT_TRUE(hasBlockNamed(r, m, "x", fighter));
    EXPECT_TRUE(hasBlockNamed(r, m, "m::x", fighter));
    EXPECT_TRUE(hasBlockNamed(r, m, "x", {}));
    EXPECT_FALSE(hasBlockNamed(r, m, "x", item));
    EXPECT_FALSE(hasBlockNamed(r, nullptr, "x", fighter));
    EXPECT_TRUE(hasBlockNamed(r, m, "top", item));
    EXPECT_TRUE(hasBlockNamed(r, nullptr, "top", {}));
    EXPECT_EQ(referenceWord(SigilKind::character), "character");
    EXPECT_EQ(referenceKinds(SigilKind::level).size(), 2u);
    EXPECT_TRUE(referenceKinds(SigilKind::text).empty());
}

TEST(CheckBlocks, DeepestValuesTheParserAccepts) {
    // The deepest list, unary chain and record nesting a block value may hold.
    auto deepest = [](auto form) {
        int low = 1, high = 4096;
        while (low < high) {
            // Rounds up so that the range always shrinks. With low = 1 and high = 2 this gives 2;
            // rounding down would give 1, and an accepted 1 would leave low unchanged for ever.
            const int mid = (low + high + 1) / 2;
            if (checkOutcome(form(mid)).rfind("setup:", 0) != 0) low = mid;
            else high = mid - 1;
        }
        // Keeps the cases below from passing on shallow input if the limit drops. It has to be
        // EXPECT, because the ASSERT macros return nothing and cannot be used in a lambda that
        // returns a value.
        EXPECT_GT(low, 100);
        return form(low);
    };
    // The only fault sits at the innermost position, so getting this message proves that the check
    // went down the full depth. The next three forms work the same way.
    EXPECT_EQ(checkOutcome(deepest([](int n) {
                  return "path p { at = " + std::string(n, '[') + "a::b" + std::string(n, ']') + "; }";
              })),
              "a.hvs:1: no block a::b");
    EXPECT_EQ(checkOutcome(deepest([](int n) {
                  std::string t = "path p { at = ";
                  for (int i = 0; i < n; ++i) t += "-";
                  return t + "a::b; }";
              })),
              "a.hvs:1: no block a::b");
    // R is not declared here, so nothing stops at the record itself and the check goes on to its
    // argument.
    EXPECT_EQ(checkOutcome(deepest([](int n) {
                  std::string t = "path p { at = ";
                  for (int i = 0; i < n; ++i) t += "R(x = ";
                  t += "a::b";
                  for (int i = 0; i < n; ++i) t += ")";
                  return t + "; }";
              })),
              "a.hvs:1: no block a::b");
    // Nests blocks instead of values, each with its own number in the name so that they do not
    // clash.
    EXPECT_EQ(checkOutcome(deepest([](int n) {
                  std::string t;
                  for (int i = 0; i < n; ++i) t += "path p" + std::to_string(i) + " { ";
                  t += "at = a::b; ";
                  for (int i = 0; i < n; ++i) t += "} ";
                  return t;
              })),
              "a.hvs:1: no block a::b");
    // R is declared here and has a field of its own type, so literals can nest to any depth and
    // each level is also checked against the struct.
    const std::string records = checkOutcome(deepest([](int n) {
        std::string t = "struct R { R x = nil; }\nstruct S { R a = ";
        for (int i = 0; i < n; ++i) t += "R(x = ";
        t += "3";
        for (int i = 0; i < n; ++i) t += ")";
        return t + "; }";
    }));
    // The innermost literal is checked first, as a call of its own.
    EXPECT_EQ(records, "a.hvs:2: R.x: expected R");
}

// A registry can be registered again after its files change. The name index must then be built
// anew: if entries were only added, the removed hero x would still make import x ambiguous.
TEST(CheckBlocks, ImportIndexFollowsRebuilds) {
    CheckedProject project({{"a.hvs", "fighter x { }\npath p { import x; }"}, {"b.hvs", "hero x { }"}});
    EXPECT_EQ(project.check(), "a.hvs:2: import x: a fighter and a hero have this path, name one: import x<fighter>;");
    // Drops b.hvs, the file with the hero. Registration has to follow before the next check, since
    // the index still describes both files until then.
    project.registry.files.pop_back();
    ASSERT_TRUE(registerPackages(project.registry, project.diagnostic));
    EXPECT_EQ(project.registry.blockKindsByName.at("x"), std::vector<std::string_view>{"fighter"});
    EXPECT_EQ(project.check(), "ok");
}

// The five blocks named x and 2000 fillers take 2005 lines, which puts the path on 2006. The
// fillers have other names and must not become candidates.
TEST(CheckBlocks, ManyBlocksOfOneName) {
    // Every kind of block bearing the imported name is a candidate once.
    std::string text;
    for (const char* kind : {"item", "weapon", "look", "scene", "dialog"}) text += std::string(kind) + " x { }\n";
    for (int i = 0; i < 2000; ++i) text += "item filler" + std::to_string(i) + " { }\n";
    // The message names dialog and item, the first two kinds in alphabetical order; source order
    // would have given item and weapon.
    EXPECT_EQ(checkOutcome(text + "path p { import x; }"),
              "a.hvs:2006: import x: a dialog and a item have this path, name one: import x<dialog>;");
    EXPECT_EQ(checkOutcome(text + "path p { import x<look>; }"), "ok");
}

}  // namespace
}  // namespace halvren::script::runtime
