/*
 * Runs the classic function compiler from script text to result. A fixture registers script files
 * under paths, loads a class from them, finds one function's slot and compiles it. The tests then
 * compare the printed statement tree, the source spans or the value a call returns. Includes get
 * the closest look: how they are inlined, what a missing one does, and how nesting and repetition
 * are bounded. The class must be loaded before its slot can be compiled, and a call needs an
 * object created from the slot's owner.
 */
#include "classic/classic_compiler.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classic/class_loading.h"
#include "script/runtime/object.h"
#include "script/symbols.h"
#include "support/classic_tree.h"
#include "support/script_rig.h"
#include "support/script_tree.h"

namespace halvren::classic {
namespace {

using script::ScriptValue;

// The runtime keeps the address of this struct's own compiler member, so an instance must stay
// where it was built and not be copied or moved. Tests that loop over cases build a new one per
// case, because the cases reuse the same path and would otherwise meet an already loaded class.
struct Compiler {
    script::runtime::ScriptRuntime runtime;
    testing::ClassicFiles files;
    ClassicFunctionCompiler compiler;
    Compiler() {
        files.install(runtime);
        runtime.classicCompiler = &compiler;
        // Gives the .wpn case its base file: with Weapon.s included, the name type is a declared
        // class variable, which the expected tree shows as resolving to damage_kind.
        files.add("Weapon.s", "int type;\n");
    }
    // Loads the class, then looks the function name up without interning it, so a name that no
    // script has used gives null just like a function the class lacks. EXPECT_TRUE does not leave
    // the method, hence the separate check before the result is dereferenced.
    script::runtime::FunctionSlot* slotOf(std::string_view path, std::string_view function) {
        auto cls = loadClass(runtime, path);
        EXPECT_TRUE(cls) << errorName(cls.error()) << " " << runtime.diagnostic.message;
        if (!cls) return nullptr;
        auto id = script::lookupSymbol(function);
        return id ? (*cls)->functions.find(*id) : nullptr;
    }
    // Goes through slotOf and compiles that slot directly, without calling the function. A failed
    // load, an unknown function and a failed compile all come back as null, so callers must test
    // the pointer before use.
    const script::ScriptFunction* compile(std::string_view path, std::string_view function = "f") {
        script::runtime::FunctionSlot* slot = slotOf(path, function);
        if (slot == nullptr) return nullptr;
        auto compiled = script::runtime::compileFunction(runtime, *slot);
        EXPECT_TRUE(compiled) << errorName(compiled.error());
        return compiled ? *compiled : nullptr;
    }
    // The placeholder makes a failed compile show up as a tree mismatch instead of a null
    // dereference.
    std::string tree(std::string_view path, std::string_view function = "f") {
        const script::ScriptFunction* f = compile(path, function);
        return f ? test::statementsTree(f->body) : "<not compiled>";
    }
};

// In the expected trees $0 is local slot 0. Slots are numbered in order of declaration with
// parameters first, so in f(int p, string s) p is $0 and s is $1. An operator inside a (classic
// ...) node is the classic form, while a bare one such as (+ $0 1) is the ordinary node.
struct TreeCase {
    const char* path;
    const char* text;
    const char* tree;
    const char* hvs;  // the same body in classic:: forms, or null
};

// Operand types known at compile time choose between the two kinds of node. With int a and b, a ==
// b gives the plain (== $0 $1) but a != b gives (classic ne $0 $1). With floats, < stays plain
// while == and <= turn classic. Names that are not locals have no known type, so a + 1 on such a
// name is a classic add, and a condition on one is wrapped in truthy.
TEST(ClassicCompiler, BodiesCompileToStatementsAndNodes) {
    // Declarations outlive their braces: after { int k; } the statement k = 1 still writes $0. An
    // int m in both branches of an if shares one slot and is used directly afterwards. A t
    // declared in one branch alone becomes (classic-name "t" $0), carrying both name and slot. If
    // the branch redeclares an int a as float, the slot stays the same but its type is no longer
    // certain, so a + 1 becomes a classic add. A bare return produces no statement.
    const TreeCase cases[] = {
        {"t.cls", "function f() { int i; i = i + 1; }", "(var $0 int) (= $0 (+ $0 1))", nullptr},
        {"t.cls", "function f() { x = x + 1; }",
         "(= (classic-name \"x\") (classic add (classic-name \"x\") 1))",
         "{ classic::name(\"x\") = classic::add(classic::name(\"x\"), 1); }"},
        {"w.wpn", "#include Weapon.s\nfunction f() { type = 3; }", "(= (classic-name \"type\" -> damage_kind) 3)",
         nullptr},
        {"t.cls", "function f() { if (a) { int t; t = 1; } t = 2; }",
         "(if (classic truthy (classic-name \"a\")) ((var $0 int) (= $0 1)) ()) (= (classic-name \"t\" $0) 2)",
         nullptr},
        {"t.cls", "function f() { if (f) {} }", "(if (classic truthy (classic-name \"f\")) () ())",
         "{ if (classic::truthy(classic::name(\"f\"))) {} }"},
        {"t.cls", "function f() { float f; if (f) {} }", "(var $0 float) (if (classic truthy $0) () ())", nullptr},
        {"t.cls", "function f() { int f; if (f) {} }", "(var $0 int) (if $0 () ())", nullptr},
        {"t.cls", "function f() { int a; int b; a != b; a == b; }",
         "(var $0 int) (var $1 int) (expr (classic ne $0 $1)) (expr (== $0 $1))", nullptr},
        {"t.cls", "function f() { float a; float b; a == b; a < b; a <= b; }",
         "(var $0 float) (var $1 float) (expr (classic eq $0 $1)) (expr (< $0 $1)) (expr (classic le $0 $1))",
         nullptr},
        {"t.cls", "function f() { a < b; a + 1; }",
         "(expr (classic lt (classic-name \"a\") (classic-name \"b\"))) "
         "(expr (classic add (classic-name \"a\") 1))",
         nullptr},
        {"t.cls", "function f() { f() && g(); a && b; }",
         "(expr (classic and (call f) (call g))) "
         "(expr (and (classic truthy (classic-name \"a\")) (classic truthy (classic-name \"b\"))))",
         nullptr},
        {"t.cls", "function f() { int i; i && 1; }", "(var $0 int) (expr (and $0 1))", nullptr},
        {"t.cls", "function f() { return; return 0; }", "(return 0)", nullptr},
        {"t.cls", "function f() { int i; float g; string s; -i; -g; -s; !i; !s; }",
         "(var $0 int) (var $1 float) (var $2 string) (expr (neg $0)) (expr (neg $1)) "
         "(expr (classic neg $2)) (expr (not $0)) (expr (classic not $2))",
         nullptr},
        {"t.cls", "function f() { y = x = 2; this; }",
         "(= (classic-name \"y\") (assign (classic-name \"x\") 2)) (expr (classic-name \"this\" this))", nullptr},
        {"t.cls", "function f() { { int k; } k = 1; if (q) int m; else int m; m = 2; }",
         "(var $0 int) (= $0 1) (if (classic truthy (classic-name \"q\")) ((var $1 int)) ((var $1 int))) (= $1 2)",
         nullptr},
        {"t.cls", "function f(int p, string s) { p = p * 2; s == p; }",
         "(= $0 (* $0 2)) (expr (classic eq $1 $0))", nullptr},
        {"t.cls", "function f() { int a; if (q) float a; a + 1; }",
         "(var $0 int) (if (classic truthy (classic-name \"q\")) ((var $0 float)) ()) "
         "(expr (classic add $0 1))",
         nullptr},
    };
    for (const TreeCase& c : cases) {
        Compiler k;
        const std::string path = std::string("classes/") + c.path;
        k.files.add(path, c.text);
        EXPECT_EQ(k.tree(path), c.tree) << c.text;
        // Where the body can also be written with classic:: forms, parsing that text must give the
        // identical tree, which ties the two notations together.
        if (c.hvs != nullptr) {
            EXPECT_EQ(test::parseBodyTree(c.hvs), c.tree) << c.hvs;
        }
    }
}

TEST(ClassicCompiler, StatementsCarryTheirSpans) {
    Compiler k;
    const std::string text = "function f() { x = 1 ; int i;\nif (i) { i = 2; } return i; }";
    k.files.add("classes/t.cls", text);
    const script::ScriptFunction* f = k.compile("classes/t.cls");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->body.count, 4u);
    // A span packs two text offsets into 64 bits, begin in the high half and end, exclusive, in
    // the low half. The first statement starts at offset 15 and is 7 characters long, so its span
    // is 15 << 32 | 22. Zero means no span.
    auto spanText = [&](std::uint64_t span) {
        if (span == 0) return std::string("<none>");
        return text.substr(span >> 32, (span & 0xFFFFFFFFu) - (span >> 32));
    };
    EXPECT_EQ(spanText(f->body[0].site->words[0]), "x = 1 ;");
    EXPECT_EQ(spanText(f->body[1].site->words[0]), "int i;");
    EXPECT_EQ(spanText(f->body[2].site->words[0]), "if (i) { i = 2; }");
    EXPECT_EQ(spanText(f->body[2].ops.ifStmt.thenBody[0].site->words[0]), "i = 2;");
    EXPECT_EQ(spanText(f->body[3].site->words[0]), "return i;");
    EXPECT_EQ(f->body[2].line, 2u);
    for (const auto& statement : f->body) {
        // The second word holds the span of an include directive. It stays zero here because these
        // statements were written in the class file itself.
        EXPECT_EQ(statement.site->words[1], 0u);
        EXPECT_EQ(statement.site->sourceFile, "classes/t.cls");
    }
    // x is assigned but never declared, so it takes no slot and i is the one local.
    EXPECT_EQ(f->localCount, 1u);
    EXPECT_EQ(f->localNames[0], "i");
}

// The included text joins the body as if typed there, so its int n gets slot 0 of f itself.
TEST(ClassicCompiler, BodyIncludesAreInlinedWithTheirSite) {
    Compiler k;
    const std::string text = "function f() {\n#include Part.ss\n}";
    k.files.add("classes/t.cls", text);
    k.files.add("Part.ss", "int n; n = 4;");
    const script::ScriptFunction* f = k.compile("classes/t.cls");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(test::statementsTree(f->body), "(var $0 int) (= $0 4)");
    // For an inlined statement the second word points at the directive in the including text,
    // while sourceFile names the included file in lower case. Together they lead from the
    // statement back to both places.
    const std::uint64_t site = f->body[1].site->words[1];
    EXPECT_EQ(text.substr(site >> 32, (site & 0xFFFFFFFFu) - (site >> 32)), "#include Part.ss");
    EXPECT_EQ(f->body[1].site->sourceFile, "part.ss");
}

// A missing include does not fail the compile. It becomes a fail statement at the directive's
// position, and the rest of the body is still compiled after it.
TEST(ClassicCompiler, AMissingIncludeFailsWhenRunAndIsLookedForAgain) {
    Compiler k;
    k.files.add("classes/t.cls", "function f() {\n#include Later.SS\nreturn 1; }");
    script::runtime::FunctionSlot* slot = k.slotOf("classes/t.cls", "f");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(k.tree("classes/t.cls"), "(fail ScriptNotFound \"later.ss\" 0 \"\") (return 1)");
    // The result holding the missing include is not kept on the slot, so a later call compiles
    // again. Were it stored, adding the file afterwards would change nothing.
    EXPECT_EQ(slot->compiled, nullptr);
    auto object = k.runtime.createObject("o", slot->owner);
    ASSERT_TRUE(object);
    auto id = *script::internName("f");
    auto failed = script::runtime::callByName(k.runtime, *object, id, "f", nullptr, 0);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), Error::ScriptNotFound);

    // With the file now present the same call compiles afresh. The inlined return 5 comes before
    // return 1, so 5 is the result, and this time the compiled function stays on the slot.
    k.files.add("later.ss", "return 5;");
    auto ran = script::runtime::callByName(k.runtime, *object, id, "f", nullptr, 0);
    ASSERT_TRUE(ran) << errorName(ran.error());
    EXPECT_EQ(ran->payload.i, 5);
    EXPECT_NE(slot->compiled, nullptr);
}

TEST(ClassicCompiler, SeventeenNestedIncludesCompileAndTheEighteenthIsACycle) {
    Compiler k;
    k.files.add("classes/t.cls", "function f() {\n#include i1.ss\n}");
    for (int i = 1; i <= 18; ++i)
        k.files.add("i" + std::to_string(i) + ".ss",
                    "x = " + std::to_string(i) + ";\n#include i" + std::to_string(i + 1) + ".ss\n");
    const script::ScriptFunction* f = k.compile("classes/t.cls");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->body.count, 18u);
    for (std::uint32_t i = 0; i < 17; ++i) EXPECT_EQ(f->body[i].kind, script::StatementKind::assignment);
    EXPECT_EQ(test::statementsTree({&f->body[17], 1}), "(fail IncludeCycle \"i18.ss\" 0 \"\")");
}

TEST(ClassicCompiler, ABodyIncludingOneFileManyTimesAtEveryLevelStopsAtACountOfExpansions) {
    // Ten includes of the next file at each of 16 levels would be 10^16
    // expansions; the count ends the compile after kMaxIncludeExpansions.
    Compiler k;
    k.files.add("classes/t.cls", "function f() {\n#include w1.ss\n}");
    // The chain ends at w16.ss, 16 files deep. That is within the 17 nested includes that compile,
    // so the depth limit cannot be what stops this body.
    for (int i = 1; i < 16; ++i) {
        std::string text;
        for (int n = 0; n < 10; ++n) text += "#include w" + std::to_string(i + 1) + ".ss\n";
        k.files.add("w" + std::to_string(i) + ".ss", text);
    }
    k.files.add("w16.ss", "x = 1;");
    script::runtime::FunctionSlot* slot = k.slotOf("classes/t.cls", "f");
    ASSERT_NE(slot, nullptr);
    auto object = k.runtime.createObject("o", slot->owner);
    ASSERT_TRUE(object);
    auto failed = script::runtime::callByName(k.runtime, *object, *script::internName("f"), "f", nullptr, 0);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), Error::IncludeCycle);
    // Past the count each include left becomes one fault, expanding nothing.
    ASSERT_NE(slot->compiled, nullptr);
    // Unlike a missing file, an exhausted count leaves the compiled function on the slot, so its
    // statements can be counted here. Each comparison adds 0 or 1.
    std::uint32_t assignments = 0, faults = 0;
    for (const auto& statement : slot->compiled->body) {
        assignments += statement.kind == script::StatementKind::assignment;
        faults += statement.kind == script::StatementKind::failStatement;
    }
    // An assignment comes from an expansion of w16.ss, and the files above it use up expansions
    // too, so the assignments must stay strictly below the limit.
    EXPECT_LT(assignments, kMaxIncludeExpansions);
    EXPECT_GT(faults, 0u);
    // Once the count is spent, the directives still waiting are those of the files open at that
    // moment, at most ten on each of the 16 levels.
    EXPECT_LE(faults, 10u * 16u);
}

// The arguments bind to the parameters in order, and the result is compared as printed text, so
// one field serves int and float results alike.
struct RunCase {
    const char* text;
    std::vector<ScriptValue> args;
    const char* result;
};

TEST(ClassicCompiler, CompiledBodiesRun) {
    // Two results look odd. A bare return does not leave the function, so return; return 7; gives
    // 7. In the if (0) case the declaration of t never runs, so t = 2 has no local to write and
    // return t yields 0. The rest is plain arithmetic: 9 and 4 give 9 - 4 = 5, and 2.0 lies
    // between 1 and 2.5, giving 1.
    const RunCase cases[] = {
        {"function f() { int i; i = 5; if (i > 3) { return i * 2; } return 0; }", {}, "10"},
        {"function f() { return; return 7; }", {}, "7"},
        {"function f(int a, int b) { if (a != b) return a - b; else return 100; }", {ScriptValue::ofInt(9), ScriptValue::ofInt(4)}, "5"},
        {"function f(float a) { return a < 2.5 && a > 1; }", {ScriptValue::ofFloat(2.0f)}, "1"},
        {"function f() { if (0) { int t; t = 1; } t = 2; return t; }", {}, "0"},
        {"function f() { int i; i = 1; if (i) { i = i + 1; } return -i; }", {}, "-2"},
    };
    for (const RunCase& c : cases) {
        Compiler k;
        k.files.add("classes/t.cls", c.text);
        script::runtime::FunctionSlot* slot = k.slotOf("classes/t.cls", "f");
        ASSERT_NE(slot, nullptr);
        auto object = k.runtime.createObject("o", slot->owner);
        ASSERT_TRUE(object);
        auto ran = script::runtime::callByName(k.runtime, *object, *script::internName("f"), "f", c.args.data(),
                                      static_cast<std::uint32_t>(c.args.size()));
        ASSERT_TRUE(ran) << c.text << ": " << errorName(ran.error());
        EXPECT_EQ(test::valueString(*ran), c.result) << c.text;
    }
}

// Covers both outcomes of assigning to an undeclared name: x exists on the object and is updated,
// y does not and is only counted.
TEST(ClassicCompiler, AssignmentsStoreTheObjectVariableOrCountTheName) {
    Compiler k;
    k.files.add("classes/t.cls", "function f() { x = x + 1; y = 3; return x; }");
    script::runtime::FunctionSlot* slot = k.slotOf("classes/t.cls", "f");
    ASSERT_NE(slot, nullptr);
    auto object = k.runtime.createObject("o", slot->owner);
    ASSERT_TRUE(object);
    // The variable has to exist before the call, or x would go the way of y. Starting at 41, x + 1
    // stores 42, which the script then reads back and returns.
    ASSERT_TRUE(script::runtime::setObjectVar(**object, "x", {ScriptValue::ofInt(41), script::VarKind::int_}));
    auto id = *script::internName("f");
    auto ran = script::runtime::callByName(k.runtime, *object, id, "f", nullptr, 0);
    ASSERT_TRUE(ran);
    EXPECT_EQ(ran->payload.i, 42);
    EXPECT_EQ(k.runtime.unknownNames.count("y"), 1u);
    // Compiled once per generation.
    const script::ScriptFunction* first = slot->compiled;
    ASSERT_TRUE(script::runtime::callByName(k.runtime, *object, id, "f", nullptr, 0));
    EXPECT_EQ(slot->compiled, first);
    // Loading read the class file once. Neither the compile nor the two calls went back to it.
    EXPECT_EQ(k.files.reads, 1u);
}

// Calls localSlot on a hand-built context, since a script with that many locals would be slow to
// make. With 65535 entries the slots 0 to 65534 are taken. One more would raise the count to
// 65536, which wraps to 0 in 16 bits, so the call must refuse it.
TEST(ClassicCompiler, LocalSlotsStopBeforeSixteenBitsWrap) {
    script::runtime::ScriptRuntime runtime;
    ClassicCompileContext context;
    context.runtime = &runtime;
    context.arena = &runtime.arena;
    context.states.resize(65535);
    context.localNames.resize(65535);
    auto slot = localSlot(context, *script::internName("onemore"), "onemore");
    ASSERT_FALSE(slot);
    EXPECT_EQ(slot.error(), Error::TooManyNames);
}

TEST(ClassicCompiler, OpcodeNamesMatchExactly) {
    EXPECT_EQ(script::opcodeByName("truthy"), script::ClassicOp::truthy);
    EXPECT_EQ(script::opcodeByName("ne"), script::ClassicOp::ne);
    // The probes differ from real names in letter case, by being empty, by an extra letter at the
    // end, and by being a mere prefix of add.
    for (std::string_view name : {"Add", "", "truthyx", "a"}) EXPECT_FALSE(script::opcodeByName(name)) << name;
}

}  // namespace
}  // namespace halvren::classic
