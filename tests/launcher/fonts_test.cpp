/*
 * Checks the launcher's font atlas, from choosing a glyph slot and a baked size to measuring and
 * drawing text. A code point is decoded from UTF-8 and mapped to a slot, the asked size is mapped
 * to the nearest baked one, and the glyph found there supplies both the advance and the atlas
 * rectangle. Most tests share one atlas baked at scale 1. Tests that draw, or need another scale,
 * bake their own, because a texture works only with the renderer that made it and must be released
 * before that renderer.
 */
#include "launcher/fonts.h"

// g++ 12 warns about designated initializers that leave members at their
// defaults.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace halvren::launcher {
namespace {

// One software renderer and one atlas baked at UI scale 1 for the suite.
class FontsTest : public ::testing::Test {
protected:
    // Baking happens once for all tests of the suite. The result is only noted here, and a null
    // renderer skips the baking.
    static void SetUpTestSuite() {
        surface_ = SDL_CreateSurface(64, 64, SDL_PIXELFORMAT_RGBA32);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        atlas_ = new FontAtlas;
        baked_ = renderer_ && bakeLauncherFonts(*atlas_, renderer_, 1).ok();
    }
    // The atlas texture belongs to the renderer, so it is released first, then the renderer and at
    // last the surface it draws into.
    static void TearDownTestSuite() {
        releaseFontAtlas(*atlas_);
        delete atlas_;
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_DestroySurface(surface_);
    }
    // A fatal failure here keeps the test body from running on an atlas that was not baked.
    void SetUp() override { ASSERT_TRUE(baked_); }

    static float width(std::string_view text, LauncherFont family, float size = 12, float spacing = 0) {
        return measureLauncherText(*atlas_, text, family, size, spacing).width;
    }
    // The size passes through the same nearest-size choice as real text, so an unbaked size gives
    // a neighbour's glyph. The slot is used unchecked and must come from the ranges tested below.
    static const PackedGlyph& glyph(LauncherFont family, float size, int slot) {
        return fontSizeSlot(*atlas_, family, size).glyphs[static_cast<std::size_t>(slot)];
    }
    // An empty rectangle means nothing was drawn into the atlas for this slot.
    static bool baked(const PackedGlyph& g) { return g.x1 > g.x0 && g.y1 > g.y0; }
    // Equal rectangles in one atlas show the same pixels, so two slots share one shape.
    static bool sameRect(const PackedGlyph& a, const PackedGlyph& b) {
        return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
    }

    static inline SDL_Surface* surface_ = nullptr;
    static inline SDL_Renderer* renderer_ = nullptr;
    static inline FontAtlas* atlas_ = nullptr;
    static inline bool baked_ = false;
};

TEST(LauncherGlyphSlots, CodePointsMapToTheSevenRanges) {
    struct Case {
        char32_t codePoint;
        LauncherFont family;
        int slot;
    };
    // The ranges follow each other without gaps: 95 ASCII slots from 0, 96 from U+00A0, 96 from
    // U+0400, 24 from U+2010, 6 arrows, the minus sign, and 6 from U+2260. So U+045F is 191 + 95 =
    // 286. Anything else becomes the question mark, 0x3F - 0x20 = 31. The title family knows only
    // the first range, so U+0416 is 31 there too.
    const Case cases[] = {
        {U' ', LauncherFont::text, 0},      {U'?', LauncherFont::text, 31},    {U'~', LauncherFont::text, 94},
        {0x7F, LauncherFont::text, 31},     {0xA0, LauncherFont::text, 95},    {0xFF, LauncherFont::strong, 190},
        {0x400, LauncherFont::text, 191},   {0x45F, LauncherFont::text, 286},  {0x460, LauncherFont::text, 31},
        {0x2010, LauncherFont::text, 287},  {0x2027, LauncherFont::text, 310}, {0x2190, LauncherFont::text, 311},
        {0x2195, LauncherFont::text, 316},  {0x2212, LauncherFont::text, 317}, {0x2260, LauncherFont::text, 318},
        {0x2264, LauncherFont::display, 322}, {0x2265, LauncherFont::text, 323}, {0x2605, LauncherFont::text, 31},
        {U'A', LauncherFont::title, 33},    {0xE9, LauncherFont::title, 31},   {0x416, LauncherFont::title, 31},
        {0x2212, LauncherFont::title, 31},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(glyphSlot(c.codePoint, c.family), c.slot) << std::hex << static_cast<unsigned>(c.codePoint);
    }
    // A number past the last family is held at the last one.
    EXPECT_EQ(launcherFontOf(9), LauncherFont::title);
    EXPECT_EQ(launcherFontOf(1), LauncherFont::strong);
}

TEST(LauncherFontSizes, TheNearestBakedSizeWinsAndTiesTakeTheSmaller) {
    struct Case {
        LauncherFont family;
        float asked;
        int baked;
    };
    // Strong 11 lies midway between 10 and 12, strong 13 between 12 and 14, and strong 17 between
    // 15 and 19; the smaller size wins each time. Sizes beyond either end take the nearest one
    // there is, so strong 40 gives 19.
    const Case cases[] = {
        {LauncherFont::strong, 11, 10}, {LauncherFont::text, 20, 13},    {LauncherFont::text, 10.5f, 10},
        {LauncherFont::strong, 13, 12}, {LauncherFont::strong, 17, 15},  {LauncherFont::strong, 40, 19},
        {LauncherFont::text, 1, 10},    {LauncherFont::display, 12, 32}, {LauncherFont::title, 200, 96},
    };
    for (const Case& c : cases) {
        const int slot = sizeSlotFor(c.family, c.asked);
        EXPECT_EQ(bakedFontSizes[static_cast<int>(c.family)][slot], c.baked)
            << static_cast<int>(c.family) << " asked " << c.asked;
    }
}

TEST(LauncherFontAtlas, TheSideGrowsWithTheScaleUpToFour) {
    // The side is 1280 times the scale, with the scale held between 1 and 4: 1.25 gives 1600,
    // while 0.5 counts as 1 and 5 as 4.
    EXPECT_EQ(fontAtlasSide(1), 1280);
    EXPECT_EQ(fontAtlasSide(0.5f), 1280);
    EXPECT_EQ(fontAtlasSide(1.5f), 1920);
    EXPECT_EQ(fontAtlasSide(2), 2560);
    EXPECT_EQ(fontAtlasSide(1.25f), 1600);
    EXPECT_EQ(fontAtlasSide(4), 5120);
    EXPECT_EQ(fontAtlasSide(5), 5120);
}

TEST_F(FontsTest, EveryFamilyAndSizeIsBakedIntoOneTexture) {
    EXPECT_EQ(atlas_->side, 1280);
    float w = 0, h = 0;
    ASSERT_TRUE(SDL_GetTextureSize(atlas_->texture.get(), &w, &h));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1280);
    for (int family = 0; family < fontFamilyCount; ++family) {
        for (int s = 0; s < fontSizeSlotCount; ++s) {
            const FontSizeSlot& slot = atlas_->slots[family][s];
            EXPECT_EQ(slot.pixelSize, bakedFontSizes[family][s]) << family << "/" << s;
            // A size of 0 marks a place in the table that its family does not use, so no glyphs
            // are expected there.
            if (slot.pixelSize == 0) continue;
            EXPECT_GE(slot.lineHeight, slot.pixelSize - 0.01f) << family << "/" << s;
            EXPECT_GT(slot.baseline, 0.5f * slot.pixelSize) << family << "/" << s;
            EXPECT_TRUE(baked(slot.glyphs[33])) << "A in " << family << "/" << s;
        }
    }
    // The title family is baked with the first range only.
    EXPECT_FALSE(baked(glyph(LauncherFont::title, 96, 191)));
    // Slot 191 is U+0400, the first Cyrillic one.
    EXPECT_TRUE(baked(glyph(LauncherFont::display, 32, 191)));
}

TEST_F(FontsTest, ArrowsMinusAndComparisonsComeFromTheAtlasAndAStarIsAQuestionMark) {
    for (LauncherFont family : {LauncherFont::text, LauncherFont::strong, LauncherFont::display}) {
        // The first and last arrow, the minus sign and U+2264.
        for (int slot : {311, 316, 317, 322}) {
            EXPECT_TRUE(baked(glyph(family, 12, slot))) << static_cast<int>(family) << " slot " << slot;
        }
        EXPECT_FLOAT_EQ(width("\u2605", family), width("?", family));
        EXPECT_GT(width("\u2212", family), 0);
    }
    // PT Sans has no arrows: all six show its one missing-glyph shape.
    const PackedGlyph& firstArrow = glyph(LauncherFont::text, 12, 311);
    for (int slot = 312; slot <= 316; ++slot) EXPECT_TRUE(sameRect(glyph(LauncherFont::text, 12, slot), firstArrow));
    // The question mark replaces code points outside the ranges. A code point inside them that the
    // font lacks keeps the font's own missing-glyph shape.
    EXPECT_FALSE(sameRect(firstArrow, glyph(LauncherFont::text, 12, 31)));
    // The minus sign is a glyph of its own, not that shape.
    EXPECT_FALSE(sameRect(glyph(LauncherFont::text, 12, 317), firstArrow));
}

TEST_F(FontsTest, CyrillicIsDrawnInThreeFamiliesAndTheTitleKeepsToAscii) {
    const std::string cyrillic = "\u0416\u0438\u0442\u044c";  // four letters
    for (LauncherFont family : {LauncherFont::text, LauncherFont::strong, LauncherFont::display}) {
        // Letters that fell back to question marks would measure exactly like four of them, so a
        // different width proves real glyphs.
        EXPECT_NE(width(cyrillic, family), width("????", family)) << static_cast<int>(family);
    }
    EXPECT_FLOAT_EQ(width(cyrillic, LauncherFont::title, 96), width("????", LauncherFont::title, 96));
    // U+00E9 is in the second range, which the title family does not have.
    EXPECT_FLOAT_EQ(width("caf\u00e9", LauncherFont::title, 96), width("caf?", LauncherFont::title, 96));
    EXPECT_NE(width("caf\u00e9", LauncherFont::display, 32), width("caf?", LauncherFont::display, 32));
}

TEST_F(FontsTest, WidthIsTheAdvancesPlusLetterSpacingBetweenCodePoints) {
    const float a = width("A", LauncherFont::strong, 14);
    EXPECT_FLOAT_EQ(a, glyph(LauncherFont::strong, 14, 33).xadvance);
    EXPECT_FLOAT_EQ(width("AAA", LauncherFont::strong, 14), 3 * a);
    // Three letters have two gaps, so spacing 2 adds 4. A single letter has none, whatever the
    // spacing.
    EXPECT_FLOAT_EQ(width("AAA", LauncherFont::strong, 14, 2), 3 * a + 4);
    EXPECT_FLOAT_EQ(width("A", LauncherFont::strong, 14, 5), a);
    // Spacing counts code points, not bytes.
    EXPECT_FLOAT_EQ(width("\u0416\u0416", LauncherFont::text, 12, 3) - width("\u0416\u0416", LauncherFont::text, 12), 3);
    const layout::Dimensions empty = measureLauncherText(*atlas_, "", LauncherFont::text, 12, 3);
    EXPECT_FLOAT_EQ(empty.width, 0);
    // Empty text still has the height of a line, so a label without text keeps its row.
    EXPECT_FLOAT_EQ(empty.height, fontSizeSlot(*atlas_, LauncherFont::text, 12).lineHeight);
    // Asking strong 11 measures with the 10-pixel glyphs.
    EXPECT_FLOAT_EQ(width("Play", LauncherFont::strong, 11), width("Play", LauncherFont::strong, 10));
}

TEST_F(FontsTest, TheMeasureCallbackReadsTheConfigurationAndTheAtlas) {
    // Font number 7 is past the last family and so means title, and size 50 measures with the
    // 96-pixel glyphs. The width is not scaled back to 50.
    const layout::TextConfig config{.fontId = 7, .fontSize = 50, .letterSpacing = 1};
    const layout::Dimensions d = measureTextCallback("HALVREN", config, atlas_);
    EXPECT_FLOAT_EQ(d.width, width("HALVREN", LauncherFont::title, 96, 1));
    EXPECT_FLOAT_EQ(d.height, fontSizeSlot(*atlas_, LauncherFont::title, 96).lineHeight);
}

TEST_F(FontsTest, BrokenUtf8MeasuresZeroWide) {
    // One broken sequence makes the whole text zero wide, even where valid letters come before it.
    // The third entry is split in two because "b" is a hex digit and would otherwise be read as
    // part of the escape.
    const std::string broken[] = {
        "\xC3",              // cut off
        "ab\xE2\x88",        // cut off after two of three bytes
        "a\x80" "b",         // a lone continuation byte
        "\xC0\xAF",          // overlong
        "\xE0\x80\xAF",      // overlong in three bytes
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xFF",
        "ok\xC3(",           // a lead byte without its continuation
    };
    const float lineHeight = fontSizeSlot(*atlas_, LauncherFont::text, 12).lineHeight;
    for (const std::string& text : broken) {
        const layout::Dimensions d = measureLauncherText(*atlas_, text, LauncherFont::text, 12, 2);
        // Printed with escapes, since the raw bytes would not be readable in a failure message.
        EXPECT_FLOAT_EQ(d.width, 0) << ::testing::PrintToString(text);
        EXPECT_FLOAT_EQ(d.height, lineHeight);
    }
    EXPECT_GT(width("\xC3\xA9", LauncherFont::text), 0);
    EXPECT_GT(width("\xF0\x9F\x98\x80", LauncherFont::text), 0) << "a valid four-byte code point is a question mark";
}

TEST(LauncherUtf8, DecodingStopsAtTheEndOfTheText) {
    // Two characters: C3 A9 is U+00E9, from 3 × 64 + 0x29, and E2 82 AC is U+20AC.
    const char bytes[] = "\xC3\xA9\xE2\x82\xAC";
    std::size_t at = 0;
    char32_t cp = 0;
    EXPECT_FALSE(nextCodePoint(std::string_view(bytes, 1), at, cp)) << "the continuation lies past the view";
    // A failed call leaves the position alone, and the calls below rely on that: they all go on
    // with the same variable, still at 0.
    EXPECT_EQ(at, 0u);
    EXPECT_FALSE(nextCodePoint(std::string_view(bytes + 2, 2), at, cp));
    ASSERT_TRUE(nextCodePoint(std::string_view(bytes, 5), at, cp));
    EXPECT_EQ(cp, 0xE9u);
    ASSERT_TRUE(nextCodePoint(std::string_view(bytes, 5), at, cp));
    EXPECT_EQ(cp, 0x20ACu);
    // Two bytes and then three were consumed.
    EXPECT_EQ(at, 5u);
}

// Draws into a fresh surface and gives the box that holds every touched pixel.
struct Ink {
    // The box starts inside out so that the first touched pixel sets all four sides. While count
    // is 0 the sides mean nothing.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    int count = 0;
};

class FontDrawTest : public FontsTest {
protected:
    // Draws into a black target whose pixels grow with uiScale, while the render scale keeps the
    // text box in logical units. The returned box is in target pixels, so it doubles at scale 2.
    Ink draw(std::string_view text, LauncherFont family, float size, float spacing,
             layout::Color color = {255, 255, 255, 255}, float uiScale = 1) {
        SDL_Surface* target = SDL_CreateSurface(static_cast<int>(200 * uiScale), static_cast<int>(60 * uiScale),
                                                SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_SetRenderScale(r, uiScale, uiScale);
        // The atlas texture belongs to the suite's renderer: bake one for this one.
        auto atlas = std::make_unique<FontAtlas>();
        EXPECT_TRUE(bakeLauncherFonts(*atlas, r, uiScale).ok());
        // Kept for the density test, since the atlas is gone once this returns. Slot 40 is 'H',
        // 0x48 - 0x20.
        if (uiScale == 2) lastGlyph_ = atlas->slots[1][5].glyphs[40];  // strong 19, 'H'
        drawLauncherText(*atlas, r, {10, 10, 180, 40}, text, family, size, spacing, color);
        // Flushes the queued draws into the surface before its pixels are read.
        SDL_RenderPresent(r);
        Ink ink;
        for (int y = 0; y < target->h; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(target->pixels) + y * target->pitch;
            for (int x = 0; x < target->w; ++x) {
                if (row[x * 4] == 0 && row[x * 4 + 1] == 0 && row[x * 4 + 2] == 0) continue;
                ++ink.count;
                ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
                // White glyphs tinted with a colour that has no green must not leave any green
                // behind.
                if (color.g == 0) {
                    EXPECT_EQ(row[x * 4 + 1], 0) << "colour modulation";
                }
            }
        }
        // The atlas object lives until the function ends, after its renderer is gone, so its
        // texture has to be let go here.
        releaseFontAtlas(*atlas);
        SDL_DestroyRenderer(r);
        SDL_DestroySurface(target);
        return ink;
    }
    PackedGlyph lastGlyph_;
};

TEST_F(FontDrawTest, AtDensityTwoGlyphQuadsAreHalfTheirAtlasSizeInLogicalPixels) {
    const Ink one = draw("H", LauncherFont::strong, 19, 0);
    const Ink two = draw("H", LauncherFont::strong, 19, 0, {255, 255, 255, 255}, 2);
    ASSERT_GT(two.count, 0);
    // Drawn at render scale 2, the glyph covers its atlas rectangle pixel for pixel.
    EXPECT_LE(two.maxY - two.minY + 1, lastGlyph_.y1 - lastGlyph_.y0);
    // Up to two rows may be missing, as the outermost rows of the atlas rectangle can be too faint
    // to leave a mark.
    EXPECT_GE(two.maxY - two.minY + 1, lastGlyph_.y1 - lastGlyph_.y0 - 2);
    EXPECT_NEAR(two.maxY - two.minY, 2 * (one.maxY - one.minY), 3);
    EXPECT_NEAR(two.minX, 2 * one.minX, 2);
}

TEST_F(FontDrawTest, TextIsDrawnFromTheBoxTopAndBrokenTextDrawsNothing) {
    const Ink plain = draw("Hl", LauncherFont::strong, 19, 0, {255, 0, 0, 255});
    ASSERT_GT(plain.count, 0);
    EXPECT_GE(plain.minX, 10);
    EXPECT_GE(plain.minY, 10);
    EXPECT_LE(plain.maxY, 10 + static_cast<int>(fontSizeSlot(*atlas_, LauncherFont::strong, 19).lineHeight));
    const Ink spaced = draw("Hl", LauncherFont::strong, 19, 7, {255, 0, 0, 255});
    // There is one gap between the two letters, so only the second moves, by the full 7 pixels,
    // and the left edge stays.
    EXPECT_EQ(spaced.maxX - plain.maxX, 7);
    EXPECT_EQ(spaced.minX, plain.minX);
    // Here too the valid letters before the broken byte are not drawn.
    EXPECT_EQ(draw("Hl\xC3", LauncherFont::strong, 19, 0).count, 0);
}

TEST(LauncherFontScale, AtDensityTwoGlyphsAreBakedTwiceAsLargeAndMeasureAlike) {
    SDL_Surface* surface = SDL_CreateSurface(8, 8, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    auto one = std::make_unique<FontAtlas>();
    auto two = std::make_unique<FontAtlas>();
    ASSERT_TRUE(bakeLauncherFonts(*one, renderer, 1).ok());
    ASSERT_TRUE(bakeLauncherFonts(*two, renderer, 2).ok());
    EXPECT_EQ(two->side, 2560);
    EXPECT_FLOAT_EQ(two->uiScale, 2);
    // Text size 13, letter 'A'. Glyph metrics are stored in atlas pixels, so they double with the
    // scale, while measured widths and line heights stay in logical pixels and must agree.
    // Otherwise the layout would shift between displays.
    const PackedGlyph& small = one->slots[0][3].glyphs[33];
    const PackedGlyph& large = two->slots[0][3].glyphs[33];
    EXPECT_NEAR(large.xadvance, 2 * small.xadvance, 0.01);
    // Glyph rectangles have whole-pixel edges, so the heights double only roughly, while the
    // advance is held to 0.01.
    EXPECT_NEAR(large.y1 - large.y0, 2 * (small.y1 - small.y0), 2);
    const float w1 = measureLauncherText(*one, "Game folder found", LauncherFont::text, 13, 0).width;
    const float w2 = measureLauncherText(*two, "Game folder found", LauncherFont::text, 13, 0).width;
    EXPECT_NEAR(w1, w2, 0.01);
    EXPECT_NEAR(one->slots[0][3].lineHeight, two->slots[0][3].lineHeight, 0.01);
    // Both textures come from this one renderer and are released before it is destroyed.
    releaseFontAtlas(*one);
    releaseFontAtlas(*two);
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
}

}  // namespace
}  // namespace halvren::launcher
