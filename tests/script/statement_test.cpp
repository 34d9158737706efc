/*
 * Checks how statements, functions and fields are parsed by printing each parse result as a
 * compact string and comparing it with the expected one. A failed parse becomes text of the same
 * sort, the error with its line and message, so one table can mix good and bad source. Statement
 * tables go through parseBodyTree; functions and fields go through two local helpers that set up a
 * parser state with beginParse, run one parse function and print its record. Tests that look into
 * the records themselves must keep the arena, and the source text, alive for as long as they read
 * them.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "script/declarations.h"
#include "script/parser.h"
#include "support/script_tree.h"

namespace halvren::script {
namespace {

using test::parseBodyTree;

// A row pairs script source with its expected printed tree or its "error LINE: message" text. The
// statement tables and the function heads share this type.
struct Case {
    const char* text;
    const char* tree;
};

// $N is a local's slot. A declaration with a value prints as two records, and declaring x again
// reuses slot 0 instead of taking slot 1. In "for i in i .. 3" the range is read before the loop
// variable exists, so its i stays a plain name while the loop gets $0.
TEST(Statements, Trees) {
    const Case cases[] = {
        {"{ var int n = 3; }", "(var $0 int) (= $0 3)"},
        {"{ var x; var x = 2; }", "(var $0 any) (var $0 any) (= $0 2)"},
        {"{ var float f; var object o; var Place p; }", "(var $0 float) (var $1 object) (var $2 any)"},
        {"{ var a = 1; a += 2; a -= 3; }", "(var $0 any) (= $0 1) (+= $0 2) (-= $0 3)"},
        {"{ hp = 1; self.hp = 2; }", "(= hp 1) (= (. self hp) 2)"},
        {"{ classic::name(\"x\") = 1; }", "(= (classic-name \"x\") 1)"},
        {"{ if (a) b = 1; else { c = 2; } }", "(if a ((= b 1)) ((= c 2)))"},
        {"{ if (a) { } }", "(if a () ())"},
        {"{ if (a) x(); else if (b) y(); else z(); }", "(if a ((expr (call x))) ((if b ((expr (call y))) ((expr (call z))))))"},
        {"{ while (a) { break; continue; } }", "(while a ((break) (continue)))"},
        {"{ for (i in 0 .. 3) f(i); }", "(for $0 0 .. 3 ((expr (call f $0))))"},
        {"{ for i in 0 .. 3 f(i); }", "(for $0 0 .. 3 ((expr (call f $0))))"},
        {"{ for x in xs { } }", "(for $0 xs ())"},
        {"{ for i in i .. 3 { } }", "(for $0 i .. 3 ())"},
        {"{ return; }", "(return nil)"},
        {"{ return 1 + 2; }", "(return (+ 1 2))"},
        {"{ ; ; { f(); { g(); } } }", "(expr (call f)) (expr (call g))"},
        {"{ classic::fail(\"ParseError\", \"a.c\", 3, \"bad\"); }", "(fail ParseError \"a.c\" 3 \"bad\")"},
        {"{ classic::fail(\"IncludeCycle\", \"a.c\", 0, \"m\", x: 1); }", "(fail IncludeCycle \"a.c\" 0 \"m\")"},
        {"{ classic::add(1, 2); }", "(expr (classic add 1 2))"},
        {"{ classic::name(\"q\"); }", "(expr (classic-name \"q\"))"},
    };
    // Parsed with true, names that are no locals, such as hp or a, stay in the tree as plain names
    // instead of being errors.
    for (const Case& c : cases) EXPECT_EQ(parseBodyTree(c.text, true), c.tree) << c.text;
}

TEST(Statements, ErrorsWithLines) {
    const Case cases[] = {
        {"{ var list<int> xs; }", "error 1: expected ; after the variable"},
        {"{ var if; }", "error 1: expected variable name"},
        {"{ var x = 1 }", "error 1: expected ; after the variable"},
        {"{ for i 0 { } }", "error 1: expected in"},
        {"{ for (i in 0 .. 3 { } }", "error 1: expected )"},
        {"{ for 1 in x { } }", "error 1: expected loop variable"},
        {"{\n  x[0] = 1; }", "error 2: lists and maps are read-only (v1)"},
        {"{ 3 = x; }", "error 1: cannot assign to this"},
        {"{ f() = 1; }", "error 1: cannot assign to this"},
        {"{ if a { } }", "error 1: expected ( after if"},
        {"{ while a { } }", "error 1: expected ( after while"},
        {"{ if (a { } }", "error 1: expected )"},
        {"{ f() }", "error 1: expected ;"},
        {"{ break }", "error 1: expected ;"},
        {"{ return 1 }", "error 1: expected ; after return"},
        {"{ f();\n\n", "error 3: expected }"},
        {"f();", "error 1: expected {"},
        {"{ classic::fail(\"Nope\", \"a\", 3, \"m\"); }", "error 1: unknown error"},
        {"{ classic::fail(\"ParseError\", \"a\", -3, \"m\"); }", "error 1: classic::fail(error, file, line, message)"},
        {"{ classic::fail(\"ParseError\", \"a\", 3); }", "error 1: classic::fail(error, file, line, message)"},
        {"{ classic::fail(\"ParseError\", 1, 3, \"m\"); }", "error 1: classic::fail(error, file, line, message)"},
        {"{ classic::fail(\"ParseError\", \"a\", 3, \"m\") }", "error 1: expected ;"},
        {"{ for i in i .. 3 { } }", "error 1: unknown name i"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Only the last row is parsed with false, where the i of the range is an unknown name; the
        // same text with true is a good row in the table above. New rows must therefore go before
        // the last one.
        bool component = i + 1 != std::size(cases);
        EXPECT_EQ(parseBodyTree(cases[i].text, component), cases[i].tree) << cases[i].text;
    }
}

TEST(Statements, StatementRecords) {
    Arena arena;
    ParserState s(arena);
    ParseDiagnostic d;
    LocalNames locals;
    ASSERT_TRUE(beginParse(s, "{\n  var int n = 3;\n  classic\n::fail(\"ParseError\", \"f\", 1, \"m\"); }", "file.hvs", &d));
    // parseBlock runs here without parseFunction around it, so the test supplies the table of
    // local names itself and reads it back at the end.
    s.locals = &locals;
    auto body = parseBlock(s);
    ASSERT_TRUE(body) << d.message;
    ASSERT_EQ(body->count, 3u);
    // The function names the file; only classic statements carry a site.
    for (const ScriptStatement& st : *body) EXPECT_EQ(st.site, nullptr);
    EXPECT_EQ((*body)[0].line, 2u);
    EXPECT_EQ((*body)[1].line, 2u);
    EXPECT_EQ((*body)[2].kind, StatementKind::failStatement);
    EXPECT_EQ((*body)[2].line, 4u);  // the line of the :: after classic
    // The error name in the script's string is already resolved while parsing; the record holds
    // the number of the Error value.
    EXPECT_EQ((*body)[2].ops.fault->error, static_cast<std::uint16_t>(Error::ParseError));
    ASSERT_EQ(locals.size(), 1u);
    EXPECT_EQ(locals.names()[0], "n");
}

// Depth must be refused before recursion can use up the stack. The braces are never closed, so the
// depth error also has to come before "expected }". The second text opens just one block, which
// shows that statements nested without braces count too.
TEST(Statements, NestingLimit) {
    std::string blocks(100000, '{');
    EXPECT_EQ(parseBodyTree(blocks, true), "error 1: nesting too deep");
    std::string ifs = "{";
    for (int i = 0; i < 100000; ++i) ifs += "if (a) ";
    EXPECT_EQ(parseBodyTree(ifs, true), "error 1: nesting too deep");
}

// Parses one function and prints it as name(param:kind[type]&=default, ...) and its body, where &
// marks a parameter with a typeRef. The records live in the arena, so a caller that takes the
// function through out must also pass keep; otherwise the local arena is gone on return and the
// pointer dangles.
std::string functionText(std::string_view text, bool bodiless = false, TraitMethodTexts* target = nullptr,
                         ScriptFunction** out = nullptr, Arena* keep = nullptr) {
    Arena local;
    Arena& arena = keep ? *keep : local;
    ParserState s(arena);
    ParseDiagnostic d;
    if (!beginParse(s, text, "f.hvs", &d)) return "error " + std::to_string(d.line) + ": " + d.message;
    s.bodilessMethods = bodiless;
    s.traitMethodTarget = target;
    auto fn = parseFunction(s, nullptr);
    if (!fn) return "error " + std::to_string(d.line) + ": " + d.message;
    // parseFunction works with its own table of locals and must not leave the state pointing at it
    // once the function is done.
    EXPECT_EQ(s.locals, nullptr);
    if (out) *out = *fn;
    // Indexed by the numeric value of the parameter's kind, so the order here must match that
    // enum.
    static const char* kKinds[] = {"int", "float", "string", "object", "bool", "any"};
    std::string r = std::string((*fn)->name) + "(";
    for (const ScriptParam& p : (*fn)->params) {
        // Only before the first parameter does the text end in an opening bracket, so each later
        // one gets a comma in front.
        if (r.back() != '(') r += ", ";
        r += std::string(p.name) + ":" + kKinds[static_cast<int>(p.kind)];
        if (!p.typeText.empty()) r += "[" + std::string(p.typeText) + "]";
        if (p.typeRef) r += "&";
        if (p.defaultValue) r += "=" + test::exprTree(p.defaultValue);
    }
    r += ") " + test::statementsTree((*fn)->body);
    return r;
}

// Parameters take the first slots: in g(a) with "var b", b becomes $1 and a is read as $0. A class
// type such as Place is printed as any, with its name and a typeRef, while built-in types and
// lists leave typeText empty.
TEST(Functions, Heads) {
    const Case cases[] = {
        {"fn f(a, b: int = 3, c: list<list<int>>) { }", "f(a:any, b:int=3, c:any) "},
        {"fn f(p: Place) { }", "f(p:any[Place]&) "},
        {"fn f(p: a::B, s: string, o: object, b: bool, x: float, y: any) { }",
         "f(p:any[a::B]&, s:string, o:object, b:bool, x:float, y:any) "},
        {"fn f() { return a; }", "error 1: unknown name a"},
        {"fn g(a) { var b; return a; }", "g(a:any) (var $1 any) (return $0)"},
        {"fn f(a, a) { }", "error 1: parameter a twice"},
        {"fn f(a,) { }", "error 1: expected parameter name"},
        {"fn f(a b) { }", "error 1: expected )"},
        {"fn (a) { }", "error 1: expected function name"},
        {"fn f { }", "error 1: expected ( after the function name"},
        {"fn f(a: vec<int>) { }", "error 1: vec takes no type argument (list<T> does)"},
        {"fn f(a: list<int) { }", "error 1: expected > after list<T>'s type"},
        {"fn f();", "error 1: expected {"},
        {"fn f(a: if) { }", "error 1: expected parameter type"},
    };
    for (const Case& c : cases) EXPECT_EQ(functionText(c.text), c.tree) << c.text;
}

TEST(Functions, PositionsAndBodilessMethods) {
    Arena arena;
    ScriptFunction* fn = nullptr;
    std::string text = "  fn F(a) ;";
    EXPECT_EQ(functionText(text, true, nullptr, &fn, &arena), "F(a:any) ");
    ASSERT_NE(fn, nullptr);
    // Offsets count from the start of the text, with the two leading spaces included: fn starts at
    // 2, the semicolon that stands in for the body is at 10, and end is one past it.
    EXPECT_EQ(fn->start, 2u);
    EXPECT_EQ(fn->bodyStart, 10u);
    EXPECT_EQ(fn->end, 11u);
    // The parameter itself is the one local.
    EXPECT_EQ(fn->localCount, 1u);
    EXPECT_EQ(fn->script, 1u);
    EXPECT_TRUE(fn->body.empty());
    std::string braced = "fn G() {\n}";
    EXPECT_EQ(functionText(braced, true, nullptr, &fn, &arena), "G() ");
    // A method with braces is still accepted when bodiless ones are allowed; bodyStart is then the
    // opening brace at 7, and end lies just past the closing one at 9.
    EXPECT_EQ(fn->bodyStart, 7u);
    EXPECT_EQ(fn->end, 10u);
}

TEST(Functions, TraitMethodTexts) {
    Arena arena;  // holds the texts' records
    TraitMethodTexts texts;
    EXPECT_EQ(functionText("fn F(a \"x\", b \"y\") \"when\" default \"none\" { }", true, &texts, nullptr, &arena),
              "F(a:any, b:any) ");
    ASSERT_EQ(texts.meanings.count, 2u);
    EXPECT_EQ(texts.meanings[1].text, "y");
    EXPECT_EQ(texts.when.text, "when");
    EXPECT_EQ(texts.defaultText.text, "none");
    EXPECT_EQ(texts.hasDefault, 1);
    // Each call gets fresh texts, so nothing found by an earlier parse can satisfy the checks.
    TraitMethodTexts other;
    EXPECT_EQ(functionText("fn F(a \"x\", b) { }", true, &other), "error 1: every parameter has its meaning, or none");
    TraitMethodTexts none;
    EXPECT_EQ(functionText("fn F(a) \"w\";", true, &none), "F(a:any) ");
    EXPECT_EQ(none.when.text, "w");
    EXPECT_EQ(none.hasDefault, 0);
    // Without a target a string after a parameter is no meaning.
    EXPECT_EQ(functionText("fn F(a \"x\") { }"), "error 1: expected )");
}

// Parses one field and prints it in the style of functionText, with the label in quotes at the
// end. A failure in beginParse prints without a line number, which sets it apart from a parse
// error.
std::string fieldText(std::string_view source, bool isVar, bool typeRequired) {
    Arena arena;
    ParserState s(arena);
    ParseDiagnostic d;
    if (!beginParse(s, source, "f.hvs", &d)) return "error: " + d.message;
    s.inComponentBody = true;
    auto field = parseField(s, isVar, typeRequired);
    if (!field) return "error " + std::to_string(d.line) + ": " + d.message;
    static const char* kKinds[] = {"int", "float", "string", "object", "bool", "any"};
    FieldDecl& f = **field;
    std::string r = std::string(f.name) + ":" + kKinds[static_cast<int>(f.kind)];
    if (!f.typeText.empty()) r += "[" + std::string(f.typeText) + "]";
    if (f.typeRef) r += "&";
    if (f.defaultValue) r += "=" + test::exprTree(f.defaultValue);
    if (!f.label.empty()) r += " \"" + std::string(f.label) + "\"";
    // The field's symbol carries the lower-case name while the record keeps the spelling of the
    // source: HP stays HP but must have the symbol hp. A mismatch adds text that no row expects.
    if (symbolName(f.symbol) != text::toLowerAscii(f.name)) r += " bad symbol";
    return r;
}

// The first two rows share one source: a label is accepted on a plain field but not with isVar.
// With typeRequired off, a lone x is a field of kind any. Unlike parameters, fields keep the text
// of built-in types too, hence int[int].
TEST(Fields, Forms) {
    struct FieldCase {
        const char* text;
        bool isVar;
        bool typeRequired;
        const char* expected;
    } cases[] = {
        {"int hp = 10 \"Health\";", false, true, "hp:int[int]=10 \"Health\""},
        {"int hp = 10 \"Health\";", true, false, "error 1: expected ; after the field"},
        {"x;", false, true, "error 1: expected the field's type and name"},
        {"x;", false, false, "x:any"},
        {"a::b;", false, false, "error 1: expected field name"},
        {"list<Place> where;", false, true, "where:any[list<Place>]"},
        {"foundation::Place at = nil;", false, true, "at:any[foundation::Place]&=nil"},
        {"vec<int> v;", false, true, "error 1: vec takes no type argument (list<T> does)"},
        {"int hp", false, true, "error 1: expected ; after the field"},
        {"any v = [1, 2];", true, false, "v:any[any]=(list 1 2)"},
        {"HP = 3;", true, false, "HP:any=3"},
    };
    for (const FieldCase& c : cases) EXPECT_EQ(fieldText(c.text, c.isVar, c.typeRequired), c.expected) << c.text;
}

}  // namespace
}  // namespace halvren::script

namespace halvren::script {
namespace {

// Slots 0 to 65534 can all be used, so v65534 is the last name that fits and one_more, the 65536th
// local, is refused.
TEST(Functions, LocalSlotLimit) {
    std::string body = "fn f() {";
    for (int i = 0; i < 65535; ++i) body += " var v" + std::to_string(i) + ";";
    Arena arena;
    ScriptFunction* fn = nullptr;
    const std::string source = body + " return v65534; }";  // the records point into it
    std::string ok = functionText(source, false, nullptr, &fn, &arena);
    // The full tree has tens of thousands of records, so only its start is compared, and at most
    // 80 characters are printed on failure.
    ASSERT_EQ(ok.substr(0, 5), "f() (") << ok.substr(0, 80);
    EXPECT_EQ(fn->localCount, 65535u);
    EXPECT_EQ(fn->localNames[65534], "v65534");
    EXPECT_EQ(functionText(body + " var one_more; }"), "error 1: too many locals");
}

}  // namespace
}  // namespace halvren::script
