/*
 * Tests two questions asked of compiled function bodies: which names a body uses before something
 * ends the walk, and whether a statement sets a class variable to a constant. A fixture loads a
 * class from text and compiles its function f, and the queries then run over the resulting
 * statements. The last test guards the symbol lookup used along the way.
 */
#include "classic/classic_queries.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classic/class_loading.h"
#include "classic/classic_compiler.h"
#include "script/symbols.h"
#include "support/classic_tree.h"
#include "support/script_rig.h"

namespace halvren::classic {
namespace {

// The constructor gives up at the first step that fails and leaves f null, so a test must check f
// before touching the body or cls.
struct Compiled {
    script::runtime::ScriptRuntime runtime;
    testing::ClassicFiles files;
    ClassicFunctionCompiler compiler;
    script::runtime::ScriptClass* cls = nullptr;
    const script::ScriptFunction* f = nullptr;
    Compiled(std::string_view path, std::string_view text) {
        files.install(runtime);
        runtime.classicCompiler = &compiler;
        files.add("Fighter.s", "int hp;\n");
        files.add(path, text);
        auto loaded = loadClass(runtime, path);
        if (!loaded) return;
        cls = *loaded;
        script::runtime::FunctionSlot* slot = cls->functions.find(*script::internName("f"));
        if (slot == nullptr) return;
        auto compiled = script::runtime::compileFunction(runtime, *slot);
        if (compiled) f = *compiled;
    }
};

// The walk gathers names that are not locals, on both sides of assignments and in both branches of
// an if. A call, a return or a failed include stops it, so x = 1; g(); y = 2; reports x alone and
// says it stopped.
TEST(ClassicQueries, BodyNamesUntilTheWalkStops) {
    struct Case {
        const char* body;
        const char* names;
        bool stop;
    };
    const Case cases[] = {
        {"x = 1; y = x;", "x y", false},
        {"int i; i = a + -b; if (c) { d = 1; } else { e = 2; }", "a b c d e", false},
        {"x = 1; g(); y = 2;", "x", true},
        {"x = 1; return 0; y = 2;", "x", true},
        {"x = (y = 2) && !z;", "x y z", false},
        {"x = 1;\n#include none.ss\ny = 2;", "x", true},
    };
    for (const Case& c : cases) {
        Compiled k("classes/t.cls", std::string("function f() {\n") + c.body + "\n}");
        ASSERT_NE(k.f, nullptr) << c.body;
        NameSet set;
        auto stop = collectBodyNames(set, k.f->body);
        ASSERT_TRUE(stop);
        std::vector<std::string> names;
        for (script::SymbolId id : set) names.emplace_back(script::symbolName(id));
        // The set holds symbol ids, so sorting by spelling keeps the comparison independent of the
        // order in which names were interned.
        std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
        EXPECT_EQ(joined, c.names) << c.body;
        EXPECT_EQ(*stop, c.stop) << c.body;
    }
}

// An assignment counts when its target is a variable the class declares and its value is a literal
// with at most one minus sign: -5 is accepted, -(-1) is not. A local of the same name hides the
// class variable. prFire is reported under the name resist_fire.
TEST(ClassicQueries, ClassVariableInitializers) {
    struct Case {
        const char* statement;
        const char* answer;
    };
    const Case cases[] = {
        {"prFire = -5;", "resist_fire -5 2"},
        {"prFire = a;", "none"},
        {"hp = 2.5;", "hp 2.5 2"},
        {"hp = \"x\";", "hp \"x\" 2"},
        {"undeclared = 1;", "none"},
        {"hp = -(-1);", "none"},
        {"int hp; hp = 1;", "none"},
    };
    for (const Case& c : cases) {
        Compiled k("classes/a.ftr",
                   std::string("#include Fighter.s\nint prFire;\nfunction f() { ") + c.statement + " }");
        ASSERT_NE(k.f, nullptr) << c.statement;
        std::string answer = "none";
        for (const script::ScriptStatement& statement : k.f->body) {
            // The 7 is an arbitrary tag that must come back unchanged in the result.
            const ClassVarInitializer found = findClassVarInitializer(statement, *k.cls, 7);
            if (!found.present) continue;
            answer = std::string(found.name) + " " + test::valueString(found.value) + " " +
                     std::to_string(found.fileKind);
            EXPECT_EQ(found.tag, 7u);
            EXPECT_EQ(found.sourceFile, "classes/a.ftr");
            EXPECT_NE(found.valueSpan, 0u);
        }
        EXPECT_EQ(answer, c.answer) << c.statement;
    }
}

TEST(ClassicQueries, LookupNeverInterns) {
    // If the first lookup had interned the name, the second would find it. The spelling therefore
    // must not be used anywhere else in this test program.
    EXPECT_FALSE(script::lookupSymbol("never_used_by_any_script_q1"));
    EXPECT_FALSE(script::lookupSymbol("never_used_by_any_script_q1"));
}

}  // namespace
}  // namespace halvren::classic
