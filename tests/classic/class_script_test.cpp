/*
 * Checks how classic script text becomes tokens, then a tree, then a script cached in the runtime.
 * The lexer and parser tests compare a whole result, or its error, with one string, so a row in a
 * table is a complete case. The node test checks the offsets, lines and symbols that such a string
 * does not show. The cache tests go through a runtime with in-memory files installed and use the
 * fixture's read counters to tell a cached answer from a new read.
 */
#include "classic/class_script.h"

#include <string>

#include <gtest/gtest.h>

#include "base/log.h"
#include "script/runtime/runtime.h"
#include "support/classic_tree.h"

namespace halvren::classic {
namespace {

using testing::classicParseTree;
using testing::classicTokens;

// text is a std::string so that a case can hold a NUL byte; such a case must pass its length, as a
// plain literal would stop at the NUL.
struct TextCase {
    std::string text;
    std::string expected;
};

TEST(ClassicLexer, TokenStreams) {
    const TextCase cases[] = {
        {"", "end"},
        {" \t\v\f\r\x1a", "end"},
        {"this.nameID x. y x.1", "ident:this.nameID ident:x float:. ident:y ident:x float:.1 end"},
        {"a_1._b a.b.c", "ident:a_1 float:. ident:_b ident:a.b.c end"},
        {"12 1.2.3 .5 7.", "int:12 float:1.2.3 float:.5 float:7. end"},
        {"\"a // b\" \"\"", "string:\"a // b\" string:\"\" end"},
        {"== = != ! <= < >= > && || + - * /", "== = != ! <= < >= > && || + - * / end"},
        {"( ) { } ; ,", "( ) { } ; , end"},
        {"a // c\nb /* x\n\ny */ c", "ident:a ident:b@2 ident:c@4 end"},
        {"a/", "ident:a / end"},
        {"#include  Weapon.s \r\nx", "include:#include  Weapon.s \r ident:x@2 end"},
        {"#inherit Fighter", "inherit:#inherit Fighter end"},
        {"#includeWeapon.s", "include:#includeWeapon.s end"},
        {"#Include x", "error UnknownDirective 1"},
        {"\n#incl", "error UnknownDirective 2"},
        {"#define X", "error UnknownDirective 1"},
        {"a & b", "ident:a error UnexpectedChar 1"},
        {"a\n|", "ident:a error UnexpectedChar 2"},
        {"@", "error UnexpectedChar 1"},
        {"\n\"abc\ndef\"", "error UnterminatedString 2"},
        {"\"abc", "error UnterminatedString 1"},
        {"a\n\n/* open\n\n", "ident:a error UnterminatedComment 3"},
        {"/*", "error UnterminatedComment 1"},
        {"/**/x", "ident:x end"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(classicTokens(c.text), c.expected) << c.text;
}

// The path starts after a blank, so "#includeWeapon.s" is an include with an empty path. Outer
// blanks and the carriage return go, while inner spaces and quotes stay.
TEST(ClassicDirective, PathsAreTrimmed) {
    const TextCase cases[] = {
        {"#include", ""},
        {"#include   Weapon.s  \r", "Weapon.s"},
        {"#include\tclasses\\a b.s\t", "classes\\a b.s"},
        {"#includeWeapon.s", ""},
        {"#inherit \"Fighter\"", "\"Fighter\""},
    };
    for (const TextCase& c : cases) EXPECT_EQ(classicDirectivePath(c.text), c.expected) << c.text;
}

// || and && share one level and group from the left, unlike in C: "1 || 0 && 0" is (1 || 0) && 0,
// which is 0, where C would give 1. Assignment groups from the right. Unary plus and parentheses
// leave no node. One ";" after a closing brace is absorbed, and a second becomes an empty
// statement. Keywords are case-sensitive, so "If(a)" is a call.
TEST(ClassicParser, Trees) {
    const TextCase cases[] = {
        {"", ""},
        {std::string("\0int x;", 7), ""},
        {"int x;\x1a", "(var int x)"},
        {"#include\n#include   Weapon.s  \r\n#inherit base.ftr", "(include \"\") (include \"Weapon.s\") (inherit \"base.ftr\")"},
        {"function f(int a, float b) { return a; };", "(function f (int a float b) (return a))"},
        {"function f() {} ; ;", "(function f ()) (empty)"},
        {"string s; object o; float f;", "(var string s) (var object o) (var float f)"},
        {"a = b = 3;", "(expr (= a (= b 3)))"},
        {"x.y = 1;", "(expr (= x.y 1))"},
        {"f(a = 1, g(), \"s\");", "(expr (call f (= a 1) (call g) \"s\"))"},
        {"1 || 0 && 0;", "(expr (and (or 1 0) 0))"},
        {"a == b < c + d * e;", "(expr (eq a (lt b (add c (mul d e)))))"},
        {"a - b - c; a / b * c;", "(expr (sub (sub a b) c)) (expr (mul (div a b) c))"},
        {"a != b >= c <= d > e;", "(expr (ne a (gt (le (ge b c) d) e)))"},
        {"-!+x; (a + b) * c;", "(expr (neg (not x))) (expr (mul (add a b) c))"},
        {"2147483647; 1.; 0.25; .5;", "(expr 2147483647) (expr 1f) (expr 0.25f) (expr 0.5f)"},
        // Past the float range toward 0: the literal is 0.
        {"0.0000000000000000000000000000000000000000000000000000000000001; .0000000000000000000000000000000000000000000000000000000000001;", "(expr 0f) (expr 0f)"},
        {"if (a) b; else if (c) { d; } else ;", "(if a (expr b) (if c (block (expr d)) (empty)))"},
        {"function g() { #include Body.s\n int n; { ; }; return; }",
         "(function g () (include \"Body.s\") (var int n) (block (empty)) (return))"},
        {"If(a); Function; RETURN;", "(expr (call If a)) (expr Function) (expr RETURN)"},
        {"else;", "(expr else)"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(classicParseTree(c.text), c.expected) << c.text;
}

// Every message, at the line of the token that failed.
TEST(ClassicParser, Messages) {
    // The minus sign is a separate operator, so -2147483648 fails on its digits, which exceed
    // 2147483647. A float too large is an error, although one too small becomes 0 in the trees
    // above. "x. y = 1" stops at the dot, since x alone is already an expression. #inherit is
    // refused inside a function body, where #include is accepted. Lexer errors repeat their name
    // as the message.
    const TextCase cases[] = {
        {"function\n(", "error ParseError 2: expected function name"},
        {"function f {}", "error ParseError 1: expected '(' after function name"},
        {"function f(bool b) {}", "error ParseError 1: expected parameter type"},
        {"function f(any b) {}", "error ParseError 1: expected parameter type"},
        {"function f(int) {}", "error ParseError 1: expected parameter name"},
        {"function f(int a b) {}", "error ParseError 1: expected ')' after parameters"},
        {"int 5;", "error ParseError 1: expected variable name"},
        {"int x = 1;", "error ParseError 1: expected ';' after variable declaration"},
        {"return 1\n}", "error ParseError 2: expected ';' after return"},
        {"bool b;", "error ParseError 1: expected ';' after expression"},
        {"x. y = 1;", "error ParseError 1: expected ';' after expression"},
        {"a = 1 b", "error ParseError 1: expected ';' after expression"},
        {"1 = 2;", "error ParseError 1: expected ';' after expression"},
        {"if a;", "error ParseError 1: expected '(' after if"},
        {"if (a;", "error ParseError 1: expected ')' after if condition"},
        {"function f() ;", "error ParseError 1: expected '{'"},
        {"function f() {\n a;\n", "error ParseError 3: unexpected end of file, expected '}'"},
        {"2147483648;", "error ParseError 1: integer literal out of range"},
        {"-2147483648;", "error ParseError 1: integer literal out of range"},
        {"99999999999999999999999;", "error ParseError 1: integer literal out of range"},
        {"1.2.3;", "error ParseError 1: bad float literal"},
        {".;", "error ParseError 1: bad float literal"},
        {"10000000000000000000000000000000000000000.5;", "error ParseError 1: bad float literal"},
        {"(a;", "error ParseError 1: expected ')'"},
        {"f(a;", "error ParseError 1: expected ')' after arguments"},
        {";\n+;", "error ParseError 2: expected expression"},
        {"a +", "error ParseError 1: expected expression"},
        {"function f() { #inherit x\n}", "error ParseError 1: expected expression"},
        {"a\n@", "error UnexpectedChar 2: UnexpectedChar"},
        {"f(\"ab\n\");", "error UnterminatedString 1: UnterminatedString"},
        {"a;\n\n/* x\n", "error UnterminatedComment 3: UnterminatedComment"},
        {"#pragma", "error UnknownDirective 1: UnknownDirective"},
        {"@", "error UnexpectedChar 1: UnexpectedChar"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(classicParseTree(c.text), c.expected) << c.text;
}

// Hostile nesting fails at the line it reaches, without using up the stack.
TEST(ClassicParser, NestingIsCapped) {
    // Parentheses, unary operators, blocks, if statements and chained assignments each nest in
    // their own way, and each must hit the cap. With one "if" per line, the reported line shows
    // how far parsing got: it stops at the 255th. A hundred parentheses still parse.
    const TextCase cases[] = {
        {std::string(100, '(') + "1" + std::string(100, ')') + ";", "(expr 1)"},
        {std::string(5000, '(') + "1;", "error ParseError 1: nesting too deep"},
        {std::string(5000, '-') + "1;", "error ParseError 1: nesting too deep"},
        {std::string(5000, '{'), "error ParseError 1: nesting too deep"},
        {[] {
             std::string s;
             for (int i = 0; i < 5000; ++i) s += "if (1)\n";
             return s + ";";
         }(),
         "error ParseError 255: nesting too deep"},
        {[] {
             std::string s;
             for (int i = 0; i < 5000; ++i) s += "a=";
             return s + "1;";
         }(),
         "error ParseError 1: nesting too deep"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(classicParseTree(c.text), c.expected) << c.text.substr(0, 20);
}

TEST(ClassicParser, NodesSliceTheTextWithLinesAndOffsets) {
    script::runtime::ScriptRuntime runtime;
    testing::ClassicFiles files;
    const std::string text = "int v;\nfunction F(int a)\n{ return a + 1; };\nx = 2;";
    files.add("c.s", text);
    files.install(runtime);
    auto script = parseClassicFunctions(runtime, "c.s");
    ASSERT_TRUE(script);
    const ParsedClassicScript& s = **script;
    ASSERT_EQ(s.items.count, 3u);
    EXPECT_EQ(s.path, "c.s");
    const ClassicItem& var = s.items[0];
    EXPECT_EQ(text.substr(var.start, var.end - var.start), "int v;");
    EXPECT_EQ(var.declaration.symbol, *script::lookupSymbol("v"));
    EXPECT_TRUE(var.declaration.symbolPresent);
    // start and end are byte offsets with end exclusive. The function covers 7 up to 42: it begins
    // after "int v;" and its line break, and the ";" after its closing brace at offset 42 is left
    // out. Statements include their semicolon, expressions do not.
    const ClassicItem& f = s.items[1];
    EXPECT_EQ(f.line, 2u);
    EXPECT_EQ(text.substr(f.start, f.end - f.start), "function F(int a)\n{ return a + 1; }");
    // The name is a view into the script's own text, not a copy, so it must not outlive that text.
    EXPECT_TRUE(s.text.data() <= f.name.data() && f.name.data() < s.text.data() + s.text.size());
    EXPECT_EQ(f.params[0].symbol, *script::lookupSymbol("a"));
    ASSERT_NE(f.function, nullptr);
    EXPECT_EQ(f.function->name, "F");
    EXPECT_EQ(f.function->line, 2u);
    ASSERT_EQ(f.function->body.count, 1u);
    // The item and its function declaration point at the same statement nodes, so a change through
    // one shows in the other.
    EXPECT_EQ(f.function->body[0], f.body[0]);
    const ClassicStatement& ret = *f.body[0];
    EXPECT_EQ(ret.line, 3u);
    EXPECT_EQ(text.substr(ret.start, ret.end - ret.start), "return a + 1;");
    const ClassicExpr& sum = *ret.expr;
    EXPECT_EQ(text.substr(sum.start, sum.end - sum.start), "a + 1");
    const ClassicItem& assign = s.items[2];
    EXPECT_EQ(assign.line, 4u);
    EXPECT_EQ(text.substr(assign.start, assign.end - assign.start), "x = 2;");
    EXPECT_EQ(assign.statement->expr->symbol, *script::lookupSymbol("x"));
}

// A script is cached under its lower-cased path, so two spellings share one parse and one pointer.
// Failures are not cached.
TEST(ClassicCache, OneReadForTwoSpellingsAndFailuresAreReadAgain) {
    script::runtime::ScriptRuntime runtime;
    testing::ClassicFiles files;
    files.add("classes/Weapon.s", "int ammo;");
    files.add("classes/broken.s", "int;");
    files.install(runtime);

    auto first = parseClassicFunctions(runtime, "classes\\Weapon.s");
    auto second = parseClassicFunctions(runtime, "CLASSES\\WEAPON.S");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    EXPECT_EQ((*first)->path, "classes\\weapon.s");
    EXPECT_EQ(files.reads, 1u);
    EXPECT_EQ(files.readsByPath["classes\\Weapon.s"], 1u);  // as written

    for (int round = 0; round < 2; ++round) {
        // Cleared in each round, so the second round shows that the error is reported again and
        // not left over.
        runtime.diagnostic = {};
        runtime.diagnostic.source = "kept";
        auto broken = parseClassicFunctions(runtime, "classes/broken.s");
        ASSERT_FALSE(broken);
        EXPECT_EQ(broken.error(), Error::ParseError);
        // The old source is blanked, not filled in: a parse error here gives message and line
        // without naming the file.
        EXPECT_EQ(runtime.diagnostic.source, "");
        EXPECT_EQ(runtime.diagnostic.message, "expected variable name");
        EXPECT_EQ(runtime.diagnostic.line, 1u);
    }
    EXPECT_EQ(files.readsByPath["classes/broken.s"], 2u);

    runtime.diagnostic = {"file", "message", 7};
    auto missing = parseClassicFunctions(runtime, "classes/none.s");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), Error::ScriptNotFound);
    EXPECT_EQ(runtime.diagnostic.source, "file");
    EXPECT_EQ(runtime.diagnostic.message, "message");
    EXPECT_EQ(runtime.diagnostic.line, 7u);

    // The form with an output pointer shares the cache and hands back the same script.
    const ParsedClassicScript* out = nullptr;
    ASSERT_TRUE(parseClassicScript(out, runtime, "Classes\\weapon.s", runtime.diagnostic));
    EXPECT_EQ(out, *first);
}

TEST(ClassicCache, AnEmptyFileHasNoItemsAndNoHookFindsNothing) {
    script::runtime::ScriptRuntime runtime;
    // With no file hook installed the answer is the same as for a missing file. An empty file
    // differs: it loads and has zero items, as does one whose first byte is NUL.
    EXPECT_EQ(parseClassicFunctions(runtime, "a.s").error(), Error::ScriptNotFound);
    testing::ClassicFiles files;
    files.add("empty.s", "");
    files.add("nul.s", std::string("\0int x;", 7));
    files.install(runtime);
    for (const char* path : {"empty.s", "nul.s"}) {
        auto script = parseClassicFunctions(runtime, path);
        ASSERT_TRUE(script) << path;
        EXPECT_EQ((*script)->items.count, 0u);
    }
}

// Paths come from class files, mods and saves: none may leave the data roots.
TEST(ClassicCache, UnsafePathsAreNotRead) {
    script::runtime::ScriptRuntime runtime;
    testing::ClassicFiles files;
    files.install(runtime);
    const std::string paths[] = {"", "../up.s", "classes\\..\\..\\x.s", "/etc/passwd", "\\root.s", "C:x.s",
                                 "a/./b.s", std::string("a\nb.s"), std::string("a\x7f.s")};
    setLogLevel(LogLevel::warn);
    for (const std::string& path : paths) {
        // A new capture per path, because the check below expects the warning at the very start of
        // the text.
        LogCapture log;
        auto script = parseClassicFunctions(runtime, path);
        ASSERT_FALSE(script) << path;
        // Callers get the same error as for a missing file; the log line is what tells a refused
        // path apart.
        EXPECT_EQ(script.error(), Error::ScriptNotFound);
        // The log writes control bytes escaped.
        EXPECT_EQ(log.text().rfind("warning: class ", 0), 0u) << log.text();
        EXPECT_TRUE(log.contains(": not a safe path\n")) << log.text();
    }
    LogCapture log;
    EXPECT_FALSE(parseClassicFunctions(runtime, "../up.s"));
    EXPECT_EQ(log.text(), "warning: class ../up.s: not a safe path\n");
    // Refused paths are turned away before the file hook is asked, so nothing is read.
    EXPECT_EQ(files.reads, 0u);
}

}  // namespace
}  // namespace halvren::classic
