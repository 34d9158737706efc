/*
 * Checks how script values are read as integers, truth values and text, how they are cloned into
 * an Arena, and how names become symbols. Most value tests run a table of inputs through one
 * conversion, so a new rule is usually a new row. The deep nesting test builds a chain of lists
 * and passes the same chain through the writer and the cloner. The symbol tests share one table
 * with whatever else has interned names in the process, so they compare counts before and after
 * instead of expecting fixed ids.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "script/arena.h"
#include "script/symbols.h"
#include "script/value.h"

namespace halvren::script {
namespace {

// A float loses its fraction toward zero and passes through a 64-bit integer whose low 32 bits are
// kept: 2^31 becomes the lowest int, while 2^32 becomes 0. NaN, infinities and values from 2^63 up
// give 0. A string must be a whole decimal number within 32 bits: outer spaces and underscores
// between digits are skipped, but a tab, a leading or trailing underscore or trailing letters make
// it 0.
TEST(Value, AsInt) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        ScriptValue value;
        std::int32_t expected;
    } cases[] = {
        {ScriptValue::ofInt(-7), -7},
        {ScriptValue::ofFloat(-3.7f), -3},
        {ScriptValue::ofFloat(3.99f), 3},
        {ScriptValue::ofFloat(nan), 0},
        {ScriptValue::ofFloat(inf), 0},
        {ScriptValue::ofFloat(-inf), 0},
        {ScriptValue::ofFloat(9.3e18f), 0},            // at least 2^63
        {ScriptValue::ofFloat(4294967296.0f + 0), 0},  // 2^32: low 32 bits are zero
        {ScriptValue::ofFloat(2147483648.0f), -2147483647 - 1},
        {ScriptValue::ofFloat(4294967296.0f * 2 + 4096.0f * 0), 0},
        {ScriptValue::ofString(" 42 "), 42},
        {ScriptValue::ofString("4_2"), 42},
        {ScriptValue::ofString("4__2"), 42},
        {ScriptValue::ofString("-17"), -17},
        {ScriptValue::ofString("+5"), 5},
        {ScriptValue::ofString("42x"), 0},
        {ScriptValue::ofString("9999999999"), 0},
        {ScriptValue::ofString("2147483647"), 2147483647},
        {ScriptValue::ofString("-2147483648"), -2147483647 - 1},
        {ScriptValue::ofString("2147483648"), 0},
        {ScriptValue::ofString("_42"), 0},
        {ScriptValue::ofString("42_"), 0},
        {ScriptValue::ofString("-_4"), 0},
        {ScriptValue::ofString("\t42"), 0},
        {ScriptValue::ofString(""), 0},
        {ScriptValue::ofString("-"), 0},
        {ScriptValue::ofBool(true), 1},
        {ScriptValue::nil(), 0},
        {ScriptValue::ofList(nullptr, 0), 0},
    };
    // The row index is printed because the failing value itself would not be readable in the
    // message.
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(valueAsInt(cases[i].value), cases[i].expected) << "case " << i;
}

// The wide reading gives 0 for -2^63 too, although an int64 could hold it, so both ends of the
// range behave alike. In the 32-bit checks 4294967301.0f is already rounded to 2^32, since floats
// there lie 512 apart, which is why the answer is 0 and not 5.
TEST(Value, OneFloatToIntRule) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        std::int64_t wide;
    } cases[] = {
        {2.9, 2},  {-2.9, -2}, {-0.5, 0}, {std::nan(""), 0}, {inf, 0}, {-inf, 0},
        {9223372036854775808.0, 0}, {-9223372036854775808.0, 0}, {9.2e18, 9200000000000000000LL},
        {4294967301.0, 4294967301LL},
    };
    for (const Case& c : cases) EXPECT_EQ(floatAsInt64(c.value), c.wide) << c.value;
    // The 32-bit reading keeps the low 32 bits.
    EXPECT_EQ(floatAsInt(4294967301.0f), 0);
    // 2^31 fits in 64 bits, and its low 32 bits have just the sign bit set, so the result is the
    // lowest int and not 0.
    EXPECT_EQ(floatAsInt(2147483648.0f), -2147483647 - 1);
    EXPECT_EQ(floatAsInt(std::nanf("")), 0);
    // This is below the 64-bit range, so it gives 0 before any low bits are taken.
    EXPECT_EQ(floatAsInt(-1e30f), 0);
}

// Zero of either sign is false, but NaN is true because it does not equal zero. Only the empty
// string is false among strings, so "0" is true, and lists and maps are true even when they hold
// nothing.
TEST(Value, Truth) {
    ReferenceHeader ref{"crate", ""};
    ScriptMap emptyMap{nullptr, 0, nullptr, 0};
    struct Case {
        ScriptValue value;
        bool expected;
    } cases[] = {
        {ScriptValue::ofInt(0), false},          {ScriptValue::ofInt(-1), true},
        {ScriptValue::ofFloat(0.0f), false},     {ScriptValue::ofFloat(-0.0f), false},
        {ScriptValue::ofFloat(std::nanf("")), true}, {ScriptValue::ofFloat(0.5f), true},
        {ScriptValue::ofString(""), false},      {ScriptValue::ofString("0"), true},
        {ScriptValue::ofBool(false), false},     {ScriptValue::nil(), false},
        {ScriptValue::ofList(nullptr, 0), true}, {ScriptValue::ofMap(&emptyMap), true},
        {ScriptValue::ofObject(&ref), true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(truthOfValue(cases[i].value), cases[i].expected) << "case " << i;
}

TEST(Value, Text) {
    ReferenceHeader crate{"crate", "level1"};
    ReferenceHeader bare{"crate", ""};
    ScriptValue items[] = {ScriptValue::ofInt(1), ScriptValue::ofString("a"), ScriptValue::nil()};
    ScriptValue keys[] = {ScriptValue::ofString("k"), ScriptValue::ofInt(2)};
    // The first map value is itself a list, so the map row also covers nesting: strings keep their
    // quotes inside containers, and keys may be integers.
    ScriptValue values[] = {ScriptValue::ofList(items, 3), ScriptValue::ofBool(false)};
    ScriptMap map{keys, 2, values, 2};
    ScriptMap empty{nullptr, 0, nullptr, 0};
    struct Case {
        ScriptValue value;
        const char* expected;
    } cases[] = {
        {ScriptValue::ofInt(-12), "-12"},
        {ScriptValue::ofInt(-2147483647 - 1), "-2147483648"},
        {ScriptValue::ofFloat(1.0f), "1"},
        {ScriptValue::ofFloat(1.5f), "1.5"},
        {ScriptValue::ofFloat(0.001f), "0.001"},
        {ScriptValue::ofFloat(100.0f), "100"},
        {ScriptValue::ofFloat(0.1f), "0.1"},
        {ScriptValue::ofFloat(-2.25f), "-2.25"},
        {ScriptValue::ofFloat(1e10f), "10000000000"},
        {ScriptValue::ofFloat(std::numeric_limits<float>::infinity()), "inf"},
        {ScriptValue::ofFloat(-std::numeric_limits<float>::infinity()), "-inf"},
        {ScriptValue::ofFloat(std::numeric_limits<float>::quiet_NaN()), "nan"},
        {ScriptValue::ofFloat(-std::numeric_limits<float>::quiet_NaN()), "-nan"},
        {ScriptValue::ofString("say \"hi\""), "\"say \"hi\"\""},
        {ScriptValue::nil(), "nil"},
        {ScriptValue::ofBool(true), "true"},
        {ScriptValue::ofObject(&crate), "@level1::crate"},
        {ScriptValue::ofObject(&bare), "@crate"},
        {ScriptValue::ofList(items, 3), "[1, \"a\", nil]"},
        {ScriptValue::ofList(nullptr, 0), "[]"},
        {ScriptValue::ofMap(&empty), "{}"},
        {ScriptValue::ofMap(&map), "{\"k\": [1, \"a\", nil], 2: false}"},
    };
    for (const Case& c : cases) EXPECT_EQ(valueText(c.value), c.expected);
    // The smallest denormal is checked only at its two ends here: it must start with plain zeros
    // instead of an exponent, and end in its single digit 1.
    std::string smallest;
    writeFloatValue(smallest, std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(smallest.substr(0, 4), "0.00");
    EXPECT_EQ(smallest.back(), '1');
}

// Floats print their shortest round-trip digits in positional form, never their exact binary expansion.
TEST(Value, FloatTextIsShortestRoundTrip) {
    // Digits beyond those needed to identify the float become zeros: 123456792 prints as
    // 123456790, because floats of that size are 8 apart and the shorter number still reads back
    // as the same one.
    const struct {
        float value;
        const char* expected;
    } cases[] = {
        {1e20f, "100000000000000000000"},
        {std::numeric_limits<float>::max(), "340282350000000000000000000000000000000"},
        {-std::numeric_limits<float>::max(), "-340282350000000000000000000000000000000"},
        {123456792.0f, "123456790"},
        {16777216.0f, "16777216"},
        {0.3f, "0.3"},
        {1.0f / 3.0f, "0.33333334"},
        {-0.0f, "-0"},
        {0.0f, "0"},
        {12.5f, "12.5"},
        {0.000125f, "0.000125"},
        {std::numeric_limits<float>::min(), "0.000000000000000000000000000000000000011754944"},
        {std::numeric_limits<float>::denorm_min(), "0.000000000000000000000000000000000000000000001"},
    };
    for (const auto& c : cases) {
        std::string text;
        writeFloatValue(text, c.value);
        EXPECT_EQ(text, c.expected);
        // Reading the text back must give the same float. This comparison treats -0 and 0 as
        // equal, so the sign of zero is held by the text comparison above.
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), c.value) << text;
    }
}

// A list nested a million deep: written and copied without recursion.
TEST(Value, DeepNestingNeedsNoStack) {
    constexpr int kDepth = 1000000;
    // The vector gets its full size at once, because each list points at the element before it and
    // growth would move those elements.
    std::vector<ScriptValue> chain(kDepth);
    chain[0] = ScriptValue::ofInt(7);
    for (int i = 1; i < kDepth; ++i) chain[i] = ScriptValue::ofList(&chain[i - 1], 1);
    std::string text = valueText(chain.back());
    // There are 999,999 lists around one integer, each adding two brackets, and the 7 adds one
    // character: 1,999,999 in all.
    EXPECT_EQ(text.size(), static_cast<std::size_t>(kDepth - 1) * 2 + 1);
    // The opening brackets fill positions 0 to kDepth - 2 and the 7 sits at kDepth - 1, so five
    // characters from kDepth - 3 show the innermost two lists.
    EXPECT_EQ(text.substr(kDepth - 3, 5), "[[7]]");

    Arena arena;
    auto copy = cloneScriptValue(chain.back(), arena);
    ASSERT_TRUE(copy);
    chain[0] = ScriptValue::ofInt(8);  // the copy must not share the original's items
    // The walk is a loop for the same reason as the code under test: recursion a million levels
    // deep could exhaust the stack.
    const ScriptValue* v = &*copy;
    int depth = 0;
    while (v->kind == ValueKind::list) {
        v = v->payload.list.items;
        ++depth;
    }
    EXPECT_EQ(depth, kDepth - 1);
    // The original now holds 8, so a 7 here shows that even the innermost item was copied.
    EXPECT_EQ(v->payload.i, 7);
}

TEST(Value, CloneCopiesTextsAndMaps) {
    std::string text = "hello";
    ScriptValue keys[] = {ScriptValue::ofString(text)};
    ScriptValue values[] = {ScriptValue::ofInt(3)};
    ScriptMap map{keys, 1, values, 1};
    Arena arena;
    auto copy = cloneScriptValue(ScriptValue::ofMap(&map), arena);
    ASSERT_TRUE(copy);
    // The source text changes after the clone, so a copy still sharing its bytes would write
    // "jello" below.
    text[0] = 'j';
    EXPECT_EQ(valueText(*copy), "{\"hello\": 3}");
    // The map record must be new as well, not just the keys and values it points to.
    EXPECT_NE(copy->payload.map, &map);
}

TEST(Symbols, InternIsCaseBlindAndDense) {
    auto first = internName("ZzUniqueTestName_OnHit");
    auto same = internName("zzuniquetestname_onhit");
    auto upper = internName("ZZUNIQUETESTNAME_ONHIT");
    ASSERT_TRUE(first && same && upper);
    EXPECT_EQ(*first, *same);
    EXPECT_EQ(*first, *upper);
    EXPECT_EQ(symbolName(*first), "zzuniquetestname_onhit");
    // Ids are dense: a new name takes the current count as its id and raises the count by one.
    // This holds only while nothing else interns between these lines.
    std::uint32_t before = symbolCount();
    auto next = internName("ZzUniqueTestName_Other");
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, before);
    EXPECT_EQ(symbolCount(), before + 1);
    (void)internName("zzuniquetestname_other");
    // Another spelling of a known name differs only in case, so it adds no symbol.
    EXPECT_EQ(symbolCount(), before + 1);
    // Bytes outside A-Z are kept as they are.
    auto odd = internName("\xC3\x89t\xC3\xA9");
    ASSERT_TRUE(odd);
    EXPECT_EQ(symbolName(*odd), "\xC3\x89t\xC3\xA9");
    auto empty = internName("");
    ASSERT_TRUE(empty);
    EXPECT_EQ(lookupSymbol(""), *empty);
}

TEST(Symbols, LongNamesAndLookup) {
    // The two names differ only in length, so cutting the longer one to 128 characters would give
    // both the same symbol.
    std::string n128(128, 'Q');
    std::string n129(129, 'Q');
    auto a = internName(n128);
    auto b = internName(n129);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(symbolName(*b), std::string(129, 'q'));
    EXPECT_EQ(lookupSymbol(n128), *a);
    EXPECT_EQ(lookupSymbol(n129), *b);
    // A long name is found in any case, and a long name never interned is not.
    std::string n4000(4000, 'x');
    auto c = internName(n4000);
    ASSERT_TRUE(c);
    EXPECT_EQ(lookupSymbol(std::string(4000, 'X')), *c);
    // One character more than the interned name must miss, so a lookup may not settle for a
    // matching prefix.
    EXPECT_FALSE(lookupSymbol(std::string(4001, 'x')).has_value());
    EXPECT_FALSE(lookupSymbol(std::string(129, 'R')).has_value());
    // A lookup that misses must not intern the name, so the count stays put.
    std::uint32_t before = symbolCount();
    EXPECT_FALSE(lookupSymbol("ZzNeverInternedAnywhere").has_value());
    EXPECT_EQ(symbolCount(), before);
}

}  // namespace
}  // namespace halvren::script
