#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/check/check_module.h"
#include "script/check/check_traits.h"
#include "support/script_check.h"

namespace halvren::script {
namespace {

using test::CheckedProject;
using test::checkOutcome;

struct Case {
    const char* text;
    const char* expected;
};

void expectCases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(checkOutcome(c.text), c.expected) << c.text;
}

TEST(CheckFiles, UsesPassOrFailAtLineZero) {
    expectCases({
        {"use foundation;\nfn F() { }", "ok"},
        {"use fighter;", "ok"},
        {"\n\nuse Foundation;", "a.hvs:0: use Foundation: no such namespace"},
        {"module m {\n use nowhere;\n}", "a.hvs:0: use nowhere: no such namespace"},
    });
    CheckedProject project({{"a.hvs", "use a;"}, {"b.hvs", "module a::b { }"}});
    EXPECT_EQ(project.check(), "ok");
}

TEST(CheckFiles, FoundationToldByItsFlagNotItsName) {
    CheckedProject project({{"engine.hvs", "use nowhere;"}});
    EXPECT_EQ(project.check(), "engine.hvs:0: use nowhere: no such namespace");
    EXPECT_EQ(checkOutcome(""), "ok");
}

TEST(CheckFiles, FaultsInTheFixedOrder) {
    // The trait's fault comes first in the text, the component's later: the
    // trait is still reported first, and a later module is not looked at.
    expectCases({
        {"component C for fightr { }\ntrait T : Nope { }", "a.hvs:2: trait T: no trait Nope"},
        {"trait T : Nope { }\nmodule m { use nowhere; }", "a.hvs:1: trait T: no trait Nope"},
    });
}

TEST(CheckTraits, LookupOrder) {
    struct LookupCase {
        const char* module;
        std::vector<std::string_view> uses;
        const char* name;
        const char* expected;  // "named X", "decl m::X", or "none"
    };
    CheckedProject project({{"a.hvs", "trait T { }\nmodule m { trait T { } trait Fighter { } }\nmodule n { trait U { } }"}});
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
        Span<std::string_view> uses{const_cast<std::string_view*>(c.uses.data()), static_cast<std::uint32_t>(c.uses.size())};
        auto ref = lookupTrait(context, c.module, uses, c.name);
        std::string got = "none";
        if (ref && ref->kind == TraitRefKind::named) got = "named " + std::string(ref->name);
        if (ref && ref->kind == TraitRefKind::declaration)
            got = "decl " + std::string(ref->declaration->module) + "::" + std::string(ref->name);
        EXPECT_EQ(got, c.expected) << c.module << " " << c.name;
    }
}

TEST(CheckTraits, NamesThatAreNoTrait) {
    expectCases({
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

std::string closureText(const std::vector<TraitRef>& closure) {
    std::string out;
    for (const TraitRef& ref : closure) out += std::string(out.empty() ? "" : " ") + std::string(ref.name);
    return out;
}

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
    EXPECT_EQ(closureHostKind(closure), "fighter");

    std::vector<TraitRef> hero;
    addTraitClosure(context, hero, TraitRef{"Hero", TraitRefKind::named, nullptr});
    EXPECT_EQ(closureText(hero), "Hero Fighter Actor Object");
    EXPECT_EQ(closureHostKind(hero), "fighter");
    std::vector<TraitRef> base;
    const TraitDecl* b = project.registry.traits.at("Base");
    addTraitClosure(context, base, TraitRef{b->name, TraitRefKind::declaration, b});
    EXPECT_EQ(closureHostKind(base), "");
}

TEST(CheckTraits, TraitRefEquality) {
    int a = 0, b = 0;
    const auto* da = reinterpret_cast<const TraitDecl*>(&a);
    const auto* db = reinterpret_cast<const TraitDecl*>(&b);
    EXPECT_TRUE(sameTraitRef({"X", TraitRefKind::declaration, da}, {"Y", TraitRefKind::declaration, da}));
    EXPECT_FALSE(sameTraitRef({"X", TraitRefKind::declaration, da}, {"X", TraitRefKind::declaration, db}));
    EXPECT_TRUE(sameTraitRef({"X", TraitRefKind::named, nullptr}, {"X", TraitRefKind::named, da}));
    EXPECT_FALSE(sameTraitRef({"X", TraitRefKind::named, nullptr}, {"X", TraitRefKind::component, nullptr}));
    EXPECT_FALSE(sameTraitRef({"X", TraitRefKind::named, nullptr}, {"x", TraitRefKind::named, nullptr}));
}

TEST(CheckTraits, MemberDefaults) {
    expectCases({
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

}  // namespace
}  // namespace halvren::script
