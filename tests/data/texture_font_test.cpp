/*
 * Checks the glyph tables of texture fonts and the loading of a font from two named pages.
 * parseFontRects is tested with both table sizes, and loadTextureFont with an in-memory reader and
 * a software renderer, so no window or graphics card is needed. The loaded font combines both
 * pages: its glyphs name their page, and the space width is derived from one of them. Textures
 * belong to the renderer, so each test frees its font before the fixture is torn down.
 */
#include "data/image/texture_font.h"

#include <map>

#include <gtest/gtest.h>

#include "data/image/texture_set.h"
#include "support/font_fixtures.h"
#include "support/image_fixtures.h"

namespace halvren::data {
namespace {

using testing::writeFontRects4096;
using testing::writeFontRects6144;

TEST(FontRects, Tables) {
    // The small table stores x, y, width and height and has no advance, so the width 3 is used for
    // it. A width of 0 marks 'b' as absent.
    auto small = parseFontRects(writeFontRects4096({{'a', {1, 2, 3, 4}}, {'b', {5, 6, 0, 8}}}));
    ASSERT_TRUE(small.ok());
    const FontRect& a = (*small)['a'];
    EXPECT_TRUE(a.present);
    EXPECT_EQ(a.x, 1);
    EXPECT_EQ(a.height, 4);
    EXPECT_EQ(a.advance, 3);
    EXPECT_EQ(a.offset, 0);
    EXPECT_FALSE((*small)['b'].present);

    // The large table stores both corners, the last pixel included, then advance and offset: 10 to
    // 19 is 19 - 10 + 1 = 10 pixels. 'd' has a real rectangle but advance 0, which makes it
    // absent.
    auto large = parseFontRects(writeFontRects6144({{'c', {10, 20, 19, 29, 12, 3}}, {'d', {1, 1, 5, 5, 0, 0}}}));
    ASSERT_TRUE(large.ok());
    const FontRect& c = (*large)['c'];
    EXPECT_TRUE(c.present);
    EXPECT_EQ(c.x, 10);
    EXPECT_EQ(c.y, 20);
    EXPECT_EQ(c.width, 10);
    EXPECT_EQ(c.height, 10);
    EXPECT_EQ(c.advance, 12);
    EXPECT_EQ(c.offset, 3);
    EXPECT_FALSE((*large)['d'].present);

    // The length alone tells the two layouts apart, so anything but exactly 4096 or 6144 bytes is
    // refused, even one byte off.
    for (std::size_t size : {0u, 4095u, 5000u, 6145u}) {
        auto refused = parseFontRects(std::string(size, '\0'));
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(), Error::BadMagic) << size;
    }
}

class TextureFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        surface_ = SDL_CreateSurface(16, 16, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface_, nullptr);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    }
    // Also runs when SetUp stopped halfway, hence the null checks. The renderer draws into the
    // surface, so it has to go first, and SDL_Quit comes last.
    void TearDown() override {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_DestroySurface(surface_);
        SDL_Quit();
    }
    // The returned function uses the fixture's members through `this`, so it can't outlive the
    // test. It records every path, found or not.
    AssetReader reader() {
        return [this](std::string_view path) -> Result<std::string> {
            asked_.emplace_back(path);
            auto it = files_.find(std::string(path));
            if (it == files_.end()) return Error::NotFound;
            return it->second;
        };
    }
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::map<std::string, std::string> files_;
    std::vector<std::string> asked_;
};

TEST_F(TextureFontTest, PagesGlyphsAndSpaceWidth) {
    const std::string atlas = testing::write3df("argb8888", 1, 2, 1, 1, "", std::string(16, '\x7F'));
    files_["fonts/menu.fnt"] = writeFontRects4096({{'a', {0, 0, 2, 2}}, {'w', {0, 0, 30, 2}}});
    files_["fonts/menu_3_de.fnt"] = writeFontRects6144({{'a', {1, 1, 1, 1, 1, 0}}});
    files_["textures/menu.3df"] = atlas;
    files_["textures/menu_3_de.3df"] = atlas;
    TextureFont font = loadTextureFont(renderer_, reader(), "menu", "menu_3_de");
    EXPECT_NE(font.pages[0], nullptr);
    EXPECT_NE(font.pages[1], nullptr);
    EXPECT_NE(font.pages[0], font.pages[1]);
    // Both tables have 'a', and the second page's glyph replaces the first's. 'w' is only in the
    // first table, so it stays on page 0.
    EXPECT_EQ(font.glyphs['a'].page, 1);
    EXPECT_EQ(font.glyphs['a'].width, 1.0f);
    EXPECT_EQ(font.glyphs['w'].page, 0);
    // The space is half the width of 'w' less 6: 30 × 0.5 - 6 = 9.
    EXPECT_FLOAT_EQ(font.spaceWidth, 30 * 0.5f - 6);
    freeTextureFont(font);
}

TEST_F(TextureFontTest, EqualNamesShareOneAtlas) {
    files_["fonts/glow.fnt"] = writeFontRects4096({{'a', {0, 0, 2, 2}}});
    files_["textures/glow.3df"] = testing::write3df("i8", 1, 1, 1, 1, "", "\x01");
    TextureFont font = loadTextureFont(renderer_, reader(), "glow", "glow");
    ASSERT_NE(font.pages[0], nullptr);
    EXPECT_EQ(font.pages[1], font.pages[0]);
    // The shared pointer alone wouldn't show a second load that was thrown away, so the reads of
    // the atlas are counted too.
    EXPECT_EQ(std::count(asked_.begin(), asked_.end(), "textures/glow.3df"), 1);
    // Without a 'w' to measure, the space width falls back to 14.
    EXPECT_FLOAT_EQ(font.spaceWidth, 14.0f);
    // Both pages hold one pointer here, so freeing them without comparing would destroy the same
    // texture twice.
    freeTextureFont(font);
}

TEST_F(TextureFontTest, BadTableLeavesThePageEmpty) {
    files_["fonts/bad.fnt"] = std::string(5000, '\0');
    // The atlas is a valid one, so the empty page can only be due to the table's wrong size.
    files_["textures/bad.3df"] = testing::write3df("i8", 1, 1, 1, 1, "", "\x01");
    TextureFont font = loadTextureFont(renderer_, reader(), "bad", "missing");
    EXPECT_EQ(font.pages[0], nullptr);
    EXPECT_EQ(font.pages[1], nullptr);
    for (const TextureFontGlyph& g : font.glyphs) EXPECT_FALSE(g.present);
    // Freeing must also accept a font with no pages at all.
    freeTextureFont(font);
}

}  // namespace
}  // namespace halvren::data
