/*
 * Tests the conversion of UTF-8 text to the one-byte Windows-1251 form. The result has two layers:
 * the call itself succeeds for every case here, and the optional inside is empty when the text is
 * to be used unchanged.
 */
#include "classic/legacy_text.h"

#include <gtest/gtest.h>

namespace halvren::classic {
namespace {

struct LegacyCase {
    const char* what;
    std::string text;
    std::optional<std::string> converted;  // nothing: used unchanged
};

TEST(LegacyText, Conversion) {
    // Pure ASCII and malformed UTF-8 both give nothing. In well-formed text a code point without a
    // legacy byte becomes one question mark, however many bytes it took: the three between a and z
    // give "a?z".
    const LegacyCase cases[] = {
        {"plain ASCII", "Hello", std::nullopt},
        {"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {"already Windows-1251", "\xCF", std::nullopt},
        {"euro sign", "\xE2\x82\xAC", "\x88"},
        {"outside Windows-1251", "a\xE6\x97\xA5z", "a?z"},
        {"U+FFFD stands at 0x98", "\xEF\xBF\xBD", "\x98"},
        {"no-break space and Yo", "\xC2\xA0\xD0\x81", "\xA0\xA8"},
        {"overlong form", "\xC0\xAF", std::nullopt},
        {"surrogate", "\xED\xA0\x80", std::nullopt},
        {"above U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
        {"missing continuation", "\xD0", std::nullopt},
        {"four-byte code point", "\xF0\x9F\x98\x80!", "?!"},
    };
    for (const LegacyCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = utf8ToLegacyText(c.text);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(*result, c.converted);
    }
}

}  // namespace
}  // namespace halvren::classic
