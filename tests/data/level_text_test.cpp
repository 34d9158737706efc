/*
 * Tests the building blocks for reading level text: a line reader that trims, keyed values such as
 * "n=5", and float and vector parsing. A LineReader moves forward through its text, and the keyed
 * readers take the next non-empty line from it, so successive calls on one reader see successive
 * lines. Malformed input gives BadSyntax.
 */
#include "data/level/level_text.h"

#include <gtest/gtest.h>

namespace halvren::data {
namespace {

TEST(LineReader, TrimsLinesAndReturnsEmptyOnes) {
    // CR LF and LF both end a line, and the last line needs no end. Past it the result has no
    // value, which tells the end apart from an empty line.
    LineReader reader(" a \r\n\r\n\tb\t\nc");
    EXPECT_EQ(*nextLine(reader), "a");
    EXPECT_EQ(*nextLine(reader), "");
    EXPECT_EQ(*nextLine(reader), "b");
    EXPECT_EQ(*nextLine(reader), "c");
    EXPECT_FALSE(nextLine(reader).has_value());
}

TEST(LineReader, PeekDoesNotConsume) {
    // Lines holding only blanks are skipped as empty, by the peek as well as by the read.
    LineReader reader("\n  \nx\ny");
    EXPECT_EQ(*reader.peekNonEmptyLine(), "x");
    EXPECT_EQ(*reader.nextNonEmptyLine(), "x");
    EXPECT_EQ(*reader.nextNonEmptyLine(), "y");
    EXPECT_FALSE(reader.peekNonEmptyLine().has_value());
}

struct KeyedCase {
    const char* text;
    bool ok;
    std::uint32_t value;
};

TEST(KeyedLines, UnsignedValues) {
    // 4294967295 is the largest 32-bit value; one more is refused instead of wrapping to 0. Empty
    // lines before the key are skipped, but other words before it are not.
    const KeyedCase cases[] = {
        {"n=5", true, 5},
        {"\n\n   \nn=  7 \t", true, 7},
        {"n=4294967295", true, 4294967295u},
        {"n=4294967296", false, 0},
        {"N=5", false, 0},     // keys are case-sensitive
        {" x n=5", false, 0},  // the line must begin with the key
        {"n=", false, 0},
        {"n=abc", false, 0},
        {"n=-1", false, 0},
        {"", false, 0},
    };
    for (const KeyedCase& c : cases) {
        SCOPED_TRACE(c.text);
        LineReader reader(c.text);
        auto value = readKeyedUInt(reader, "n=");
        ASSERT_EQ(value.ok(), c.ok);
        if (c.ok) EXPECT_EQ(*value, c.value);
        else EXPECT_EQ(value.error(), Error::BadSyntax);
    }
}

TEST(KeyedLines, FloatValueAndConsumption) {
    // The three lines are read by three calls on the same reader, so the order of the checks
    // matters.
    LineReader reader("f= -2.5\nf=x\nf=1");
    EXPECT_FLOAT_EQ(*readKeyedFloat(reader, "f="), -2.5f);
    EXPECT_EQ(readKeyedFloat(reader, "f=").error(), Error::BadSyntax);
    // The bad line was consumed either way.
    EXPECT_FLOAT_EQ(*readKeyedFloat(reader, "f="), 1.0f);
}

TEST(KeyedLines, CountAboveTextSizeIsRefused) {
    // The limit is the size of the whole text, here 5 bytes, so a short file cannot announce a
    // huge number of entries.
    LineReader reader("c=100");
    EXPECT_EQ(readKeyedCount(reader, "c=").error(), Error::BadSyntax);
    LineReader exact("c=3");  // three bytes of text: a count of 3 is allowed
    EXPECT_EQ(*readKeyedCount(exact, "c="), 3u);
    LineReader over("c=4");
    EXPECT_FALSE(readKeyedCount(over, "c=").ok());
}

struct Vec3Case {
    const char* text;
    // Each character in this string is a separator by itself.
    const char* separators;
    bool ok;
    float x, y, z;
};

TEST(ParseVec3, Tokens) {
    // Empty tokens between separators are skipped, and blanks around a number are trimmed. A token
    // of blanks alone is not empty, so "1, ,3" fails while "1,,3" would read as two numbers and
    // fail for the count.
    const Vec3Case cases[] = {
        {"1,2,3", ",", true, 1, 2, 3},
        {",,1,,2,3,", ",", true, 1, 2, 3},
        {" 1 , 2 ,\t3\t", ",", true, 1, 2, 3},
        {"1 2 3", ", ", true, 1, 2, 3},
        {"1, 2, 3", ", ", true, 1, 2, 3},
        {"1 2 3", ",", false, 0, 0, 0},   // spaces are no separator here
        {"1\t2\t3", " ", false, 0, 0, 0}, // tabs never separate
        {"1,2", ",", false, 0, 0, 0},
        {"1,2,3,4", ",", false, 0, 0, 0},
        {"1,x,3", ",", false, 0, 0, 0},
        {"1, ,3", ",", false, 0, 0, 0},
        {"", ",", false, 0, 0, 0},
    };
    for (const Vec3Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = parseVec3(c.text, c.separators);
        ASSERT_EQ(v.ok(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(v.error(), Error::BadSyntax);
            continue;
        }
        EXPECT_FLOAT_EQ((*v)[0], c.x);
        EXPECT_FLOAT_EQ((*v)[1], c.y);
        EXPECT_FLOAT_EQ((*v)[2], c.z);
    }
}

TEST(ParseLevelFloat, RefusesLeadingWhiteSpace) {
    // The parser does no trimming of its own, so callers must hand it a bare number.
    EXPECT_FALSE(parseLevelFloat("\v1").ok());
    EXPECT_FALSE(parseLevelFloat(" 1").ok());
    EXPECT_FALSE(parseLevelFloat("").ok());
    EXPECT_FLOAT_EQ(*parseLevelFloat("1e2"), 100.0f);
}

}  // namespace
}  // namespace halvren::data
