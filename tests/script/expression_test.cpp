/*
 * Parses short expressions and compares each result with a written form of its tree, or with an
 * error text that carries the line. Most tests go through parseExprTree. The others set up an
 * Arena and ParserState themselves, call beginParse and then parseExpression, because they need
 * other flags or look at the nodes directly. The flags matter: whether the parser is in a
 * component body, which locals exist and whether bare names are allowed decide how one and the
 * same name is read.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/parser.h"
#include "support/script_tree.h"

namespace halvren::script {
namespace {

using test::parseExprTree;

struct Case {
    const char* text;
    // Holds either the printed tree or "error <line>: <message>", so one table type serves good
    // and bad input.
    const char* tree;
};

// From loosest to tightest the rows give: or, and, equality, comparison together with is, sum,
// product, prefix operators, postfix. Binary operators group to the left, so 1 - 2 - 3 is (1 - 2)
// - 3. not binds tighter than ==, so not a == b compares the negated a.
TEST(Expressions, PrecedenceAndAssociativity) {
    // Inside a component body names that are no locals are object variables,
    // printed by name.
    const Case cases[] = {
        {"a or b and c", "(or a (and b c))"},
        {"a || b && c", "(or a (and b c))"},
        {"a and b or c", "(or (and a b) c)"},
        {"a or b or c", "(or (or a b) c)"},
        {"a == b == c", "(== (== a b) c)"},
        {"not a == b", "(== (not a) b)"},
        {"-a.b", "(neg (. a b))"},
        {"a < b is T", "(is (< a b) T)"},
        {"a is T < b", "(< (is a T) b)"},
        {"a is T is U", "(is (is a T) U)"},
        {"1 + 2 * 3", "(+ 1 (* 2 3))"},
        {"1 - 2 - 3", "(- (- 1 2) 3)"},
        {"8 / 4 % 3 * 2", "(* (% (/ 8 4) 3) 2)"},
        {"(1 + 2) * 3", "(* (+ 1 2) 3)"},
        {"a != b < c + d * e", "(!= a (< b (+ c (* d e))))"},
        {"a <= b >= c > d", "(> (>= (<= a b) c) d)"},
        {"a && b == c", "(and a (== b c))"},
        {"!!a", "(not (not a))"},
        {"- -1", "(neg (neg 1))"},
        {"-1 - -1", "(- (neg 1) (neg 1))"},
        {"not -a[0]", "(not (neg ([] a 0)))"},
        {"a.b.c(1)[2]", "([] (method (. a b) c 1) 2)"},
        {"a is b::T", "(is a b::T)"},
    };
    // The second argument puts the text in a component body. Without it a plain name like a would
    // be an unknown name.
    for (const Case& c : cases) EXPECT_EQ(parseExprTree(c.text, true), c.tree) << c.text;
}

// Shows some readings that are easy to break: an unknown escape such as \q keeps its backslash, a
// float too small to hold becomes 0, and trailing commas are accepted. Named arguments take : or
// =. x.as is a cast only when a trait name follows; with lower-case fighter it is an ordinary
// method call.
TEST(Expressions, Primaries) {
    const Case cases[] = {
        {"2147483647", "2147483647"},
        {"-2147483647", "(neg 2147483647)"},
        {"1.5", "1.5f"},
        {"12.5e-3", "0.0125f"},
        {"1e-50", "0f"},
        {"\"plain\"", "\"plain\""},
        {"\"a\\\"b\\\\c\\nd\\te\\q\"", "\"a\"b\\c\nd\te\\q\""},
        {"nil", "nil"},
        {"true", "true"},
        {"false", "false"},
        {"[1, 2,]", "(list 1 2)"},
        {"[]", "(list)"},
        {"{}", "(map)"},
        {"{\"a\": 1,}", "(map (\"a\" 1))"},
        {"{1: [2], 3: {}}", "(map (1 (list 2)) (3 (map)))"},
        {"@a::b", "@a::b"},
        {"@if", "@if"},
        {"@\"crate one\"", "@crate one"},
        {"~e\"intro\"", "~e\"intro\""},
        {"~k\"look\"", "~k\"look\""},
        {"f()", "(call f)"},
        {"f(x: 1, y = 2)", "(call f (: x 1) (: y 2))"},
        {"f(1, x = 2)", "(call f 1 (: x 2))"},
        {"f(1, x: 2)", "(call f 1 (: x 2))"},
        {"f(1, 2,)", "(call f 1 2)"},
        {"a::b::c(1)", "(call a::b::c 1)"},
        {"a::b", "'a::b"},
        {"super.OnHit(1)", "(super-call OnHit 1)"},
        {"host", "host"},
        {"self.hp", "(. self hp)"},
        {"x.if", "(. x if)"},
        {"x.as(Fighter)", "(as x Fighter)"},
        {"x.get(a::Hero)", "(get x a::Hero)"},
        {"x.all(Monitor)", "(all x Monitor)"},
        {"x.as(fighter)", "(method 'x as 'fighter)"},
        {"x.is(Fighter)", "(method 'x is 'Fighter)"},
        {"classic::add(1, 2)", "(classic add 1 2)"},
        {"classic::truthy(x)", "(classic truthy x)"},
        {"classic::name(\"Foo\")", "(classic-name \"Foo\")"},
        {"classic::name(\"THIS\")", "(classic-name \"THIS\" this)"},
    };
    for (const Case& c : cases) {
        // Bare names: top-level calls and data blocks read them as names.
        Arena arena;
        ParserState s(arena);
        ParseDiagnostic d;
        // Has to come before the flags and parseExpression, since it sets up the state for this
        // text.
        ASSERT_TRUE(beginParse(s, c.text, "t.hvs", &d));
        s.inComponentBody = true;
        LocalNames locals;
        // The state keeps a pointer, so locals must live as long as the parse. It is empty here,
        // and no name turns into a numbered slot.
        s.locals = &locals;
        // Picks out by their text the rows that expect bare names, printed with a leading quote.
        // x.as(Fighter) is not among them, because the search for "fighter)" heeds case.
        bool bare = std::string_view(c.text).find("fighter)") != std::string_view::npos ||
                    std::string_view(c.text).find("is(") != std::string_view::npos;
        s.bareNames = bare;
        auto e = parseExpression(s);
        ASSERT_TRUE(e) << c.text << ": " << d.message;
        // parseExpression may stop before the end of the text, so a leftover token has to be
        // looked for separately.
        EXPECT_EQ(s.current.kind, TokenKind::end) << c.text;
        EXPECT_EQ(test::exprTree(*e), c.tree) << c.text;
    }
}

// Locals print as $ and their position in the list, so b in {a, b} is $1. classic::maybe matches a
// local without regard to case: "HP" finds hp, the second local. With no locals at all the error
// speaks of a missing function instead of a missing name.
TEST(Expressions, LocalsAndContext) {
    EXPECT_EQ(parseExprTree("a + b", false, {"a", "b"}), "(+ $0 $1)");
    EXPECT_EQ(parseExprTree("x.as(n)", false, {"x", "n"}), "(method $0 as $1)");
    EXPECT_EQ(parseExprTree("hp", true), "hp");
    EXPECT_EQ(parseExprTree("hp", false), "error 1: unknown name hp");
    EXPECT_EQ(parseExprTree("self", false), "error 1: self outside a component");
    EXPECT_EQ(parseExprTree("host", false), "error 1: host outside a component");
    EXPECT_EQ(parseExprTree("classic::maybe(\"HP\")", false, {"x", "hp"}), "(classic-name \"HP\" $1)");
    EXPECT_EQ(parseExprTree("classic::maybe(\"x\")", false), "error 1: classic::maybe outside a function");
    EXPECT_EQ(parseExprTree("classic::maybe(\"y\")", false, {"x"}), "error 1: classic::maybe: no local y");
}

TEST(Expressions, ErrorsWithLines) {
    const Case cases[] = {
        {"2147483648", "error 1: integer too large"},
        {"-2147483648", "error 1: integer too large"},
        {"\n1e99", "error 2: bad number"},
        {"[,]", "error 1: expected a value"},
        {"[1 2]", "error 1: expected ]"},
        {"{1 2}", "error 1: expected : in the map"},
        {"{1: 2 3}", "error 1: expected }"},
        {"(1", "error 1: expected )"},
        {"a[1", "error 1: expected ]"},
        {"a.\n1", "error 2: expected a field after ."},
        {"f(x: 1, 2)", "error 1: a positional argument after a named one"},
        {"f(1 2)", "error 1: expected )"},
        {"@1", "error 1: expected a name after @"},
        {"@a::if", "error 1: expected a name"},
        {"~q\"x\"", "error 1: unknown sigil ~q"},
        {"~ll\"x\"", "error 1: unknown sigil ~ll"},
        {"~1", "error 1: unknown sigil ~"},
        {"~c 1", "error 1: expected a string after the sigil"},
        {"classic::1", "error 1: expected classic::<name>"},
        {"classic::add", "error 1: classic::add is no value"},
        {"classic::add(1)", "error 1: classic::add takes 2 arguments"},
        {"classic::not(1, 2)", "error 1: classic::not takes 1 arguments"},
        {"classic::add(x: 1)", "error 1: classic::* takes no named arguments"},
        {"classic::name(1)", "error 1: classic::name(\"x\")"},
        {"classic::name(\"a\", \"b\")", "error 1: classic::name(\"x\")"},
        {"classic::pow(1, 2)", "error 1: unknown classic::pow"},
        {"super(1)", "(call super 1)"},
        {"super.if()", "error 1: expected method"},
        {"super.f", "error 1: expected ( after super's method"},
        {"super x", "error 1: expected . after super"},
        {"if", "error 1: unexpected if"},
        {"a is 1", "error 1: expected trait"},
        {"a::if", "error 1: expected function"},
        {")", "error 1: expected a value"},
        {"a & b", "error 1: UnexpectedChar"},
        {"\n\n\"abc", "error 3: UnterminatedString"},
    };
    for (const Case& c : cases) EXPECT_EQ(parseExprTree(c.text, true), c.tree) << c.text;
}

TEST(Expressions, LinesOfNodes) {
    Arena arena;
    ParserState s(arena);
    ParseDiagnostic d;
    ASSERT_TRUE(beginParse(s, "a\n+\nb\n.\nc", "t.hvs", &d));
    s.inComponentBody = true;
    auto e = parseExpression(s);
    ASSERT_TRUE(e);
    EXPECT_EQ((*e)->kind, ExprKind::binary);
    EXPECT_EQ((*e)->line, 2u);
    EXPECT_EQ((*e)->ops.binary.left->line, 1u);
    EXPECT_EQ((*e)->ops.binary.right->kind, ExprKind::field);
    EXPECT_EQ((*e)->ops.binary.right->line, 4u);
}

TEST(Expressions, NamesAreInterned) {
    Arena arena;
    ParserState s(arena);
    ParseDiagnostic d;
    ASSERT_TRUE(beginParse(s, "Obj.OnHit(x.HP)", "t.hvs", &d));
    // Lets Obj and x stand as names, since there are neither locals nor a component body here.
    s.bareNames = true;
    auto e = parseExpression(s);
    ASSERT_TRUE(e);
    ASSERT_EQ((*e)->kind, ExprKind::methodCall);
    // Symbols are stored in lower case, so OnHit and HP compare equal to any other spelling of
    // their case.
    EXPECT_EQ(symbolName((*e)->ops.methodCall->symbol), "onhit");
    ExprNode* arg = (*e)->ops.methodCall->args[0];
    EXPECT_EQ(symbolName(arg->ops.field.symbol), "hp");
}

TEST(Expressions, StringsWithoutEscapesAreSlicesOfTheSource) {
    // Must outlive the parsed tree, whose plain string points into this buffer.
    std::string text = "[\"plain\", \"esc\\n\"]";
    Arena arena;
    ParserState s(arena);
    ParseDiagnostic d;
    ASSERT_TRUE(beginParse(s, text, "t.hvs", &d));
    auto e = parseExpression(s);
    ASSERT_TRUE(e);
    std::string_view plain = (*e)->ops.list.items[0]->ops.literal.payload.s;
    std::string_view escaped = (*e)->ops.list.items[1]->ops.literal.payload.s;
    // Offset 2 skips the bracket and the opening quote. The escaped string needs different bytes
    // from the source, so it has to lie outside the buffer.
    EXPECT_EQ(plain.data(), text.data() + 2);
    EXPECT_EQ(escaped, "esc\n");
    EXPECT_FALSE(escaped.data() >= text.data() && escaped.data() < text.data() + text.size());
}

// Hostile nesting ends in a parse error, never in a stack overflow.
TEST(Expressions, NestingLimit) {
    // Covers brackets, prefix operators, map values and call arguments, as each of them lets an
    // expression contain another.
    for (const char* open : {"(", "[", "-", "!", "not ", "{1: ", "f("}) {
        std::string text;
        for (int i = 0; i < 100000; ++i) text += open;
        text += "1";
        std::string got = parseExprTree(text, true);
        EXPECT_EQ(got, "error 1: nesting too deep") << open;
    }
    std::string ok;
    for (int i = 0; i < 100; ++i) ok += "(";
    ok += "1";
    for (int i = 0; i < 100; ++i) ok += ")";
    EXPECT_EQ(parseExprTree(ok), "1");

    std::string chain = "1";
    // A sum has no brackets, but grouping to the left makes its tree one level deeper per term, so
    // the same limit must apply. 500 terms still pass.
    for (int i = 0; i < 100000; ++i) chain += "+1";
    EXPECT_EQ(parseExprTree(chain), "error 1: nesting too deep");
    std::string shortChain = "1";
    for (int i = 0; i < 500; ++i) shortChain += "+1";
    EXPECT_NE(parseExprTree(shortChain).substr(0, 5), "error");
}

// Pins the numeric value of each opcode to its place in the list, so reordering the enum fails
// here. Lookup wants the exact lower-case word: no prefix, no longer word, no empty string.
TEST(Expressions, OpcodeTable) {
    const char* names[] = {"add", "sub", "mul", "div", "eq", "ne", "lt", "le", "gt", "ge", "and", "or", "neg", "not", "truthy"};
    for (int i = 0; i < 15; ++i) {
        auto op = script::opcodeByName(names[i]);
        ASSERT_TRUE(op) << names[i];
        EXPECT_EQ(static_cast<int>(*op), i);
    }
    for (const char* name : {"ADD", "a", "truthyy", "", "mod"}) EXPECT_FALSE(script::opcodeByName(name)) << name;
}

}  // namespace
}  // namespace halvren::script
