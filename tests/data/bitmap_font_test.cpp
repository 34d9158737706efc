/*
 * Checks parsing a bitmap font, merging a language variant into a base font, building font names,
 * and loading fonts through an AssetReader. Fonts are written to memory by writeBitmapFont, and
 * some are then damaged at fixed offsets. The layout behind those offsets is a 1032-byte front
 * part with the magic, the data-area size and one 4-byte offset per character code, followed by
 * the glyphs. Glyph offsets count from byte 1032. The reading tests use maps as file systems, so
 * the paths asked for and the errors passed on can be checked exactly.
 */
#include "data/image/bitmap_font.h"

#include <map>

#include <gtest/gtest.h>

#include "support/font_fixtures.h"
#include "support/image_fixtures.h"

namespace halvren::data {
namespace {

using testing::GlyphFixture;
using testing::writeBitmapFont;

TEST(BitmapFont, EmptyFont) {
    const std::string bytes = writeBitmapFont({});
    auto font = parseBitmapFont(bytes);
    ASSERT_TRUE(font.ok());
    for (const BitmapGlyph& g : font->glyphs) EXPECT_FALSE(g.present);
    EXPECT_EQ(font->tallest, 0u);
    // With no values at all the largest value is still 1, not 0.
    EXPECT_EQ(font->largestValue, 1);
    EXPECT_EQ(font->mostFrequentValue, 0);
}

TEST(BitmapFont, GlyphsAndValueStatistics) {
    const std::string bytes = writeBitmapFont({{'A', {2, 2, {5, 5, 7, 7}}}, {'b', {1, 3, {0, 0, 0}}}});
    auto font = parseBitmapFont(bytes);
    ASSERT_TRUE(font.ok());
    const BitmapGlyph& a = font->glyphs['A'];
    ASSERT_TRUE(a.present);
    EXPECT_EQ(a.width, 2u);
    EXPECT_EQ(a.valueCount, 4u);
    // The values come back as raw bytes, row after row, without the glyph's size fields.
    EXPECT_EQ(a.values, std::string_view("\x05\x05\x07\x07", 4));
    EXPECT_EQ(font->tallest, 3u);
    EXPECT_EQ(font->largestValue, 7);
    // The count runs over all glyphs together: 0 occurs three times in 'b', while 5 and 7 occur
    // twice each in 'A'.
    EXPECT_EQ(font->mostFrequentValue, 0);

    // A tie goes to the smaller value.
    const std::string tieBytes = writeBitmapFont({{'A', {2, 2, {5, 5, 7, 7}}}});
    auto tie = parseBitmapFont(tieBytes);
    ASSERT_TRUE(tie.ok());
    EXPECT_EQ(tie->largestValue, 7);
    EXPECT_EQ(tie->mostFrequentValue, 5);
}

TEST(BitmapFont, Errors) {
    std::string headPastEnd = writeBitmapFont({}) + std::string(20, '\0');
    // The offset table starts at byte 8 and is indexed by character code. Offset 10 puts the head
    // at byte 1042 of 1052, too near the end for the 16 bytes a glyph head takes.
    headPastEnd.replace(8 + 4 * 'x', 4, std::string("\x0A\0\0\0", 4));  // head 10 bytes before the end
    std::string valuesPastEnd = writeBitmapFont({{'x', {4, 4, std::vector<std::uint8_t>(16, 1)}}});
    // The glyph claims 4 x 4 = 16 values, but only 15 are left.
    valuesPastEnd.resize(valuesPastEnd.size() - 1);
    std::string wrap = writeBitmapFont({{'x', {1, 1, {1}}}});
    wrap[1032] = wrap[1033] = wrap[1034] = wrap[1035] = '\xFF';  // width 0xFFFFFFFF
    // With the height also 0xFFFFFFFF, the product of the two sides is 1 when cut to 32 bits. That
    // is exactly the one value stored, so only a wider calculation finds the glyph too large.
    wrap[1036] = wrap[1037] = wrap[1038] = wrap[1039] = '\xFF';
    struct Case {
        const char* what;
        std::string bytes;
        Error error;
    };
    const Case cases[] = {
        {"shorter than 1032 bytes", writeBitmapFont({}).substr(0, 1031), Error::Truncated},
        {"wrong magic", "CZC2" + writeBitmapFont({}).substr(4), Error::BadMagic},
        {"head past the end", headPastEnd, Error::Truncated},
        {"values past the end", valuesPastEnd, Error::Truncated},
        {"glyph size beyond 32 bits", wrap, Error::Truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto font = parseBitmapFont(c.bytes);
        ASSERT_FALSE(font.ok());
        EXPECT_EQ(font.error(), c.error);
    }
}

TEST(BitmapFont, MergeSwapsBackgroundValuesOfVariantGlyphs) {
    // Base: background 0 ('A' of 0s and a 3). Variant: background 9.
    const std::string base = writeBitmapFont({{'A', {3, 1, {0, 0, 3}}}, {'B', {1, 1, {0}}}});
    const std::string variant = writeBitmapFont({{'A', {3, 1, {9, 9, 0}}}, {'C', {2, 1, {9, 4}}}});
    auto merged = mergeBitmapFonts(base, variant);
    // The most frequent value counts as a font's background: 0 in the base, 9 in the variant.
    // Merging exchanges the two in the variant's glyphs, so its 'A' of 9, 9, 0 becomes 0, 0, 9 and
    // replaces the base's 'A'. 'B' exists only in the base and keeps its values.
    ASSERT_TRUE(merged.ok()) << errorName(merged.error());
    auto font = parseBitmapFont(*merged);
    ASSERT_TRUE(font.ok());
    // The explicit length is needed because the text begins with a zero byte, where a plain C
    // string would end.
    EXPECT_EQ(font->glyphs['A'].values, std::string_view("\x00\x00\x09", 3));
    EXPECT_EQ(font->glyphs['B'].values, std::string_view("\x00", 1));
    EXPECT_EQ(font->glyphs['C'].values, std::string_view("\x00\x04", 2));
    // The data-area size is written and every glyph starts on a multiple of 4.
    EXPECT_EQ(merged->size() - 1032, static_cast<std::size_t>(static_cast<std::uint8_t>((*merged)[4])));
    for (int code : {'A', 'B', 'C'}) {
        const std::size_t offset = static_cast<std::uint8_t>((*merged)[8 + 4 * code]);
        EXPECT_EQ(offset % 4, 0u) << code;
    }
}

TEST(BitmapFont, MergePadsAfterEachGlyph) {
    // 'A' comes only from the variant and precedes 'B' in code order, so the offset of 'B' shows
    // how much room 'A' was given.
    const std::string base = writeBitmapFont({{'B', {3, 1, {1, 1, 1}}}});
    const std::string variant = writeBitmapFont({{'A', {1, 1, {2}}}});
    auto merged = mergeBitmapFonts(base, variant);
    ASSERT_TRUE(merged.ok());
    const std::uint32_t offsetB = static_cast<std::uint8_t>((*merged)[8 + 4 * 'B']);
    EXPECT_EQ(offsetB, 20u);  // 17 bytes of 'A', padded to 20
    auto font = parseBitmapFont(*merged);
    ASSERT_TRUE(font.ok());
    EXPECT_EQ(font->glyphs['B'].width, 3u);
}

TEST(BitmapFont, NamesAndLanguages) {
    EXPECT_EQ(*bitmapFontPath("03_small"), "fonts/03_small_1.fnt");
    EXPECT_EQ(*fontTablePath("02_hp"), "fonts/02_hp.fnt");
    EXPECT_EQ(*bitmapFontBaseName("3d_msg"), "3d_msg_1");
    // The first dereference opens the Result, the second the optional inside it.
    EXPECT_EQ(**localizedFontName("03_small", 3), "03_small_3_de");
    EXPECT_EQ(**localizedFontName("03_small", 9), "03_small_9_hu");
    EXPECT_EQ(**localizedFontName("03_small", 2), "03_small_2_pl");
    // A language without a variant name is a successful empty answer, not an error; 1 is the base
    // font's own number.
    EXPECT_FALSE(localizedFontName("03_small", 1)->has_value());
    EXPECT_FALSE(localizedFontName("03_small", 10)->has_value());
    // "_1" is appended, so 47 letters would make 49 characters and fail, while 46 make 48 and
    // still fit.
    EXPECT_EQ(bitmapFontBaseName(std::string(47, 'a')).error(), Error::NoSpaceLeft);
    EXPECT_TRUE(bitmapFontBaseName(std::string(46, 'a')).ok());
    EXPECT_EQ(bitmapFontPath(std::string(250, 'a')).error(), Error::NoSpaceLeft);
    EXPECT_EQ(localizedFontName(std::string(60, 'a'), 3).error(), Error::NoSpaceLeft);
}

TEST(BitmapFont, ReadFontFileMergesTheLanguageVariant) {
    std::map<std::string, std::string> files = {
        {"fonts/f_1.fnt", writeBitmapFont({{'A', {1, 1, {0}}}})},
        {"fonts/f_9_hu.fnt", writeBitmapFont({{'A', {2, 1, {0, 4}}}})},
    };
    // Records each path in the order of the reads, which shows that the base is read before the
    // variant.
    std::vector<std::string> asked;
    AssetReader reader = [&](std::string_view path) -> Result<std::string> {
        asked.emplace_back(path);
        auto it = files.find(std::string(path));
        if (it == files.end()) return Error::NotFound;
        return it->second;
    };
    auto hu = readFontFile(reader, "f", 9);
    ASSERT_TRUE(hu);
    // The two values show that the variant's wider 'A' replaced the base's single 0. Both
    // backgrounds are 0, since the tie between 0 and 4 goes to the smaller, so no value changes.
    EXPECT_EQ(parseBitmapFont(*hu)->glyphs['A'].values, std::string_view("\x00\x04", 2));
    EXPECT_EQ(asked, (std::vector<std::string>{"fonts/f_1.fnt", "fonts/f_9_hu.fnt"}));

    // For these languages the base must come back byte for byte after a single read, with no
    // attempt at a variant.
    for (std::uint32_t language : {1u, 10u}) {
        asked.clear();
        auto base = readFontFile(reader, "f", language);
        ASSERT_TRUE(base);
        EXPECT_EQ(*base, files["fonts/f_1.fnt"]);
        EXPECT_EQ(asked.size(), 1u);
    }
    // A missing variant leaves the base; a missing base gives the read's error.
    EXPECT_EQ(*readFontFile(reader, "f", 3), files["fonts/f_1.fnt"]);
    EXPECT_EQ(readFontFile(reader, "g", 3).error(), Error::NotFound);
    // A broken variant leaves the base.
    files["fonts/f_4_fr.fnt"] = "broken";
    EXPECT_EQ(*readFontFile(reader, "f", 4), files["fonts/f_1.fnt"]);
}

TEST(BitmapFont, LoadBitmapFontNamesWhatFailed) {
    const std::map<std::string, std::string> files = {
        {"fonts/ok_1.fnt", writeBitmapFont({{'A', {2, 1, {0, 4}}}})},
        {"fonts/short_1.fnt", "CZC1"},
        {"fonts/wrong_1.fnt", std::string(2000, 'x')},
    };
    AssetReader reader = [&](std::string_view path) -> Result<std::string> {
        auto it = files.find(std::string(path));
        if (it == files.end()) return Error::NotFound;
        return it->second;
    };
    auto ok = loadBitmapFont(reader, "ok", 1);
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)->font.glyphs['A'].width, 2u);
    // "short" has the right magic but only 4 bytes, and "wrong" is long enough for the magic check
    // to be reached. This reader answers an unknown path with NotFound, so NoSpaceLeft for the 250
    // letters must come from building the name.
    const std::pair<std::string, Error> failing[] = {
        {"missing", Error::NotFound},
        {"short", Error::Truncated},
        {"wrong", Error::BadMagic},
        {std::string(250, 'a'), Error::NoSpaceLeft},
    };
    for (const auto& [name, error] : failing) {
        auto font = loadBitmapFont(reader, name, 1);
        ASSERT_FALSE(font) << name;
        EXPECT_EQ(font.error(), error) << name;
    }
}

}  // namespace
}  // namespace halvren::data
