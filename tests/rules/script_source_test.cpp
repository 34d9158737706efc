/*
 * Turns script expressions back into source text and checks the exact characters. The table in
 * FewestParentheses sends text through the parser and then the printer, so the two must agree on
 * precedence; MadeNodes skips the parser and hands over nodes put together on the stack. Output
 * goes into a string the caller owns, and a failed call leaves in it what was written so far.
 */
#include "rules/script_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/row_calls.h"

namespace halvren::rules {
namespace {

// A failure comes back as # and the error's name, so a table case shows it as a text mismatch and
// the loop goes on.
std::string printed(script::Arena& arena, std::string_view value) {
    std::string out;
    Status done = formatScriptSource(out, testing::parseRowValue(arena, value));
    return done ? out : "#" + std::string(errorName(done.error()));
}

TEST(ScriptSource, FewestParentheses) {
    struct Case {
        const char* written;
        const char* printed;
    };
    // Parentheses survive where dropping them would change the tree: a - (b - c) keeps them, while
    // (a - b) - c loses them because subtraction groups to the left. A float keeps its decimal
    // point, so 1e10 comes out as 10000000000.0 and stays distinct from an int.
    const Case cases[] = {
        {"a + b * c", "a + b * c"},
        {"(a + b) * c", "(a + b) * c"},
        {"a - (b - c)", "a - (b - c)"},
        {"(a - b) - c", "a - b - c"},
        {"not (a and b)", "!(a and b)"},
        {"a or b and c", "a or b and c"},
        {"(a or b) and c", "(a or b) and c"},
        {"-(a + 1)", "-(a + 1)"},
        {"a < b == (c >= d)", "a < b == c >= d"},
        {"a == (b == c)", "a == (b == c)"},
        {"a % 2 != 0 || !b", "a % 2 != 0 or !b"},
        {"2", "2"},
        {"2.0", "2.0"},
        {"0.5", "0.5"},
        {"1e10", "10000000000.0"},
        {"true", "true"},
        {"nil", "nil"},
        {"\"line\\nand \\\"quote\\\" \\\\ \\t\"", "\"line\\nand \\\"quote\\\" \\\\ \\t\""},
        {"~c\"rat\"", "~c\"rat\""},
        {"~k\"key\"", "~k\"key\""},
        {"@characters::c_nato", "@characters::c_nato"},
        {"@\"a b\"", "@\"a b\""},
        {"@\"self\"", "@\"self\""},
        {"@\"9lives\"", "@\"9lives\""},
        {"@\"a::b c\"", "@\"a::b c\""},
        {"f(x, y = 1)", "f(x, y = 1)"},
        {"f(y = 1, z = [1, 2])", "f(y = 1, z = [1, 2])"},
        {"f()", "f()"},
        {"a::b", "a::b"},
        {"{1: \"a\", b: [c]}", "{1: \"a\", b: [c]}"},
        {"(a + b).c[1 + 2]", "(a + b).c[1 + 2]"},
        {"a.m(1, k = 2)", "a.m(1, k = 2)"},
        {"a + b is Fighter", "a + b is Fighter"},
        {"(a is Fighter) + 1", "(a is Fighter) + 1"},
        {"a.as(Fighter)", "a.as(Fighter)"},
        {"(a + b).all(Hero)", "(a + b).all(Hero)"},
        {"classic::add(1, x)", "classic::add(1, x)"},
        {"classic::name(\"Ivan\")", "classic::name(\"Ivan\")"},
    };
    for (const Case& c : cases) {
        script::Arena arena;
        EXPECT_EQ(printed(arena, c.written), c.printed) << c.written;
    }
}

TEST(ScriptSource, MadeNodes) {
    script::ExprNode weapon;
    // The kind is left at its default, which prints as a literal.
    weapon.ops.literal = script::ScriptValue::ofString("weapons::pistol");
    weapon.sigil = script::SigilKind::weapon;
    std::string out;
    ASSERT_TRUE(formatScriptSource(out, weapon));
    EXPECT_EQ(out, "~w\"weapons::pistol\"");

    script::ExprNode negative;
    negative.ops.literal = script::ScriptValue::ofInt(-7);
    out.clear();
    ASSERT_TRUE(formatScriptSource(out, negative));
    EXPECT_EQ(out, "-7");

    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        script::ExprNode node;
        node.ops.literal = script::ScriptValue::ofFloat(bad);
        out.clear();
        Status done = formatScriptSource(out, node);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error(), Error::Unprintable);
    }

    // The text before the fault stays in the sink.
    script::ExprNode nan;
    nan.ops.literal = script::ScriptValue::ofFloat(std::numeric_limits<float>::quiet_NaN());
    // The good item comes first so that there is text to keep when the second one fails.
    script::ExprNode* items[] = {&negative, &nan};
    script::ExprNode list;
    list.kind = script::ExprKind::listLiteral;
    list.ops.list.items = {items, 2};
    out.clear();
    EXPECT_FALSE(formatScriptSource(out, list));
    // The bracket, -7 and the separator are written before the NaN is reached.
    EXPECT_EQ(out, "[-7, ");

    script::ExprNode local;
    local.kind = script::ExprKind::local;
    out.clear();
    EXPECT_EQ(formatScriptSource(out, local).error(), Error::Unprintable);
}

TEST(ScriptSource, Companions) {
    // One string collects the three calls, since each appends: the quoted text, then the word is
    // with its leading space, then the dot and the field name.
    std::string out;
    ASSERT_TRUE(writeQuotedText(out, "a\"b\\"));
    ASSERT_TRUE(writeIsName(out, "Fighter"));
    ASSERT_TRUE(writeFieldName(out, "hp"));
    EXPECT_EQ(out, "\"a\\\"b\\\\\" is Fighter.hp");
}

}  // namespace
}  // namespace halvren::rules
