/*
 * Feeds texts to the number parsers, the key and value split and the ASCII helpers, and checks the
 * value or the error of each. A number must fill its whole text: a blank or a stray letter fails
 * the parse. Integers out of range give Overflow, while floats out of range become infinite.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <limits>

namespace halvren::text {
namespace {

// `error` is compared only when `ok` is false; the rows that parse carry Unexpected as a filler.
struct U64Case {
    const char* input;
    bool ok;
    std::uint64_t value;
    Error error;
};

TEST(ParseNumbers, UnsignedSyntax) {
    // An underscore may stand only singly and between digits. A minus sign is valid syntax, so
    // "-0" gives 0 and "-1" fails by range, not by character.
    const U64Case cases[] = {
        {"0", true, 0, Error::Unexpected},
        {"42", true, 42, Error::Unexpected},
        {"+7", true, 7, Error::Unexpected},
        {"1_000", true, 1000, Error::Unexpected},
        {"-0", true, 0, Error::Unexpected},
        {"18446744073709551615", true, 18446744073709551615ull, Error::Unexpected},
        {"18446744073709551616", false, 0, Error::Overflow},
        {"-1", false, 0, Error::Overflow},
        {"", false, 0, Error::InvalidCharacter},
        {"+", false, 0, Error::InvalidCharacter},
        {"_1", false, 0, Error::InvalidCharacter},
        {"1_", false, 0, Error::InvalidCharacter},
        {"1__2", false, 0, Error::InvalidCharacter},
        {"12a", false, 0, Error::InvalidCharacter},
        {" 1", false, 0, Error::InvalidCharacter},
        {"0x10", false, 0, Error::InvalidCharacter},
    };
    for (const U64Case& c : cases) {
        SCOPED_TRACE(c.input);
        auto result = parseU64(c.input);
        // Stops at a mismatch, before the value of a failed result or the error of a good one is
        // read.
        ASSERT_EQ(result.ok(), c.ok);
        if (c.ok) EXPECT_EQ(*result, c.value);
        else EXPECT_EQ(result.error(), c.error);
    }
}

TEST(ParseNumbers, FieldWidthsAndSigned) {
    EXPECT_EQ(*parseU32("4294967295"), 4294967295u);
    EXPECT_EQ(parseU32("4294967296").error(), Error::Overflow);
    // The negative range reaches one further: 2147483648 fits only with the minus sign.
    EXPECT_EQ(*parseI32("-2147483648"), INT32_MIN);
    EXPECT_EQ(parseI32("2147483648").error(), Error::Overflow);
    EXPECT_EQ(parseI32("-2147483649").error(), Error::Overflow);
    EXPECT_EQ(*parseI64("-9223372036854775808"), INT64_MIN);
}

TEST(ParseNumbers, Floats) {
    EXPECT_FLOAT_EQ(*parseF32("12.5"), 12.5f);
    EXPECT_FLOAT_EQ(*parseF32("-3"), -3.0f);
    EXPECT_EQ(parseF32("").error(), Error::InvalidCharacter);
    EXPECT_EQ(parseF32("1.5x").error(), Error::InvalidCharacter);
    EXPECT_EQ(parseF32(" 1").error(), Error::InvalidCharacter);
    // The largest float is about 3.4e38, so 1e39 has no finite value.
    EXPECT_EQ(*parseF32("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(*parseF32("-1e39"), -std::numeric_limits<float>::infinity());
}

TEST(KeyValue, KeyTrimmedValueAsItStands) {
    auto kv = splitKeyValue(" \t7 \t= a b ");
    ASSERT_TRUE(kv.has_value());
    EXPECT_EQ(kv->first, "7");
    // The blanks around the value stay; a caller that wants them gone must trim.
    EXPECT_EQ(kv->second, " a b ");
    auto second = splitKeyValue("a=b=c");  // cut at the first '='
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->first, "a");
    EXPECT_EQ(second->second, "b=c");
    EXPECT_FALSE(splitKeyValue("no sign").has_value());
}

TEST(Ascii, CaseInsensitiveHelpers) {
    EXPECT_TRUE(equalsNoCase("Common/Sound.DAT", "common/sound.dat"));
    EXPECT_FALSE(equalsNoCase("a", "ab"));
    EXPECT_TRUE(endsWithNoCase("pack.HVP", ".hvp"));
    EXPECT_EQ(trim("  \tkey\r\n"), "key");
    EXPECT_EQ(trim(" \t "), "");
    EXPECT_EQ(cat("frame ", 3, ".png"), "frame 3.png");
}

}  // namespace
}  // namespace halvren::text
