/*
 * Loads the small and system fonts through a reader backed by a map of in-memory files and checks
 * which glyphs arrive. Each call gets its own reader and language number, so a result kept from an
 * earlier call would show up as a wrong glyph or a font that should be null.
 */
#include "data/image/ui_fonts.h"

#include <map>

#include <gtest/gtest.h>

#include "support/font_fixtures.h"

namespace halvren::data {
namespace {

TEST(UiFonts, LoadedWithTheLanguageVariantEachCall) {
    std::map<std::string, std::string> files = {
        {"fonts/03_small_1.fnt", testing::writeBitmapFont({{'a', {1, 2, {0, 1}}}})},
        {"fonts/03_small_3_de.fnt", testing::writeBitmapFont({{'b', {1, 1, {2}}}})},
    };
    AssetReader reader = [&](std::string_view path) -> Result<std::string> {
        auto it = files.find(std::string(path));
        if (it == files.end()) return Error::NotFound;
        return it->second;
    };
    // Glyph 'a' exists only in the base file and 'b' only in the variant, so finding both proves a
    // merge. The system font has no file and comes back null without spoiling the small one.
    const UiFonts fonts = loadUiFonts(reader, kBuiltInSmallFont, kBuiltInSystemFont, 3);
    ASSERT_NE(fonts.small, nullptr);
    EXPECT_TRUE(fonts.small->font.glyphs['a'].present);
    EXPECT_TRUE(fonts.small->font.glyphs['b'].present);
    EXPECT_EQ(fonts.system, nullptr);

    // A later call loads what it is asked for, not what the first one was.
    AssetReader nothing = [](std::string_view) -> Result<std::string> { return Error::NotFound; };
    const UiFonts none = loadUiFonts(nothing, kBuiltInSmallFont, kBuiltInSystemFont, 3);
    EXPECT_EQ(none.small, nullptr);
    const UiFonts plain = loadUiFonts(reader, kBuiltInSmallFont, kBuiltInSystemFont, 1);
    ASSERT_NE(plain.small, nullptr);
    EXPECT_FALSE(plain.small->font.glyphs['b'].present);
}

}  // namespace
}  // namespace halvren::data
