/*
 * Runs the script checker over small HVS sources and compares the single reported fault, the
 * warnings or the stored results with exact expected text. Most tests go through checkOutcome or
 * CheckedProject::check, which give "ok" or "file:line: message", so message wording and line
 * numbers are part of what is pinned here. Others build a CheckContext over a project's registry
 * and call one step directly, such as name lookup, closure building or the cycle walk. The last
 * tests compare the faster walks and the shared TraitPass with plainer reference runs on generated
 * trait graphs, and count the work done on a long chain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "script/check/check_components.h"
#include "script/check/check_methods.h"
#include "script/check/check_module.h"
#include "script/check/check_trait_decls.h"
#include "script/check/check_traits.h"
#include "support/script_check.h"
#include "support/script_project.h"
#include "support/script_tree.h"

namespace halvren::script::runtime {
namespace {

using test::CheckedProject;
using test::checkOutcome;

// One source text and its whole outcome. The text is checked as a file called a.hvs, which is why
// the expected faults start with that name.
struct CheckCase {
    const char* text;
    const char* expected;
};

// EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the streamed source
// text shows which case it was.
void expectCheckCases(std::initializer_list<CheckCase> cases) {
    for (const CheckCase& c : cases) EXPECT_EQ(checkOutcome(c.text), c.expected) << c.text;
}

TEST(CheckFiles, UsesPassOrFailAtLineZero) {
    expectCheckCases({
        {"use foundation;\nfn F() { }", "ok"},
        {"use fighter;", "ok"},
        {"\n\nuse Foundation;", "a.hvs:0: use Foundation: no such namespace"},
        {"module m {\n use nowhere;\n}", "a.hvs:0: use nowhere: no such namespace"},
    });
    // A use may name a module that a later file declares. Declaring a::b is enough to make the
    // outer name a a namespace, even though no module a is written on its own.
    CheckedProject project({{"a.hvs", "use a;"}, {"b.hvs", "module a::b { }"}});
    EXPECT_EQ(project.check(), "ok");
}

TEST(CheckFiles, FoundationToldByItsFlagNotItsName) {
    // A project file called engine.hvs gets no special treatment: its bad use line is still
    // reported under that file name. An empty source passes as well.
    CheckedProject project({{"engine.hvs", "use nowhere;"}});
    EXPECT_EQ(project.check(), "engine.hvs:0: use nowhere: no such namespace");
    EXPECT_EQ(checkOutcome(""), "ok");
}

TEST(CheckFiles, FaultsInTheFixedOrder) {
    // The trait's fault comes first in the text, the component's later: the
    // trait is still reported first, and a later module is not looked at.
    expectCheckCases({
        {"component C for fightr { }\ntrait T : Nope { }", "a.hvs:2: trait T: no trait Nope"},
        {"trait T : Nope { }\nmodule m { use nowhere; }", "a.hvs:1: trait T: no trait Nope"},
    });
}

TEST(CheckFiles, FunctionsFirstBlocksLast) {
    expectCheckCases({
        // A function's fault comes before a trait's of the same module, even
        // when the trait is written first.
        {"trait T : Nope { }\nfn F() {\n return Colr::red; }",
         "a.hvs:3: no enum Colr (write Colr::red(\u2026) to call)"},
        // A block's fault waits for the module's traits, structs and
        // components; once they pass it is reported.
        {"fighter f {\n hpp = 1;\n}\ntrait T : Nope { }", "a.hvs:4: trait T: no trait Nope"},
        {"fighter f {\n hpp = 1;\n}\nstruct S {\n Gizmo g;\n}", "a.hvs:5: no trait Gizmo"},
        {"fighter f {\n hpp = 1;\n}\ncomponent C for fightr { }", "a.hvs:4: C for fightr: no such host kind"},
        {"fighter f {\n hpp = 1;\n}\ntrait T { }\nstruct S { }\ncomponent C { }", "a.hvs:2: fighter has no field hpp"},
    });
}

// Pins which declaration wins when several share a name. A module's own trait beats the engine's,
// so Fighter inside m is m::Fighter even with foundation in use; engine names in PascalCase need
// the use or a foundation:: prefix, but the lowercase host kinds fighter and active_anim resolve
// without either.
TEST(CheckTraits, LookupOrder) {
    struct LookupCase {
        const char* module;
        // Namespaces in use for the lookup, passed directly to lookupTrait instead of being
        // written as use lines in the source.
        std::vector<std::string_view> uses;
        const char* name;
        const char* expected;  // "named X", "decl m::X", or "none"
    };
    // T exists both at the root and in m, so the result shows which scope was asked; U exists only
    // in n, so it is found from the root through a use or as n::U and not otherwise.
    CheckedProject project({{"a.hvs", "trait T { }\nmodule m { trait T { } trait Fighter { } }\nmodule n { trait U { } }"}});
    // Stops the test here if the project could not be set up, because the lookups below read its
    // registry.
    ASSERT_EQ(project.setupError, "");
    CheckContext context;
    context.registry = &project.registry;
    const LookupCase cases[] = {
        {"m", {"foundation"}, "Fighter", "decl m::Fighter"},
        {"", {"foundation"}, "Fighter", "named Fighter"},
        {"", {}, "Fighter", "none"},
        {"", {}, "fighter", "named Fighter"},
        {"", {}, "active_anim", "named ActiveAnim"},
        {"m", {}, "foundation::Fighter", "named Fighter"},
        {"m", {}, "foundation::Nope", "none"},
        {"m", {}, "foundation::", "none"},
        {"m", {}, "T", "decl m::T"},
        {"", {}, "T", "decl ::T"},
        {"", {"n"}, "U", "decl n::U"},
        {"", {}, "U", "none"},
        {"", {}, "n::U", "decl n::U"},
        {"", {}, "Hero", "none"},
        {"", {"foundation"}, "Hero", "named Hero"},
    };
    for (const LookupCase& c : cases) {
        // Span wants a pointer to mutable elements, hence the const_cast on the const case's data.
        // The span only views c.uses, which outlives the call.
        Span<std::string_view> uses{const_cast<std::string_view*>(c.uses.data()), static_cast<std::uint32_t>(c.uses.size())};
        auto ref = lookupTrait(context, c.module, uses, c.name);
        std::string got = "none";
        if (ref && ref->kind == TraitRefKind::named) got = "named " + std::string(ref->name);
        // The root module's name is empty, so a root declaration prints as "decl ::T" and stays
        // distinct from "decl m::T".
        if (ref && ref->kind == TraitRefKind::declaration)
            got = "decl " + std::string(ref->declaration->module) + "::" + std::string(ref->name);
        EXPECT_EQ(got, c.expected) << c.module << " " << c.name;
    }
}

// The hint to write foundation:: or add the use appears only where a bare name would match an
// engine trait: Place gets it, m::Place and foundation::Nope do not. A name that belongs to a
// component gets its own message. For a component's injected trait the text has no "trait T:"
// prefix.
TEST(CheckTraits, NamesThatAreNoTrait) {
    expectCheckCases({
        {"trait T : Fighter { }", "a.hvs:1: trait T: no trait Fighter (Fighter is foundation's: write foundation::Fighter, or use foundation;)"},
        {"use foundation;\ntrait T : Fighter { }", "ok"},
        {"trait T : fighter { }", "ok"},
        {"trait T : foundation::Nope { }", "a.hvs:1: trait T: no trait foundation::Nope"},
        {"component W { }\ntrait T : W { }", "a.hvs:2: trait T: W is a component, not a trait"},
        {"trait T : Place { }", "a.hvs:1: trait T: no trait Place (Place is foundation's: write foundation::Place, or use foundation;)"},
        {"trait T : m::Place { }", "a.hvs:1: trait T: no trait m::Place"},
        {"component C : Missing { }", "a.hvs:1: no trait Missing"},
    });
}

// Joins the names in closure order with single spaces, so the tests can compare order and
// duplicates in one string.
std::string closureText(const std::vector<TraitRef>& closure) {
    std::string out;
    for (const TraitRef& ref : closure) out += std::string(out.empty() ? "" : " ") + std::string(ref.name);
    return out;
}

// A closure lists a trait, then each supertrait with everything under it before moving to the
// next. From T that gives L, Base, Monitor and Monitor's own chain Fighter Actor Object, then R.
// R's Base is already listed and isn't repeated, and the unresolved Missing is left out without
// stopping the walk.
TEST(CheckTraits, ClosuresAndHostKinds) {
    CheckedProject project({{"a.hvs",
                             "use foundation;\ntrait Base { }\ntrait L : Base, Monitor { }\ntrait R : Base { }\n"
                             "trait T : L, R, Missing { }\ntrait H : Hero { }"}});
    ASSERT_EQ(project.setupError, "");
    CheckContext context;
    context.registry = &project.registry;
    std::vector<TraitRef> closure;
    const TraitDecl* t = project.registry.traits.at("T");
    addTraitClosure(context, closure, TraitRef{t->name, TraitRefKind::declaration, t});
    EXPECT_EQ(closureText(closure), "T L Base Monitor Fighter Actor Object R");
    // Fighter, Actor and Object are all in the closure, yet the answer is the most specific one,
    // in its lowercase host kind spelling.
    EXPECT_EQ(closureHostKind(closure), "fighter");

    std::vector<TraitRef> hero;
    addTraitClosure(context, hero, TraitRef{"Hero", TraitRefKind::named, nullptr});
    EXPECT_EQ(closureText(hero), "Hero Fighter Actor Object");
    EXPECT_EQ(closureHostKind(hero), "fighter");
    std::vector<TraitRef> base;
    const TraitDecl* b = project.registry.traits.at("Base");
    addTraitClosure(context, base, TraitRef{b->name, TraitRefKind::declaration, b});
    // With no engine trait in the closure there is no host kind, and the answer is an empty
    // string.
    EXPECT_EQ(closureHostKind(base), "");
}

// Kinds must match first. Two declarations are then equal by pointer, whatever name each carries,
// while two named references are equal by case-sensitive name and their declaration pointer is
// ignored.
TEST(CheckTraits, TraitRefEquality) {
    int a = 0, b = 0;
    // The ints only lend two distinct addresses. No TraitDecl lives there, so this works only as
    // long as the comparison looks at the pointers and not through them.
    const auto* da = reinterpret_cast<const TraitDecl*>(&a);
    const auto* db = reinterpret_cast<const TraitDecl*>(&b);
    EXPECT_TRUE(sameTraitRef({"X", TraitRefKind::declaration, da}, {"Y", TraitRefKind::declaration, da}));
    EXPECT_FALSE(sameTraitRef({"X", TraitRefKind::declaration, da}, {"X", TraitRefKind::declaration, db}));
    EXPECT_TRUE(sameTraitRef({"X", TraitRefKind::named, nullptr}, {"X", TraitRefKind::named, da}));
    EXPECT_FALSE(sameTraitRef({"X", TraitRefKind::named, nullptr}, {"X", TraitRefKind::component, nullptr}));
    EXPECT_FALSE(sameTraitRef({"X", TraitRefKind::named, nullptr}, {"x", TraitRefKind::named, nullptr}));
}

// A method without a body is a requirement, which the component itself or a subtrait's body can
// meet. Two bodies clash only when neither trait derives from the other and the component defines
// none of its own.
TEST(CheckTraits, MemberDefaults) {
    expectCheckCases({
        // Two unrelated traits give M a body: a clash naming both.
        {"trait A { fn M() { } }\ntrait B { fn M() { } }\ncomponent C : A, B { }",
         "a.hvs:3: C: M has defaults in A and B: define it"},
        {"trait A { fn M() { } }\ntrait B { fn M() { } }\ncomponent C : A, B { fn M() { } }", "ok"},
        // The subtrait's body overrides its supertrait's, in either order.
        {"trait A { fn M() { } }\ntrait B : A { fn M() { } }\ncomponent C : A, B { }", "ok"},
        {"trait A { fn M() { } }\ntrait B : A { fn M() { } }\ncomponent C : B { }", "ok"},
        {"trait T { fn M(); }\ncomponent C : T { }", "a.hvs:2: C: no M() (required by T)"},
        {"trait T { fn M(); }\ntrait D : T { fn M() { } }\ncomponent C : D { }", "ok"},
    });
}


// An engine event is held to its parameter count, not to the parameter names. The count needs a
// known host: without one, a body for OnHit is refused with the advice to name the host, while
// inventory and unknown names pass. In a trait, a declaration without a body is not held to the
// event's count, so fn OnHit(a); is accepted where fn OnHit(a) { } is not.
TEST(CheckMethods, AgainstTheFoundation) {
    expectCheckCases({
        {"component C for Hero {\n fn inventory() { } }", "a.hvs:2: inventory is the engine's (Hero): a component can't define it"},
        {"component C for fighter {\n\n fn OnHit(a, w) { } }", "a.hvs:3: OnHit takes 3 parameters (attacker, weapon, amount), not 2"},
        {"component C for fighter { fn OnHit(a, w, x) { } fn OnDeath(k) { } }", "ok"},
        {"component C for fighter { fn CanWalk(x) { } }", "a.hvs:1: CanWalk takes 0 parameters (), not 1"},
        {"component C for fighter { fn OnDeath() { } }", "a.hvs:1: OnDeath takes 1 parameter (killer), not 0"},
        {"component C { fn OnHit(a, w, x) { } }", "a.hvs:1: C: OnHit is an engine event: name the host (for fighter)"},
        {"component C { fn inventory() { } }", "ok"},
        {"component C { fn Whatever() { } }", "ok"},
        {"trait T {\n fn OnTurnStart(s, t) { } }", "a.hvs:2: trait T: OnTurnStart is an engine event: name the host (trait T: foundation::Battle)"},
        {"trait T { fn OnTurnStart(s, t); }", "ok"},
        {"use foundation;\ntrait T : Fighter { fn OnHit(a) { } }", "a.hvs:2: OnHit takes 3 parameters (attacker, weapon, amount), not 1"},
        {"use foundation;\ntrait T : Fighter { fn OnHit(a); }", "ok"},
    });
}

// A near miss doesn't fail the check, so each case expects "ok" and looks at the warnings
// separately. The bracket at the end of a warning holds the written name, the host kind and the
// suggested event.
TEST(CheckMethods, NearMissesAreWarnings) {
    struct NearCase {
        const char* method;
        const char* warning;  // empty: none
    };
    // Distance alone doesn't decide. OnHIT and onhit each differ from OnHit in two letters, but
    // only OnHIT draws a warning.
    const NearCase cases[] = {
        {"OnHti", "a.hvs:2: OnHti: no event of fighter (OnHit?) [OnHti|fighter|OnHit]"},
        {"OnHIT", "a.hvs:2: OnHIT: no event of fighter (OnHit?) [OnHIT|fighter|OnHit]"},
        {"CanWlak", "a.hvs:2: CanWlak: no event of fighter (CanWalk?) [CanWlak|fighter|CanWalk]"},
        {"onhit", ""},
        {"Update", ""},
        {"OnSomethingNew", ""},
        {"OnHit", ""},
        // 32 bytes and more are never compared.
        {"OnHitAAAAAAAAAAAAAAAAAAAAAAAAAAA", ""},
    };
    for (const NearCase& c : cases) {
        // The exact name OnHit is checked as the real event and must take three parameters; with
        // an empty list this case would fail on its count instead of showing that no warning is
        // given.
        std::string params = std::string(c.method) == "OnHit" ? "a, w, x" : "";
        CheckedProject project({{"a.hvs", "component C for fighter {\n fn " + std::string(c.method) + "(" + params + ") { } }"}});
        EXPECT_EQ(project.check(), "ok") << c.method;
        auto warnings = project.warnings();
        if (*c.warning == '\0') {
            EXPECT_TRUE(warnings.empty()) << c.method << ": " << (warnings.empty() ? "" : warnings[0]);
        } else {
            // ASSERT, because the next line reads the first warning and must not run on an empty
            // list.
            ASSERT_EQ(warnings.size(), 1u) << c.method;
            EXPECT_EQ(warnings[0], c.warning);
        }
    }
    // The check goes on after a warning: a later fault is still reported.
    CheckedProject later({{"a.hvs", "component C for fighter { fn OnHti() { } }\ncomponent D for fightr { }"}});
    EXPECT_EQ(later.check(), "a.hvs:2: D for fightr: no such host kind");
    EXPECT_EQ(later.warnings().size(), 1u);
}

// The limit is 2, and anything beyond it comes back as 3 whatever the true distance: "a" to
// "abcdefgh" needs seven edits and still gives 3. Swapping two neighbours counts as two edits, so
// OnHti is 2 from OnHit while OnHt, with one letter missing, is 1.
TEST(CheckMethods, EditDistance) {
    struct DistanceCase {
        const char* a;
        const char* b;
        std::uint32_t distance;
    };
    const DistanceCase cases[] = {
        {"OnHit", "OnHit", 0}, {"OnHti", "OnHit", 2}, {"OnHt", "OnHit", 1}, {"OnHitt", "OnHit", 1},
        {"OnHIT", "OnHit", 2}, {"", "abc", 3}, {"OnXyzw", "OnHit", 3}, {"a", "abcdefgh", 3},
    };
    for (const DistanceCase& c : cases) EXPECT_EQ(boundedEditDistance(c.a, c.b, 2), c.distance) << c.a << " " << c.b;
}

// The path in a cycle message begins and ends with the trait being checked, as in A: B: A. A
// method that a supertrait also declares must keep its parameter count, but parameter names are
// free: M(x) may stand for M(a). An engine role such as Hero can be a component's host but not a
// supertrait.
TEST(CheckTraitDeclarations, SupertraitsCyclesAndArities) {
    expectCheckCases({
        {"use foundation;\ntrait T : Hero { }", "a.hvs:2: Hero is a role the engine grants: write for Hero"},
        {"trait T : foundation::Monitor { }", "ok"},
        {"trait T : fighter { }", "ok"},
        {"trait T : Missing { }", "a.hvs:1: trait T: no trait Missing"},
        {"trait A : A { }", "a.hvs:1: trait A: a trait can't be its own supertrait (A: A)"},
        {"trait A : B { }\ntrait B : A { }", "a.hvs:1: trait A: a trait can't be its own supertrait (A: B: A)"},
        // Checking A walks B and C and skips B the second time; B reports.
        {"trait A : B { }\ntrait B : C { }\ntrait C : B { }", "a.hvs:2: trait B: a trait can't be its own supertrait (B: C: B)"},
        {"trait S { fn M(a, b); }\ntrait T : S {\n fn M(a); }", "a.hvs:2: T.M takes 2 parameters (as S.M), not 1"},
        {"trait S { fn M(a); }\ntrait T : S { fn M(); }", "a.hvs:2: T.M takes 1 parameter (as S.M), not 0"},
        {"trait S { fn M(a); }\ntrait T : S { fn M(x) { } }", "ok"},
    });
}

// Module m is opened in both files, so the fault has to name the file that holds the trait, b.hvs,
// and not the one where the module was first seen.
TEST(CheckTraitDeclarations, PlacedInTheTraitsOwnFile) {
    CheckedProject project({{"a.hvs", "module m { }"}, {"b.hvs", "module m {\n trait T : Nope { } }"}});
    EXPECT_EQ(project.check(), "b.hvs:2: trait T: no trait Nope");
}

TEST(CheckTraitDeclarations, LongChainsAndLatticesStayCheap) {
    // A chain far longer than any parse depth, and a lattice whose routes
    // double at every level: neither may recurse deeply or walk each route.
    std::string chain;
    // T0 derives from T1, T1 from T2 and so on up to T1000, which the line after the loop declares
    // without a supertrait to end the chain.
    for (int i = 0; i < 1000; ++i) chain += "trait T" + std::to_string(i) + " : T" + std::to_string(i + 1) + " { }\n";
    chain += "trait T1000 { }\n";
    EXPECT_EQ(checkOutcome(chain), "ok");
    std::string lattice;
    // Each of the 40 levels offers two ways down, so A0 reaches the bottom by 2^40 routes. A walk
    // that followed each one would not finish in useful time.
    for (int i = 0; i < 40; ++i)
        lattice += "trait A" + std::to_string(i) + " : A" + std::to_string(i + 1) + ", B" + std::to_string(i + 1) +
                   " { }\ntrait B" + std::to_string(i) + " : A" + std::to_string(i + 1) + ", B" + std::to_string(i + 1) +
                   " { }\n";
    // M's single body in A40 is reached over many routes but is still one default, so C must not
    // be told of a clash.
    lattice += "trait A40 { fn M() { } }\ntrait B40 { }\ncomponent C : A0 { }\n";
    EXPECT_EQ(checkOutcome(lattice), "ok");
    EXPECT_EQ(checkOutcome(lattice + "trait A41 : A0 { }\ntrait X : X { }\n"),
              "a.hvs:85: trait X: a trait can't be its own supertrait (X: X)");
}

// A role already implies its host kind, so Hero next to fighter is refused while Hero with Enemy
// is fine. An injected trait tied to a host kind must fit the component's hosts, where a derived
// kind fits a trait for its base: weapon fits a trait for Item. A component that names no host may
// still inject Healer.
TEST(CheckComponents, ForAndInjectsLists) {
    expectCheckCases({
        {"component C for Fighter { }", "a.hvs:1: C for Fighter: a host kind is lowercase: write for fighter"},
        {"component C for fightr { }", "a.hvs:1: C for fightr: no such host kind"},
        {"component C for Monitor { }", "a.hvs:1: C for Monitor: no such host kind"},
        {"component C for Hero { }", "ok"},
        {"component C for Hero, Enemy { }", "ok"},
        {"component C for Hero, fighter { }", "a.hvs:1: Hero already means fighter"},
        {"component C for item, active_anim { }", "ok"},
        {"use foundation;\ncomponent C : Hero { }", "a.hvs:2: Hero is a role the engine grants: write for Hero"},
        {"component C : Fighter { }", "a.hvs:1: no trait Fighter (Fighter is foundation's: write foundation::Fighter, or use foundation;)"},
        {"component W { }\ncomponent C : W { }", "a.hvs:2: W is a component, not a trait"},
        {"use foundation;\ntrait Healer : Fighter { }\ncomponent C for item : Healer { }", "a.hvs:3: C for item: Healer is for fighter"},
        {"use foundation;\ntrait Healer : Fighter { }\ncomponent C for item, weapon : Healer { }", "a.hvs:3: C for item, weapon: Healer is for fighter"},
        {"use foundation;\ntrait Healer : Fighter { }\ncomponent C : Healer { }", "ok"},
        {"use foundation;\ntrait Healer : Fighter { }\ncomponent C for Hero : Healer { }", "ok"},
        // A trait for actor fits a fighter, since Fighter derives from Actor.
        {"use foundation;\ntrait Walker : Actor { }\ncomponent C for fighter : Walker { }", "ok"},
        {"use foundation;\ntrait Walker : Item { }\ncomponent C for weapon : Walker { }", "ok"},
    });
}

// A wrong count in the component's own method is reported at that method's line. When two injected
// traits disagree, the fault stands at the component, and the trait listed first sets the count:
// S.M takes 1, so T.M with 2 is the one named.
TEST(CheckComponents, RequiredMembersAndArities) {
    expectCheckCases({
        {"trait T { fn M(); }\ncomponent C : T { fn M() { } }", "ok"},
        {"trait T { fn M(a); }\ncomponent C : T {\n fn M() { } }", "a.hvs:3: C.M takes 1 parameter (as T.M), not 0"},
        // Two traits that disagree on a member no component defines.
        {"trait S { fn M(a); }\ntrait T { fn M(a, b) { } }\ncomponent C : S, T { }",
         "a.hvs:3: T.M takes 1 parameter (as S.M), not 2"},
        {"trait T { fn M(); }\ncomponent C for fighter : T { fn OnHit(a, w, x) { } }", "a.hvs:2: C: no M() (required by T)"},
    });
}

// A parameter's default must fit its declared type wherever the function is.
TEST(CheckFiles, ParameterDefaultsFitTheirTypes) {
    // In the last source c has no declared type, so its string default has nothing to conflict
    // with.
    expectCheckCases({
        {"component C { fn M(a: int = \"x\") { } }", "a.hvs:1: a: expected int"},
        {"module m {\nfn M(a: int = \"x\") { } }", "a.hvs:2: a: expected int"},
        {"trait T {\nfn M(a: int = \"x\") { } }", "a.hvs:2: a: expected int"},
        {"module m { fn M(a: int = 3, b: string = \"x\", c = \"y\") { } }", "ok"},
    });
}

// Parameter names are matched without regard to case, and the message uses the trait's spelling,
// hp, even when the component wrote HP. A var may not take over a trait's param, but another param
// may restate it and add a default.
TEST(CheckComponents, ParameterMerge) {
    expectCheckCases({
        {"trait T { param hp; }\ncomponent C : T {\n var hp; }", "a.hvs:3: C: hp is a param of T"},
        {"trait T { param hp; }\ncomponent C : T {\n var HP; }", "a.hvs:3: C: hp is a param of T"},
        {"trait T { param hp; }\ncomponent C : T { param HP = 4; }", "ok"},
    });
}

// Flattens a stored layout to one line for comparison. A method prints as name/trait, with "-" for
// one the component defines itself; a parameter prints "(var)", then "=" if it has a default, then
// ":" and its type if one was written. A component without a stored layout gives "none".
std::string layoutText(CheckedProject& project, std::string_view component) {
    const ComponentDecl* decl = project.registry.components.at(std::string(component));
    const ComponentLayout* layout = findComponentLayout(project.registry, decl);
    if (layout == nullptr) return "none";
    std::string out = "closure:";
    for (const TraitRef& ref : layout->closure) out += " " + std::string(ref.name);
    out += " methods:";
    for (const MethodBinding& b : layout->methods)
        out += " " + std::string(b.function->name) + "/" + (b.trait ? std::string(b.trait->name) : "-");
    out += " params:";
    for (const FieldDecl& f : layout->params)
        out += " " + std::string(f.name) + (f.isVar ? "(var)" : "") + (f.defaultValue ? "=" : "") +
               (f.typeText.empty() ? "" : ":" + std::string(f.typeText));
    return out + " roles:" + std::to_string(layout->roleMask);
}

TEST(CheckComponents, StoredLayouts) {
    // Base's speed has no type and Top restates it as float Speed, yet the layout shows plain
    // speed: between traits the deeper declaration stands. Only the component's own param replaces
    // the type, which is how hp goes from int to float.
    CheckedProject project({{"a.hvs",
                             "trait Base { param int hp; param speed; fn M() { } }\n"
                             "trait Top : Base { param float Speed; param reach; fn N() { } }\n"
                             "component C for Hero, Enemy : Top {\n"
                             " param float HP = 2.0; var armor; param extra; fn OnHit(a, w, x) { } }\n"
                             "component D for Hero { }\ncomponent E { }\ncomponent F for fightr { }"}});
    // The check has to run before any layout is read, since it stores them. F's fault ends it, but
    // the components checked before F keep their layouts.
    EXPECT_EQ(project.check(), "a.hvs:7: F for fightr: no such host kind");
    // The deepest supertrait's parameters first; a param HP of the component
    // keeps the trait's spelling and takes the component's type and default.
    EXPECT_EQ(layoutText(project, "C"),
              "closure: Hero Fighter Actor Object Enemy Top Base methods: OnHit/- N/Top M/Base "
              "params: hp=:float speed reach armor(var) extra roles:3");
    // D has only Hero and gets mask 1, while C has Hero and Enemy and gets 3, so each role sets a
    // bit of its own.
    EXPECT_EQ(layoutText(project, "D"), "closure: Hero Fighter Actor Object methods: params: roles:1");
    EXPECT_EQ(layoutText(project, "E"), "closure: methods: params: roles:0");
    EXPECT_EQ(layoutText(project, "F"), "none");
}

// The deepest text of a nesting form that the parser still accepts.
std::string deepestAccepted(const std::function<std::string(int)>& form) {
    // Binary search for the largest accepted n between 1 and 4096. It relies on acceptance being
    // monotone: once a depth is refused, deeper ones are refused too.
    int low = 1, high = 4096;
    while (low < high) {
        // Rounding up keeps the loop moving. With low 1 and high 2, rounding down would give mid
        // 1, and setting low to mid would repeat forever.
        const int mid = (low + high + 1) / 2;
        if (test::parseOutcome(form(mid), "a.hvs") == "ok") low = mid;
        else high = mid - 1;
    }
    // Both bounds guard the search itself. Ending at 4096 would mean no limit was met, and ending
    // near 1 would mean the form was refused for some reason other than depth.
    EXPECT_LT(low, 4096) << "the parser caps this form";
    EXPECT_GT(low, 100) << "deep forms parse";
    return form(low);
}

// Takes each form at the greatest depth the parser lets through, so the checker's own walk over
// the tree must cope with it. The forms are nested call arguments, nested lists and nested
// modules.
TEST(CheckFiles, DeepestTreesTheParserAccepts) {
    const std::function<std::string(int)> forms[] = {
        [](int n) {
            // For n of 2 the call reads F(g(x = g(x = ~s"boom")));, with each round adding one
            // opening and one closing parenthesis.
            std::string t = "module m {\nF(";
            for (int i = 0; i < n; ++i) t += "g(x = ";
            t += "~s\"boom\"";
            for (int i = 0; i < n; ++i) t += ")";
            return t + ");\n}";
        },
        [](int n) { return "F(" + std::string(n, '[') + "1" + std::string(n, ']') + ");"; },
        [](int n) {
            // The unknown supertrait sits in the innermost module, so getting its fault back shows
            // that the check reached the bottom.
            std::string t;
            for (int i = 0; i < n; ++i) t += "module m" + std::to_string(i) + " { ";
            t += "trait T : Nope { } ";
            for (int i = 0; i < n; ++i) t += "} ";
            return t;
        },
    };
    // Matched to forms by index, so the two arrays must stay in the same order.
    const char* expected[] = {"ok", "ok", "a.hvs:1: trait T: no trait Nope"};
    for (std::size_t i = 0; i < std::size(forms); ++i) EXPECT_EQ(checkOutcome(deepestAccepted(forms[i])), expected[i]) << i;
}

// A faulty file is dropped and the rest are checked again, because what was dropped may have held
// declarations that others use. The expected order shows the restart: once a.hvs is gone, c.hvs is
// looked at again and fails before b.hvs has its turn.
TEST(CheckFiles, PassesDropFaultyFilesAndCheckAgain) {
    CheckedProject project({
        {"c.hvs", "trait X : lib::Base { }"},
        {"a.hvs", "module lib { trait Base { }\n component W for fighter { fn OnHti() { } }\n component Bad for fightr { } }"},
        {"b.hvs", "\ntrait U : Nope { }"},
        {"d.hvs", "component D for fighter { fn OnHti() { } }"},
    });
    ASSERT_EQ(project.setupError, "");
    // Carried from call to call. It starts at 0 here, and the second call below receives the value
    // the first one left, which tells it that nothing is new.
    std::size_t checked = 0;
    std::vector<ScriptDiagnostic> dropped;
    ASSERT_TRUE(checkRegisteredFiles(project.registry, project.arena, project.hooks, checked, &dropped));
    std::vector<std::string> faults;
    for (const ScriptDiagnostic& d : dropped) faults.push_back(std::string(d.file) + ":" + std::to_string(d.line) + ": " + d.message);
    // c.hvs passed the first pass, but its base went with a.hvs.
    EXPECT_EQ(faults, (std::vector<std::string>{"a.hvs:3: Bad for fightr: no such host kind", "c.hvs:1: trait X: no trait lib::Base",
                                                "b.hvs:2: trait U: no trait Nope"}));
    // Of the four sources only d.hvs is left; the entry before it was not among them and comes
    // with the project's setup.
    ASSERT_EQ(project.registry.files.size(), 2u);
    EXPECT_EQ(project.registry.files[1].fileName, "d.hvs");
    EXPECT_EQ(checked, 2u);
    // Only the warning of the file that stayed is kept.
    EXPECT_EQ(project.warnings(), (std::vector<std::string>{"d.hvs:1: OnHti: no event of fighter (OnHit?) [OnHti|fighter|OnHit]"}));
    EXPECT_EQ(project.registry.savedWarningCount, 1u);
    // Nothing left to check: a later pass changes nothing.
    ASSERT_TRUE(checkRegisteredFiles(project.registry, project.arena, project.hooks, checked, &dropped));
    EXPECT_EQ(dropped.size(), 3u);
    EXPECT_EQ(project.warnings().size(), 1u);
}

// Keeps only supertraits declared in script. A named engine reference has no declaration to
// follow, so it can't be part of a route back to the start.
std::vector<const TraitDecl*> projectSupers(CheckContext& context, const TraitDecl& trait) {
    std::vector<const TraitDecl*> out;
    for (const TraitRef& ref : supertraitRefs(context, TraitRef{trait.name, TraitRefKind::declaration, &trait}))
        if (ref.kind == TraitRefKind::declaration) out.push_back(ref.declaration);
    return out;
}

// The cycle walk as written out plainly: every route, the path only.
bool plainCycleWalk(CheckContext& context, const TraitDecl& start, const TraitDecl& current,
                    std::vector<std::string_view>& path, std::string& found) {
    // The path holds the names from the start to the current trait. For A : B and B : A it is A, B
    // when A turns up again, and found becomes "A: B: A".
    path.push_back(current.name);
    for (const TraitDecl* super : projectSupers(context, current)) {
        // Comes before the path test because the start is itself on the path; the other way round,
        // the cycle being looked for would be skipped as already visited.
        if (super == &start) {
            for (std::string_view name : path) found += std::string(name) + ": ";
            found += std::string(start.name);
            return true;
        }
        // A cycle that doesn't pass through the start is not this trait's to report, and following
        // it would recurse without end.
        if (std::find(path.begin(), path.end(), super->name) != path.end()) continue;
        if (plainCycleWalk(context, start, *super, path, found)) return true;
    }
    // Removes the trait on the way back so that a sibling route doesn't see it as visited. Trying
    // each route again costs more time, which is acceptable only because the graphs compared are
    // tiny.
    path.pop_back();
    return false;
}

// Each supertrait name is resolved once per pass, and the components that
// inject the chain's top share one walk of its closure.
TEST(CheckFiles, AChainOfTraitsIsResolvedOnce) {
    // Runs the same chain with and without members: the amount of lookup and walking must not
    // depend on whether the traits have methods.
    for (const bool members : {false, true}) {
        CheckedProject project({{"chain.hvs", testing::traitChainText(1000, 200, members)}});
        ASSERT_EQ(project.setupError, "");
        // One pass object serves every file and module. Created inside the loop, it would lose
        // both its kept results and the counts read below.
        TraitPass pass;
        for (const ScriptFile& file : project.registry.files)
            ASSERT_TRUE(checkModule(project.registry, project.arena, project.hooks, project.diagnostic, file, pass))
                << project.diagnostic.message;
        // Each of the 1000 traits except the root T0 names one supertrait, which makes 999
        // lookups.
        EXPECT_EQ(pass.supertraitLookups, 999u) << members;
        // No trait's check reads its closure (its members' names are its
        // own); the top's is walked once for all components.
        EXPECT_EQ(pass.closureWalks, 1u) << members;
        ASSERT_EQ(project.registry.componentLayouts.size(), 200u);
        for (const auto& [component, layout] : project.registry.componentLayouts) {
            // The top is T999 in this chain and the root is T0, the reverse of the numbering in
            // the long chain test above. The closure begins with the injected trait itself.
            ASSERT_EQ(layout->closure.count, 1000u);
            EXPECT_EQ(layout->closure[0].name, "T999");
            EXPECT_EQ(layout->closure[999].name, "T0");
            EXPECT_EQ(layout->methods.count, members ? 1000u : 0u);
        }
    }
}

TEST(CheckTraitDeclarations, CycleWalkReportsWhatThePlainWalkReports) {
    // The walk skips traits already walked to the end; on random graphs it
    // must still find the same cycles with the same paths.
    std::mt19937 random(7);
    // The seed is constant and numbers are taken with % instead of a library distribution, so the
    // same graphs come up on every platform and a failure can be repeated.
    for (int round = 0; round < 1000; ++round) {
        const int count = 2 + static_cast<int>(random() % 8);
        std::string text;
        for (int i = 0; i < count; ++i) {
            std::vector<int> supers;
            // Up to four supertraits per trait among 2 to 9 traits, with repeats dropped. A trait
            // may draw itself or a later one, which is what produces self-cycles and longer
            // cycles.
            for (int j = static_cast<int>(random() % 5); j > 0; --j) {
                const int super = static_cast<int>(random() % static_cast<unsigned>(count));
                if (std::find(supers.begin(), supers.end(), super) == supers.end()) supers.push_back(super);
            }
            text += "trait T" + std::to_string(i);
            for (std::size_t j = 0; j < supers.size(); ++j) text += (j == 0 ? " : T" : ", T") + std::to_string(supers[j]);
            text += " { }\n";
        }
        CheckedProject project(std::vector<test::CheckSource>{{"a.hvs", text}});
        ASSERT_EQ(project.setupError, "") << text;
        CheckContext context;
        context.registry = &project.registry;
        context.diagnostic = &project.diagnostic;
        // Each trait serves once as the start, since the walk reports only cycles that lead back
        // to the trait it began with.
        for (int i = 0; i < count; ++i) {
            const TraitDecl* trait = project.registry.traits.at("T" + std::to_string(i));
            std::vector<std::string_view> plainPath;
            std::string found;
            std::string expected;
            if (plainCycleWalk(context, *trait, *trait, plainPath, found))
                expected = "trait T" + std::to_string(i) + ": a trait can't be its own supertrait (" + found + ")";
            std::vector<std::string_view> path;
            auto status = checkSupertraitCycle(context, *trait, *trait, path);
            // The message is read only after a failure. On success the shared diagnostic may still
            // hold the text of an earlier trait, so an empty string is compared instead.
            ASSERT_EQ(status ? std::string() : project.diagnostic.message, expected) << text << "checking T" << i;
        }
    }
}

// A pass answers a trait's check from what it keeps of the supertraits and
// walks the closure only when something reads it. On random graphs of traits
// with members and bodies that call them, each trait's check says what a
// check without a pass says, warnings included.
TEST(CheckTraitDeclarations, APassChecksEachTraitAsAFreshCheckDoes) {
    std::mt19937 random(11);
    // Gives 0 to n - 1 and needs n above zero, which is why below(i) further down is reached only
    // when i > 0.
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Few names over many traits make overrides, clashes and count mismatches likely. OnHit is a
    // real event and OnHt is one edit away from it, so warnings can occur too.
    const char* const names[] = {"A", "B", "OnHit", "OnHt", "OnStart"};
    const char* const foundationTraits[] = {"Fighter", "Actor", "Item"};
    int faults = 0;
    int checks = 0;
    for (int round = 0; round < 400; ++round) {
        const int count = 2 + below(6);
        std::string text = "use foundation;\n";
        for (int i = 0; i < count; ++i) {
            text += "trait T" + std::to_string(i);
            std::vector<std::string> supers;
            // One pick in six is an engine trait. Of the others, one in eight may be any trait,
            // itself included, and the rest are earlier ones. The first trait has none before it
            // and falls back to an engine trait.
            for (int j = below(3); j > 0; --j) {
                // Mostly earlier traits, so that most graphs have no cycle.
                std::string super = below(6) == 0   ? foundationTraits[below(3)]
                                    : below(8) == 0 ? "T" + std::to_string(below(count))
                                    : i > 0         ? "T" + std::to_string(below(i))
                                                    : std::string(foundationTraits[below(3)]);
                if (std::find(supers.begin(), supers.end(), super) == supers.end()) supers.push_back(super);
            }
            for (std::size_t j = 0; j < supers.size(); ++j) text += (j == 0 ? " : " : ", ") + supers[j];
            text += " {\n";
            std::vector<std::string> taken;
            // Draws up to two methods. A name already taken is skipped, so that a trait never
            // declares the same method twice.
            for (int j = below(3); j > 0; --j) {
                const std::string name = names[below(5)];
                if (std::find(taken.begin(), taken.end(), name) != taken.end()) continue;
                taken.push_back(name);
                std::string params;
                for (int k = below(4); k > 0; --k) params += std::string(params.empty() ? "" : ", ") + "p" + std::to_string(k);
                text += "    fn " + name + "(" + params + ")";
                // About a quarter of the methods have no body and so become requirements for
                // subtraits.
                if (below(4) == 0) {
                    text += ";\n";
                    continue;
                }
                std::string args;
                // Calls pass up to two arguments while methods take up to three parameters, and
                // the called name may not exist in the trait, so bodies can be at fault as well as
                // declarations.
                for (int k = below(3); k > 0; --k) args += std::string(args.empty() ? "" : ", ") + std::to_string(k);
                text += below(2) == 0 ? " { }\n" : " { return " + std::string(names[below(5)]) + "(" + args + "); }\n";
            }
            text += "}\n";
        }
        CheckedProject project(std::vector<test::CheckSource>{{"a.hvs", text}});
        // A graph that can't be set up is left out and counts in neither tally.
        if (!project.setupError.empty()) continue;
        // Shared by all traits of this graph, so later checks are answered from what earlier ones
        // left behind. That reuse is what the comparison tests.
        TraitPass pass;
        for (const ScriptModule* module : project.registry.files.back().modules) {
            for (const TraitDecl* trait : module->traits) {
                // Runs one trait's check and returns the verdict with its warnings as text. The
                // context is new each time, so the two runs for a trait differ only in whether a
                // pass is given.
                auto outcome = [&](TraitPass* kept) {
                    CheckContext context;
                    context.registry = &project.registry;
                    context.allocator = &project.arena;
                    context.hooks = &project.hooks;
                    context.diagnostic = &project.diagnostic;
                    context.module = module;
                    context.file = "a.hvs";
                    context.traitPass = kept;
                    // Warnings pile up in the registry, so they are cleared first; otherwise the
                    // second run would also list those of the first.
                    project.registry.warnings.clear();
                    std::string said = checkTrait(context, *trait)
                                           ? std::string("ok")
                                           : std::to_string(project.diagnostic.line) + ": " + project.diagnostic.message;
                    for (const ScriptDiagnostic& warning : project.registry.warnings)
                        said += "\nwarning " + std::to_string(warning.line) + ": " + warning.message;
                    return said;
                };
                const std::string fresh = outcome(nullptr);
                ASSERT_EQ(outcome(&pass), fresh) << text << "checking " << trait->name;
                // Warning lines may follow the verdict, so a passing trait is recognised by its
                // "ok" at the start and not by the whole string.
                faults += fresh.starts_with("ok") ? 0 : 1;
                ++checks;
            }
        }
    }
    // Both answers are common among the cases.
    EXPECT_GT(faults, checks / 10);
    // Together with the line before, this requires more than a tenth of the checks on each side.
    // If the generator drifted to nearly all passes or nearly all faults, the comparison would
    // prove little.
    EXPECT_GT(checks - faults, checks / 10);
}

}  // namespace
}  // namespace halvren::script::runtime
