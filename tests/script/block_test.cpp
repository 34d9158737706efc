/*
 * Parses data blocks such as fighter, level and scene, and checks what is kept of them. Most cases
 * compare one line of text: summary flattens a block and its children, and outcome gives ok or the
 * diagnostic. InlineComponents then follows the pointers between blocks and the components made
 * from their functions, and Offsets ties the stored positions back to the source.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/script_file.h"
#include "support/script_tree.h"

namespace halvren::script {
namespace {

std::unique_ptr<test::ParsedScript> parse(std::string_view text) { return test::parseScript(text, "blocks.hvs"); }
std::string outcome(std::string_view text) { return test::parseOutcome(text, "blocks.hvs"); }

// A block as "kind name[:archetype] {fields; attaches; vars; blocks; commands}".
std::string summary(const DataBlock& b) {
    // Members are printed group by group, not in source order, so an expected text lists fields
    // before attaches whatever the script does. Child blocks recurse, and a component is named
    // last.
    std::string out = std::string(b.kind) + " " + std::string(b.name);
    if (!b.archetype.empty()) out += ":" + std::string(b.archetype);
    out += " {";
    for (const BlockField& f : b.fields) out += " " + std::string(f.name) + "=" + test::exprTree(f.value) + ";";
    for (const BlockAttach& a : b.attaches) {
        out += " attach " + std::string(a.component) + "(";
        for (const NamedArg& arg : a.args) out += std::string(arg.name) + "=" + test::exprTree(arg.value);
        out += ");";
    }
    for (const FieldDecl& v : b.vars) out += " var " + std::string(v.name) + ";";
    for (const DataBlock& child : b.blocks) out += " " + summary(child);
    for (const ExprNode* c : b.commands) out += " " + test::exprTree(c) + ";";
    if (b.component != nullptr) out += " component " + std::string(b.component->name);
    return out + " }";
}

std::string blocks(std::string_view text) {
    auto p = parse(text);
    // There is no file after a failed parse, so this return has to come before the modules are
    // read. The text has the same form as in the Errors table.
    if (!p->file) return "error " + std::to_string(p->diagnostic.line) + ": " + p->diagnostic.message;
    std::string out;
    // The blocks of all modules are joined with a bar, in module order.
    for (const ScriptModule* m : p->file->modules)
        for (const DataBlock& b : m->blocks) out += (out.empty() ? "" : " | ") + summary(b);
    return out;
}

struct Case {
    const char* text;
    const char* expected;
};

TEST(Blocks, Forms) {
    // An import statement is kept as a field called same_as, a bare word showing with a leading
    // quote mark and a quoted path as a string. The word import is not reserved: import = 3 is a
    // plain field, and import x { } is a block of that kind. An injects line is enough to give a
    // block a component, even without functions.
    const Case cases[] = {
        {"fighter c_nato : base::soldier { hp = 30; }", "fighter c_nato:base::soldier { hp=30; }"},
        {"fighter \"Big Guy\" { }", "fighter Big Guy { }"},
        {"fighter f { import characters::c_nato; }", "fighter f { same_as='characters::c_nato; }"},
        {"fighter f { import x<fighter>; }", "fighter f { same_as='x<fighter>; }"},
        {"fighter f { import \"03_museum/card\"; }", "fighter f { same_as=\"03_museum/card\"; }"},
        {"fighter f { attach Burning(turns = 3); }", "fighter f { attach Burning(turns=3); }"},
        {"fighter f { attach a::B(); }", "fighter f { attach a::B(); }"},
        {"fighter f { hp = strong; tags = [a, \"b\"]; }", "fighter f { hp='strong; tags=(list 'a \"b\"); }"},
        {"fighter f { var int hits = 0; var x; }", "fighter f { var hits; var x; }"},
        {"scene intro { say(\"hi\", who = @hero); wait(1); }", "scene intro { (call say \"hi\" (: who @hero)); (call wait 1); }"},
        {"dialog d { gui::show(x); }", "dialog d { (call gui::show 'x); }"},
        {"level outer { area inner { x = 1; } }", "level outer { area inner { x=1; } }"},
        {"level l { ; ; }", "level l { }"},
        {"item i { injects T, a::U; }", "item i { component i }"},
        {"import x { }", "import x { }"},
        {"fighter f { import = 3; }", "fighter f { import=3; }"},
    };
    for (const Case& c : cases) EXPECT_EQ(blocks(c.text), c.expected) << c.text;
}

TEST(Blocks, Errors) {
    // The number is the line of the problem, so say(x) on the second line of a level gives 2. The
    // \x escapes are the UTF-8 bytes of an ellipsis; the space after them matters, since a hex
    // digit there would be read as part of the last escape. The self cases form a pair: a function
    // in a block may use it, a field value may not.
    const Case cases[] = {
        {"fighter f { import a; import b; }", "error 1: a block imports one block (import \xE2\x80\xA6 once)"},
        {"fighter f { same_as = x; }", "error 1: write import: import characters::c_nato; import \"03_museum/card\";"},
        {"fighter f { attach Burning(3); }", "error 1: attach takes named parameters (p = value)"},
        {"fighter f { attach Burning; }", "error 1: expected ( after the component"},
        {"fighter f { attach 1; }", "error 1: expected component"},
        {"level l {\n  say(x);\n}", "error 2: commands are in scene and dialog blocks only"},
        {"level l { a::b(); }", "error 1: commands are in scene and dialog blocks only"},
        {"scene s { say 1; }", "error 1: expected a field, attach, a block or }"},
        {"scene s { 1; }", "error 1: expected a field, attach, a block or }"},
        {"scene s { say(1) }", "error 1: expected ;"},
        {"scene s { a::b; }", "error 1: expected a command"},
        {"fighter f { hp = 1 }", "error 1: expected ;"},
        {"fighter f { import x<1>; }", "error 1: expected block kind"},
        {"fighter f { import x<fighter; }", "error 1: expected > after the block kind"},
        {"fighter f : { }", "error 1: expected archetype"},
        {"fighter f x", "error 1: expected {"},
        {"fighter f { fn a() { } fn a() { } }", "error 1: method a defined twice"},
        {"fighter f { injects ; }", "error 1: expected trait"},
        {"fighter f { injects T }", "error 1: expected ;"},
        {"fighter f {", "error 1: expected a field, attach, a block or }"},
        {"fighter f { fn a() { return self; } }", "ok"},
        {"fighter f { x = self; }", "error 1: self outside a component"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(c.text), c.expected) << c.text;
}

TEST(Blocks, InlineComponents) {
    auto p = parse(
        "module m {\n"
        "component Own { }\n"
        "level outer {\n"
        "  hero inner { fn OnHit(a) { return hp + a; } }\n"
        "  fn OnStart() { }\n"
        "}\n"
        "fighter plain { hp = 3; var x; }\n"
        "}\n");
    ASSERT_TRUE(p->file) << p->diagnostic.message;
    // Module 0 holds what stands outside any module block, so m is at index 1.
    const ScriptModule& m = *p->file->modules[1];
    ASSERT_EQ(m.components.count, 3u);
    EXPECT_EQ(m.components[0]->name, "Own");
    EXPECT_EQ(m.components[0]->isInline, 0);
    const ComponentDecl& inner = *m.components[1];  // the nested block closes first
    // An inline component takes its block's name, with the enclosing block's name and a slash
    // before it when nested.
    EXPECT_EQ(inner.name, "outer/inner");
    EXPECT_EQ(inner.module, "m");
    ASSERT_EQ(inner.hostKinds.count, 1u);
    // The block is written as hero, but the host kind is fighter.
    EXPECT_EQ(inner.hostKinds[0], "fighter");
    EXPECT_EQ(inner.isInline, 1);
    EXPECT_EQ(inner.bodyStart, 0u);
    EXPECT_EQ(inner.line, 4u);
    ASSERT_EQ(inner.functions.count, 1u);
    // Blocks, components and functions refer to one another by address, so these checks compare
    // pointers, not names.
    EXPECT_EQ(inner.functions[0]->owner, &inner);
    // The parameter has become slot $0, while hp, which is not a parameter, stays a name.
    EXPECT_EQ(test::statementsTree(inner.functions[0]->body), "(return (+ hp $0))");
    const ComponentDecl& outer = *m.components[2];
    EXPECT_EQ(outer.name, "outer");
    EXPECT_EQ(outer.hostKinds[0], "level");
    ASSERT_EQ(m.blocks.count, 2u);
    EXPECT_EQ(m.blocks[0].component, &outer);
    EXPECT_EQ(m.blocks[0].blocks[0].component, &inner);
    EXPECT_EQ(m.blocks[1].component, nullptr);  // fields and vars only
    EXPECT_TRUE(p->file->modules[0]->components.empty());
}

TEST(Blocks, Offsets) {
    std::string text = "scene s {\n  say(1);\n  x = 2;\n  attach A(p = 1);\n}";
    auto p = parse(text);
    ASSERT_TRUE(p->file) << p->diagnostic.message;
    const DataBlock& b = p->file->modules[0]->blocks[0];
    // Ranges are half open: end is one past the last character, here the semicolon.
    auto slice = [&](std::uint32_t start, std::uint32_t end) { return text.substr(start, end - start); };
    // One 64-bit number holds both offsets, start in the low half and end in the high half. The
    // first line takes 10 characters and the indent 2, so say(1); runs from 12 to 19.
    std::uint64_t span = b.commandSpans[0];
    EXPECT_EQ(slice(static_cast<std::uint32_t>(span), static_cast<std::uint32_t>(span >> 32)), "say(1);");
    EXPECT_EQ(slice(b.fields[0].start, b.fields[0].end), "x = 2;");
    EXPECT_EQ(slice(b.attaches[0].start, b.attaches[0].end), "attach A(p = 1);");
    EXPECT_EQ(b.attaches[0].line, 4u);
    EXPECT_EQ(b.start, 0u);
    // The block's range includes its closing brace, the last character of the text.
    EXPECT_EQ(b.end, text.size());
    EXPECT_EQ(b.line, 1u);
}

}  // namespace
}  // namespace halvren::script
