/*
 * Exercises the icon cache, the shadows and upscaled copies of icon frames, bitmap text drawn into
 * images and cached as textures, image uploads, and the name and portrait lookups of the dialogue.
 * Sprites and fonts are built in memory; drawing goes through a software renderer whose surface
 * the tests read back pixel by pixel. The fixtures own the caches, which hold textures of that
 * renderer and so must be emptied before the base fixture tears it down. Many tests compare
 * texture pointers or read counts between two calls, so the order of calls within a test is part
 * of what it checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "classic/classic_texts.h"
#include "script/runtime/object.h"
#include "support/battle_rig.h"
#include "support/font_fixtures.h"
#include "support/image_fixtures.h"
#include "support/software_renderer.h"
#include "ui/screens/dialog_lookups.h"
#include "ui/text/cached_text.h"
#include "ui/text/icon_cache.h"
#include "ui/ui_assets.h"

namespace halvren::ui {
namespace {

// A reader over named files that counts every read.
struct CountingFiles {
    std::map<std::string, std::string> files;
    std::map<std::string, int> reads;
    // The reader captures this, so it counts into the very object it was made from: that object
    // must outlive the reader and must not be copied or moved in the meantime.
    data::AssetReader reader() {
        return [this](std::string_view path) -> Result<std::string> {
            // Counted before the lookup, so a read of a missing file counts as well.
            ++reads[std::string(path)];
            const auto found = files.find(std::string(path));
            if (found == files.end()) return Error::NotFound;
            return found->second;
        };
    }
};

// Builds a sprite of equal frames, each w by h with one value in every pixel. Tests tell such
// sprites apart by size or frame count, not by content.
std::string flatSprite(std::uint16_t w, std::uint16_t h, std::uint16_t frames = 1) {
    std::vector<testing::SpriteFrameFixture> list;
    for (std::uint16_t f = 0; f < frames; ++f)
        list.push_back(testing::rawFrame(w, h, 0xFFFFFFFF, std::vector<std::uint16_t>(std::size_t{w} * h, 0x07E0)));
    return testing::writeSprite(list);
}

// files is declared before cache, so it is destroyed after the cache whose reader points into it.
class IconCacheTest : public testing::SoftwareRendererTest {
protected:
    IconCacheTest() : SoftwareRendererTest(64) {}
    // The base SetUp runs first because the lines after it use renderer_. Of the two icons, rat
    // has two frames to decode, while broken can be read but not decoded.
    void SetUp() override {
        SoftwareRendererTest::SetUp();
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        files.files["sprites/icons/rat.spr"] = flatSprite(4, 4, 2);
        files.files["sprites/icons/broken.spr"] = "spr1 and then nothing";
        cache.read = files.reader();
    }
    void TearDown() override {
        // The cached textures go while their renderer still exists; SDL destroys a renderer's
        // textures along with it, which would leave the cache with dangling handles.
        freeIconCache(cache);
        SoftwareRendererTest::TearDown();
    }
    CountingFiles files;
    IconCache cache;
};

TEST_F(IconCacheTest, NamesAreFoldedAndBounded) {
    const data::TextureSet* rat = iconSetByName(cache, renderer_, "Rat");
    ASSERT_NE(rat, nullptr);
    EXPECT_EQ(rat->textures.size(), 2u);
    EXPECT_EQ(rat->shadows.size(), 2u);
    EXPECT_EQ(iconSetByName(cache, renderer_, "rat"), rat);
    EXPECT_EQ(iconSetByName(cache, renderer_, "RAT"), rat);
    // Three spellings, one read: the name is folded before the cache is searched, so all of them
    // meet the same entry.
    EXPECT_EQ(files.reads["sprites/icons/rat.spr"], 1);
    // findIconSprite only searches what is already cached and takes the name as given, so its
    // callers must pass it folded.
    EXPECT_EQ(findIconSprite(cache, "rat"), rat);
    EXPECT_EQ(findIconSprite(cache, "Rat"), nullptr);  // the stored key is lower-cased

    EXPECT_EQ(iconSetByName(cache, renderer_, ""), nullptr);
    EXPECT_EQ(iconSetByName(cache, renderer_, std::string(49, 'a')), nullptr);
    // 48 characters is the longest name accepted. No such file exists, yet the result is an empty
    // set and not null: null is kept for names that are refused.
    EXPECT_NE(iconSetByName(cache, renderer_, std::string(48, 'a')), nullptr);
    // The refused name never reaches the reader. count is used because operator[] would insert the
    // entry being asked about.
    EXPECT_EQ(files.reads.count("sprites/icons/" + std::string(49, 'a') + ".spr"), 0u);
}

// A missing or undecodable icon is kept empty: its file is read once.
TEST_F(IconCacheTest, AMissingIconIsLookedForOnce) {
    for (const char* name : {"ghost", "broken"}) {
        // The second and third rounds must be answered from the empty entry that the first one
        // left in the cache.
        for (int i = 0; i < 3; ++i) {
            const data::TextureSet* set = iconSetByName(cache, renderer_, name);
            ASSERT_NE(set, nullptr) << name;
            EXPECT_TRUE(set->empty()) << name;
        }
        EXPECT_EQ(files.reads["sprites/icons/" + std::string(name) + ".spr"], 1) << name;
    }
}

// Turns rows of text into an image: '#' becomes red 200 at full alpha, and any other character
// stays fully transparent. There must be no more than h rows of at most w characters, since each
// '#' is written without a bounds check.
data::RgbaImage maskImage(std::uint32_t w, std::uint32_t h, const std::vector<std::string>& rows) {
    data::RgbaImage image;
    image.width = w;
    image.height = h;
    image.pixels.assign(std::size_t{w} * h * 4, 0);
    for (std::uint32_t y = 0; y < rows.size(); ++y)
        for (std::uint32_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '#') image.at(x, y)[0] = 200, image.at(x, y)[3] = 255;
    return image;
}

// Gives the alpha channel as one string a row, such as "0 128 96 64", so that a failed comparison
// prints a readable picture.
std::vector<std::string> alphaRows(const data::RgbaImage& image) {
    std::vector<std::string> rows;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        std::string row;
        for (std::uint32_t x = 0; x < image.width; ++x) row += (x ? " " : "") + std::to_string(image.at(x, y)[3]);
        rows.push_back(row);
    }
    return rows;
}

// The shadow is drawn three rows below its frame, so its pixel in row r lies over frame row r + 3.
// Column c there takes 128 if the frame is opaque at row r + 2, column c - 1, else 96 from row r +
// 1, column c - 2, else 64 from row r, column c - 3. It stays clear where row r + 3 is opaque or
// past the frame's end, which leaves a frame of three rows with no shadow at all.
TEST(IconShadow, AlphasFallOffBelowAndRightOfTheOpaquePixels) {
    struct Case {
        const char* what;
        data::RgbaImage frame;
        std::vector<std::string> alphas;
    };
    // In the first case, row 0 gets 128, 96 and 64 from the left column's rows 2, 1 and 0; row 1
    // would lie over row 4, outside the frame. In the third case the coordinates are row first,
    // and (1, 2) is within reach of both (3, 1) for 128 and (2, 0) for 96: the stronger step wins.
    const Case cases[] = {
        {"a 4 × 4 frame with its left column opaque",
         maskImage(4, 4, {"#...", "#...", "#...", "#..."}),
         {"0 128 96 64", "0 0 0 0", "0 0 0 0", "0 0 0 0"}},
        // Drawn three rows lower, the steps fall one, two and three pixels below and right of the pixel.
        {"one pixel: three steps down the diagonal",
         maskImage(5, 6, {".....", ".....", "#....", ".....", ".....", "....."}),
         {"0 128 0 0 0", "0 0 96 0 0", "0 0 0 64 0", "0 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0"}},
        // (0, 1) would take 128 from (2, 0), but the frame itself covers it three rows down.
        {"only where the frame moved down is clear",
         maskImage(3, 5, {"...", "...", "#..", ".#.", "..."}),
         {"0 0 0", "0 0 128", "0 0 0", "0 0 0", "0 0 0"}},
        {"1 pixel wide", maskImage(1, 5, {"#", "#", "#", "#", "#"}), {"0", "0", "0", "0", "0"}},
        {"3 pixels high", maskImage(4, 3, {"#...", "#...", "#..."}), {"0 0 0 0", "0 0 0 0", "0 0 0 0"}},
    };
    for (const Case& c : cases) EXPECT_EQ(alphaRows(iconShadowImage(c.frame)), c.alphas) << c.what;
}

TEST_F(IconCacheTest, IconFrameDrawsItsShadowMadeOnce) {
    data::TextureSet set;
    set.keepPixels = true;
    ASSERT_TRUE(data::addTextureToSet(set, renderer_, maskImage(4, 4, {"#...", "#...", "#...", "#..."})));
    // An empty slot for the frame's shadow, which the first draw fills.
    set.shadows.resize(1);
    SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
    SDL_RenderClear(renderer_);
    ASSERT_TRUE(drawIconFrame(set, renderer_, 0, 10, 10, 1));
    ASSERT_TRUE(set.shadows[0]);
    // SDL batches its draw calls, so the surface holds the result only after a flush. One is
    // enough here, as nothing is drawn between the reads below.
    SDL_FlushRenderer(renderer_);
    auto red = [&](int x, int y) {
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_ReadSurfacePixel(surface_, x, y, &r, &g, &b, &a);
        return static_cast<int>(r);
    };
    EXPECT_EQ(red(10, 10), 200);
    EXPECT_EQ(red(10, 13), 200);
    // The shadow's row 0 lies at y + 3 under the clear columns: 128, 96, 64 over white.
    EXPECT_NEAR(red(11, 13), 127, 1);
    // Black at alpha a over white leaves 255 - a, so 96 gives 159 and 64 gives 191. The tolerance
    // of 1 allows for rounding in the blend.
    EXPECT_NEAR(red(12, 13), 159, 1);
    EXPECT_NEAR(red(13, 13), 191, 1);
    // Only row 0 of this shadow has any alpha, so the pixels just below and just above it stay
    // white.
    EXPECT_EQ(red(11, 14), 255);
    EXPECT_EQ(red(11, 12), 255);

    // Drawing at another position must reuse this texture, as the shadow depends on the frame and
    // not on where it is drawn.
    SDL_Texture* made = set.shadows[0].get();
    ASSERT_TRUE(drawIconFrame(set, renderer_, 0, 30, 30, 1));
    EXPECT_EQ(set.shadows[0].get(), made);
    EXPECT_TRUE(drawIconFrame(set, renderer_, 1, 10, 10, 1));  // no such frame: nothing
}

// At a sprite upscale of 2 the frame is drawn through its upscaled copy,
// made once for the factor, as every other sprite frame is.
TEST_F(IconCacheTest, IconFrameGoesThroughTheUpscaledCopy) {
    data::TextureSet set;
    set.keepPixels = true;
    ASSERT_TRUE(data::addTextureToSet(set, renderer_, maskImage(4, 4, {"##..", "##..", "....", "...."})));
    set.shadows.resize(1);
    ASSERT_TRUE(drawIconFrame(set, renderer_, 0, 10, 10, 1));
    // At a factor of 1 no copy is made; the list may be unsized or hold an empty handle, and
    // either will do.
    EXPECT_TRUE(set.upscaled.empty() || !set.upscaled[0]);
    ASSERT_TRUE(drawIconFrame(set, renderer_, 0, 10, 10, 2));
    ASSERT_FALSE(set.upscaled.empty());
    ASSERT_TRUE(set.upscaled[0]);
    // The factor is stored beside the copy, which tells for what scale it was made.
    EXPECT_EQ(set.upscaleFactors[0], 2);
    SDL_Texture* copy = set.upscaled[0].get();
    ASSERT_TRUE(drawIconFrame(set, renderer_, 0, 30, 30, 2));
    EXPECT_EQ(set.upscaled[0].get(), copy);
}

// A font of three glyphs: 'A' (3 × 2, ink in its top row and the middle
// below), 'I' (1 × 2: adds 0 to a width) and 'W' (0 wide); the rest absent.
data::BitmapFont testFont(std::string& bytes) {
    std::map<std::uint8_t, testing::GlyphFixture> glyphs;
    glyphs['A'] = {3, 2, {5, 5, 0, 0, 5, 0}, {}};
    glyphs['I'] = {1, 2, {5, 5}, {}};
    glyphs['W'] = {0, 2, {}, {}};
    // 'B' occurs in no text here but shapes the font. Its 16 zeros make 0 the most frequent value,
    // 19 against five 5s, where 5 would lead without it; and its height of 4 is what measureText
    // reports even for "A", which is 2 high.
    glyphs['B'] = {4, 4, std::vector<std::uint8_t>(16, 0), {}};
    // The bytes go into the caller's string, so they can live as long as the returned font.
    bytes = testing::writeBitmapFont(glyphs);
    auto font = data::parseBitmapFont(bytes);
    // ASSERT_TRUE needs a function that returns void, so a font that fails to parse is reported
    // here and replaced by an empty one.
    EXPECT_TRUE(font);
    return font ? *font : data::BitmapFont{};
}

std::string rgbaOf(const data::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = image.at(x, y);
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

TEST(ShadowedText, AbsentGlyphsNeitherDrawNorAdvance) {
    std::string bytes;
    const data::BitmapFont font = testFont(bytes);
    ASSERT_EQ(font.mostFrequentValue, 0);
    // A glyph advances by its width less 1, so each 'A' adds 2. The absent 'z' adds nothing, and
    // in "AIWA" neither does 'I' (1 - 1) nor 'W', whose zero width must not count as -1.
    EXPECT_EQ(measureText(font, "AzA").width, 4u);
    EXPECT_EQ(measureText(font, "AIWA").width, 4u);
    EXPECT_EQ(measureText(font, "A").height, 4u);

    auto image = data::makeRgbaImage(6, 4);
    ASSERT_TRUE(image);
    // The shadow is the ink moved one pixel right and down. The first 'A' has ink at (0, 0), (1,
    // 0) and (1, 1), so its shadow falls on (1, 1), (2, 1) and (2, 2); at (1, 1) the ink wins.
    drawShadowedText(font, *image, 0, 0, "AzA", UiColor{200, 100, 50});
    const std::string ink = "200,100,50,255", shade = "10,10,10,255", clear = "0,0,0,0";
    struct Pixel {
        std::uint32_t x, y;
        std::string rgba;
    };
    const Pixel pixels[] = {
        {0, 0, ink}, {1, 0, ink}, {1, 1, ink}, {2, 0, ink}, {3, 0, ink}, {3, 1, ink},  // the two A
        {2, 1, shade}, {2, 2, shade}, {4, 1, shade}, {4, 2, shade},                    // their shadows
        {0, 1, clear}, {5, 0, clear}, {0, 3, clear},
    };
    for (const Pixel& p : pixels) EXPECT_EQ(rgbaOf(*image, p.x, p.y), p.rgba) << p.x << "," << p.y;

    // Off the image to the left and the bottom: dropped.
    auto small = data::makeRgbaImage(2, 2);
    ASSERT_TRUE(small);
    // From (-1, 1) the ink falls on (-1, 1), (0, 1) and (0, 2), and the shadow on (0, 2), (1, 2)
    // and (1, 3). Only (0, 1) is inside the image.
    drawShadowedText(font, *small, -1, 1, "A", UiColor{1, 2, 3});
    EXPECT_EQ(rgbaOf(*small, 0, 1), "1,2,3,255");
    EXPECT_EQ(rgbaOf(*small, 1, 1), clear);
}

// The background is a dark blue that no text here uses, so a pixel read back as 0,0,80 was not
// drawn on. fontBytes stands before font and is therefore destroyed after it.
class CachedTextTest : public testing::SoftwareRendererTest {
protected:
    CachedTextTest() : SoftwareRendererTest(640) {}
    void SetUp() override {
        SoftwareRendererTest::SetUp();
        font = testFont(fontBytes);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 80, 255);
        SDL_RenderClear(renderer_);
    }
    void TearDown() override {
        clearTextCache(cache);
        SoftwareRendererTest::TearDown();
    }
    // Flushes on every read, so a test may mix drawing and reading freely.
    std::string at(int x, int y) {
        SDL_FlushRenderer(renderer_);
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_ReadSurfacePixel(surface_, x, y, &r, &g, &b, &a);
        return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
    }
    std::string fontBytes;
    data::BitmapFont font;
    TextTextureCache cache;
};

TEST_F(CachedTextTest, TheLeastRecentlyUsedSlotGoes) {
    std::vector<std::string> texts;
    // The number makes each text a key of its own, though the font has no digits and they draw
    // nothing; the run of 'A' only varies the width from one to ten glyphs.
    for (int i = 0; i < 97; ++i) texts.push_back(std::string(static_cast<std::size_t>(i % 10 + 1), 'A') + std::to_string(i));
    for (int i = 0; i < 96; ++i) ASSERT_TRUE(drawCachedText(cache, renderer_, &font, 0, 0, texts[i], {}, false, true));
    // Text i sits in slot i with stamp i + 1, as each draw raises uses by one and stamps the slot
    // it used.
    std::vector<SDL_Texture*> before;
    for (const TextCacheSlot& slot : cache.slots) before.push_back(slot.texture.get());

    // A hit draws the cached texture and makes that slot the newest.
    ASSERT_TRUE(drawCachedText(cache, renderer_, &font, 0, 0, texts[0], {}, false, true));
    for (std::size_t i = 0; i < kTextCacheSlots; ++i) EXPECT_EQ(cache.slots[i].texture.get(), before[i]);
    // The 97th text takes the oldest slot: text 1's, not text 0's.
    ASSERT_TRUE(drawCachedText(cache, renderer_, &font, 0, 0, texts[96], {}, false, true));
    EXPECT_EQ(cache.slots[0].texture.get(), before[0]);
    // The hit on text 0 was the 97th use and the new text the 98th. Text 1, with stamp 2, was the
    // oldest by then.
    EXPECT_EQ(cache.slots[0].stamp, 97u);
    EXPECT_EQ(cache.slots[1].stamp, 98u);
    // Slot 1 is judged by its stamp and not its pointer, since a new texture may get the address
    // of the one just freed.
    for (std::size_t i = 2; i < kTextCacheSlots; ++i) EXPECT_EQ(cache.slots[i].texture.get(), before[i]);
    EXPECT_EQ(cache.uses, 98u);

    // Once full, a fresh cache fills its lowest index first.
    TextTextureCache fresh;
    ASSERT_TRUE(drawCachedText(fresh, renderer_, &font, 0, 0, "A", {}, false, true));
    EXPECT_TRUE(fresh.slots[0].valid);
    EXPECT_FALSE(fresh.slots[1].valid);
    clearTextCache(fresh);
}

// Colour, shadow, font and kind each make a text of its own.
TEST_F(CachedTextTest, KeysTellApartWhatLooksDifferent) {
    // This font has the same glyphs as the fixture's, so only its identity can set its texts
    // apart.
    std::string otherBytes;
    const data::BitmapFont other = testFont(otherBytes);
    // The last two arguments are centring and shadow. Position and centring only decide where the
    // texture goes and are not part of the key, while the shadow changes the pixels and is.
    ASSERT_TRUE(drawCachedText(cache, renderer_, &font, 0, 0, "AA", {1, 2, 3}, false, true));
    ASSERT_TRUE(drawCachedText(cache, renderer_, &font, 5, 9, "AA", {1, 2, 3}, true, true));  // same texture
    ASSERT_TRUE(drawCachedText(cache, renderer_, &font, 0, 0, "AA", {1, 2, 4}, false, true));
    ASSERT_TRUE(drawCachedText(cache, renderer_, &font, 0, 0, "AA", {1, 2, 3}, false, false));
    ASSERT_TRUE(drawCachedText(cache, renderer_, &other, 0, 0, "AA", {1, 2, 3}, false, true));
    ASSERT_TRUE(drawHoverLabel(cache, renderer_, &font, 0, 0, "AA", "", {1, 2, 3}));
    // The same letters as the label before, split differently between text and suffix. The suffix
    // has its own colour, so the split must be part of the key.
    ASSERT_TRUE(drawHoverLabel(cache, renderer_, &font, 0, 0, "A", "A", {1, 2, 3}));
    int valid = 0;
    for (const TextCacheSlot& slot : cache.slots) valid += slot.valid ? 1 : 0;
    // Seven draws fill six slots, because the second one hits the first one's.
    EXPECT_EQ(valid, 6);
    // Without a font the call succeeds but draws nothing and does not count as a use.
    EXPECT_TRUE(drawCachedText(cache, renderer_, nullptr, 0, 0, "AA", {}, false, true));
    EXPECT_EQ(cache.uses, 7u);
}

TEST_F(CachedTextTest, CentredTextsRoundToWholePixels) {
    // "AAAA" is 8 wide: centred on 20.5 its left edge is 16.5, drawn at 17.
    ASSERT_TRUE(drawCachedText(cache, renderer_, &font, 20.5f, 30, "AAAA", {250, 250, 250}, true, false));
    EXPECT_EQ(at(17, 30), "250,250,250");
    EXPECT_EQ(at(16, 30), "0,0,80");
    // A text that is not centred has its left edge rounded too: 40.4 becomes 40.
    ASSERT_TRUE(drawCachedText(cache, renderer_, &font, 40.4f, 30, "A", {250, 250, 250}, false, false));
    EXPECT_EQ(at(40, 30), "250,250,250");
    EXPECT_EQ(at(39, 30), "0,0,80");
}

TEST_F(CachedTextTest, HoverLabelKeepsItsTextOnScreen) {
    struct Case {
        // The label stands 40 right of and 20 below the pointer, then is limited and rounded: 630
        // + 40 is cut to 632, 500 + 20 to 470, and 99.6 and 99.4 give 139.6 and 119.4, drawn at
        // 140 and 119. A NaN must end at the limit as well, which depends on the order of the
        // comparison.
        float px, py;
        int x, y;  // where the text's first ink pixel lands
    };
    // "AAA" is 6 wide: its left edge is at most 632, its top at most 470.
    const Case cases[] = {
        {100, 100, 140, 120},
        {630, 100, 632, 120},
        {std::numeric_limits<float>::quiet_NaN(), 500, 632, 470},
        {99.6f, 99.4f, 140, 119},
    };
    for (const Case& c : cases) {
        // Cleared for each case, or ink left by an earlier label could satisfy or spoil the checks
        // of a later one.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 80, 255);
        SDL_RenderClear(renderer_);
        ASSERT_TRUE(drawHoverLabel(cache, renderer_, &font, c.px, c.py, "AAA", "AA", {255, 0, 0}));
        EXPECT_EQ(at(c.x, c.y), "255,255,255") << c.px << "," << c.py;
        EXPECT_EQ(at(c.x - 1, c.y), "0,0,80") << c.px << "," << c.py;
        // The suffix follows at x + 6 in its colour, even past the edge.
        EXPECT_EQ(at(c.x + 6, c.y), "255,0,0") << c.px << "," << c.py;
    }
}

TEST_F(CachedTextTest, UploadReusesATextureOfTheSameSize) {
    platform::TextureHandle slot;
    auto four = data::makeRgbaImage(4, 4);
    auto five = data::makeRgbaImage(5, 4);
    ASSERT_TRUE(four && five);
    auto first = uploadImageTexture(renderer_, slot, *four);
    ASSERT_TRUE(first);
    // A changed pixel makes this a real write and not a skipped repeat, and it must still go into
    // the same texture.
    four->at(0, 0)[0] = 9;
    auto again = uploadImageTexture(renderer_, slot, *four);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);
    auto wider = uploadImageTexture(renderer_, slot, *five);
    ASSERT_TRUE(wider);
    // The new size proves the replacement; a pointer differing from the first would not be
    // certain, as addresses can be reused.
    float w = 0, h = 0;
    SDL_GetTextureSize(slot.get(), &w, &h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(slot.get(), *wider);
}

// An upload equal to the last one is skipped; whatever the order of equal
// and changed images, the texture shows the last one given.
TEST_F(CachedTextTest, TheTextureShowsTheLastImageGivenWhenRepeatsAreSkipped) {
    platform::TextureHandle slot;
    auto red = data::makeRgbaImage(4, 4);
    auto green = data::makeRgbaImage(4, 4);
    ASSERT_TRUE(red && green);
    // 4 × 4 pixels of four bytes each: one image becomes opaque red, the other opaque green.
    for (std::uint32_t i = 0; i < 16; ++i) {
        std::uint8_t* r = red->pixels.data() + i * 4;
        std::uint8_t* g = green->pixels.data() + i * 4;
        r[0] = 255, r[3] = 255;
        g[1] = 255, g[3] = 255;
    }
    struct Step {
        data::RgbaImage* image;
        const char* shown;
    };
    // The fourth step returns to red after green. It must be written even though red was given
    // before, since only the last image given may be skipped.
    const Step steps[] = {{&*red, "255,0,0"}, {&*green, "0,255,0"}, {&*green, "0,255,0"}, {&*red, "255,0,0"},
                          {&*red, "255,0,0"}};
    SDL_Texture* texture = nullptr;
    for (const Step& step : steps) {
        auto uploaded = uploadImageTexture(renderer_, slot, *step.image);
        ASSERT_TRUE(uploaded);
        if (texture != nullptr) {
            EXPECT_EQ(*uploaded, texture);  // the same texture, written or not
        }
        texture = *uploaded;
        SDL_RenderClear(renderer_);
        const SDL_FRect where{10, 10, 4, 4};
        ASSERT_TRUE(SDL_RenderTexture(renderer_, texture, nullptr, &where));
        EXPECT_EQ(at(11, 11), step.shown);
    }
    // A pixel changed in place is a new image.
    red->pixels[5 * 4 + 2] = 255;
    // Index 5 is pixel (1, 1) of a row of four, the one drawn at (11, 11). The image is the same
    // object as in the last step, so a repeat has to be recognised by its contents and not by its
    // address.
    ASSERT_TRUE(uploadImageTexture(renderer_, slot, *red));
    SDL_RenderClear(renderer_);
    const SDL_FRect where{10, 10, 4, 4};
    ASSERT_TRUE(SDL_RenderTexture(renderer_, slot.get(), nullptr, &where));
    EXPECT_EQ(at(11, 11), "255,0,255");
}

// Names the screens read from objects, over a project World.
TEST(UiNames, IconsNamesAndSpeakersOfObjects) {
    test::BattleRig rig(false);
    // The string is held by pointer, so moving the owner into the table leaves the characters in
    // place for whatever the parsed texts refer to.
    auto bytes = std::make_unique<const std::string>("77=Wolfgang\n78=\n");
    classic::ClassicTextTable table;
    table.texts = *classic::readNumberedTexts(*bytes);
    table.bytes = std::move(bytes);
    classic::installClassicTexts(std::move(table));

    rig.setVar("wolf", "icon", script::ScriptValue::ofString("Rat"));
    // An icon that is not a string reads as no icon, just like one that was never set.
    rig.setVar("bear", "icon", script::ScriptValue::ofInt(3));
    EXPECT_EQ(iconValue(rig.object("wolf")), "Rat");
    EXPECT_EQ(iconValue(rig.object("bear")), "");
    EXPECT_EQ(iconValue(rig.object("fox")), "");

    rig.setVar("wolf", "classic_id", script::ScriptValue::ofInt(77));
    rig.setVar("bear", "classic_id", script::ScriptValue::ofInt(78));
    EXPECT_EQ(displayNameOf(rig.object("wolf")), "Wolfgang");
    EXPECT_EQ(displayNameOf(rig.object("bear")), "bear");  // an empty text
    EXPECT_EQ(displayNameOf(rig.object("fox")), "fox");

    EXPECT_EQ(speakerDisplayName(*rig.world, "wolf"), "Wolfgang");
    // A speaker that is an actor but has no text gets this fixed wording, where displayNameOf
    // falls back to the object's own name.
    EXPECT_EQ(speakerDisplayName(*rig.world, "bear"), "Not Defined");
    EXPECT_EQ(speakerDisplayName(*rig.world, "fox"), "Not Defined");
    EXPECT_EQ(speakerDisplayName(*rig.world, "stone"), "stone");  // not an actor
    EXPECT_EQ(speakerDisplayName(*rig.world, "Head Quarters"), "Head Quarters");
    // The installed table outlives this test, so an empty one is put in its place for the tests
    // that follow.
    classic::installClassicTexts({});
}

class DialogPortraitTest : public IconCacheTest {};

TEST_F(DialogPortraitTest, PortraitOfTheSpeakerOrItsRow) {
    test::BattleRig rig(false);
    GameUi ui;
    // Every sprite has a width of its own, so the width of a portrait tells which file it came
    // from.
    files.files["sprites/icons/wolf.spr"] = flatSprite(2, 2);
    files.files["sprites/icons/owlface.spr"] = flatSprite(3, 3);
    files.files["sprites/icons/oskel.spr"] = flatSprite(5, 5);
    files.files["sprites/icons/hq.spr"] = flatSprite(6, 6);
    ui.icons.read = files.reader();
    rig.setVar("owl", "portrait", script::ScriptValue::ofString("OwlFace"));
    rig.setVar("fox", "portrait", script::ScriptValue::ofString(""));

    world::state::World& w = *rig.world;
    w.dialog_line.speaker = "wolf";
    EXPECT_EQ(dialogPortraits(ui, renderer_, w).portrait, nullptr);  // no dialogue open
    w.dialog_text_shown = 1;
    // wolf has no portrait set and is found by its own name; owl's "OwlFace" is folded to
    // owlface.spr; fox's empty portrait means none. A built-in row matches when the speaker begins
    // with its whole prefix in any case, so "oskelE" matches and the shorter "Oskel" does not.
    struct Case {
        const char* speaker;
        std::uint32_t width;  // of the portrait; 0 for none
    };
    // The built-in rows: Oskel (prefix "Oskele", with a portrait) and HQ
    // (prefix "Head Quarters", without one).
    const Case cases[] = {
        {"wolf", 2}, {"owl", 3}, {"fox", 0}, {"Oskele the smith", 5}, {"oskelE", 5}, {"Oskel", 0},
        {"Head Quarters", 0}, {"nobody", 0},
    };
    for (const Case& c : cases) {
        w.dialog_line.speaker = c.speaker;
        const DialogPortraits found = dialogPortraits(ui, renderer_, w);
        EXPECT_EQ(found.arrow, &ui.dialogBox) << c.speaker;
        // A null portrait and an empty set both count as none.
        const std::uint32_t width =
            found.portrait != nullptr && !found.portrait->empty() ? found.portrait->sizes[0].width : 0;
        EXPECT_EQ(width, c.width) << c.speaker;
    }
    // The row without a portrait must not even try the file, though it exists.
    EXPECT_EQ(files.reads.count("sprites/icons/hq.spr"), 0u);
    // TearDown frees only the fixture's own cache, so this local one is emptied here, while the
    // renderer is still alive.
    freeIconCache(ui.icons);
}

}  // namespace
}  // namespace halvren::ui
