#include "render/scene/text_draw.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "data/image/rgba_image.h"
#include "support/software_renderer.h"

namespace halvren::render {
namespace {

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.left << ", " << b.top << ") to (" << b.right << ", " << b.bottom << ")";
}

// A texture of solid blocks: each (x, y, w, h, colour) on a transparent sheet.
struct Block {
    int x, y, w, h;
    std::uint8_t r, g, b;
};

class TextDrawing : public testing::SoftwareRendererTest {
protected:
    TextDrawing() : SoftwareRendererTest(128) {}
    void TearDown() override {
        owned.clear();
        SoftwareRendererTest::TearDown();
    }

    SDL_Texture* sheet(int w, int h, const std::vector<Block>& blocks) {
        data::RgbaImage image;
        image.width = static_cast<std::uint32_t>(w);
        image.height = static_cast<std::uint32_t>(h);
        image.pixels.assign(static_cast<std::size_t>(w * h * 4), 0);
        for (const Block& b : blocks)
            for (int y = b.y; y < b.y + b.h; ++y)
                for (int x = b.x; x < b.x + b.w; ++x) {
                    std::uint8_t* p = image.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                    p[0] = b.r, p[1] = b.g, p[2] = b.b, p[3] = 255;
                }
        auto made = data::createTextureFromRgba(renderer_, image);
        EXPECT_TRUE(made);
        owned.push_back(std::move(*made));
        return owned.back().get();
    }

    void clear() {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    // Flushes first: the software renderer batches its draws.
    const std::uint8_t* pixel(int x, int y) const {
        SDL_FlushRenderer(renderer_);
        return static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
    }
    // The box of the pixels whose colour is nearest this one's hue (the channel above 128).
    std::optional<Box> boxOf(int channel) const {
        std::optional<Box> box;
        for (int y = 0; y < surface_->h; ++y)
            for (int x = 0; x < surface_->w; ++x) {
                const std::uint8_t* p = pixel(x, y);
                bool on = p[channel] > 128;
                for (int other = 0; other < 3; ++other)
                    if (other != channel && p[other] > 128) on = false;
                if (!on) continue;
                if (!box) box = Box{x, y, x + 1, y + 1};
                box->left = std::min(box->left, x), box->top = std::min(box->top, y);
                box->right = std::max(box->right, x + 1), box->bottom = std::max(box->bottom, y + 1);
            }
        return box;
    }

    // 'a' a red 4 × 6 glyph advancing 5, 'b' a green 2 × 4 glyph advancing 3 on page 1 (a blue copy on page 0).
    TextFont font() {
        TextFont f;
        f.pages[0] = sheet(16, 8, {{0, 0, 4, 6, 255, 0, 0}, {8, 0, 2, 4, 0, 0, 255}});
        f.pages[1] = sheet(16, 8, {{8, 0, 2, 4, 0, 255, 0}});
        f.glyphs['a'] = {0, 0, 4, 6, 5, 0, true};
        f.glyphs['b'] = {8, 0, 2, 4, 3, 0, true};
        f.pageOf['b'] = 1;
        return f;
    }

    std::vector<platform::TextureHandle> owned;
};

// Measured and drawn alike: centred on (x, y) by the sum of the advances
// (14 for a byte without a glyph), hanging from one top line at the tallest
// glyph's half height; a capital takes its lower-case letter, on that
// letter's page.
TEST_F(TextDrawing, TextIsCentredByWhatItDraws) {
    struct Case {
        const char* text;
        float scale;
        Box red, green;
    };
    // Widths at scale 1: "aB" 5 + 3 = 8; "a?b" 5 + 14 + 3 = 22.
    const Case cases[] = {
        {"aB", 1.0f, {60, 37, 64, 43}, {65, 37, 67, 41}},
        {"AB", 2.0f, {56, 34, 64, 46}, {66, 34, 70, 42}},
        {"a?b", 1.0f, {53, 37, 57, 43}, {72, 37, 74, 41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clear();
        TextFont f = font();
        ASSERT_TRUE(drawText(f, renderer_, c.text, 64.0f, 40.0f, c.scale, {}, 1.0f, SDL_BLENDMODE_BLEND, false));
        EXPECT_EQ(boxOf(0), c.red);
        EXPECT_EQ(boxOf(1), c.green);
        EXPECT_FALSE(boxOf(2)) << "page 0's copy of b drawn";
    }
}

TEST_F(TextDrawing, PagesFallBackAndAreLeftAsTheyWere) {
    TextFont f = font();
    SDL_Texture* pageOne = f.pages[1];
    f.pages[1] = nullptr;  // b falls back to page 0's blue copy
    clear();
    ASSERT_TRUE(drawText(f, renderer_, "b", 64.0f, 40.0f, 1.0f, {}, 1.0f, SDL_BLENDMODE_BLEND, false));
    EXPECT_TRUE(boxOf(2));

    f.pages[1] = pageOne;
    SDL_SetTextureBlendMode(f.pages[0], SDL_BLENDMODE_ADD);
    clear();
    // Half-bright grey: red 0.5 × 255; the blend given applies while drawing only.
    ASSERT_TRUE(drawText(f, renderer_, "a", 64.0f, 40.0f, 1.0f, {1.0f, 0.5f, 0.5f}, 0.5f, SDL_BLENDMODE_BLEND, true));
    EXPECT_NEAR(pixel(62, 40)[0], 128, 2);
    for (SDL_Texture* page : f.pages) {
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        float r = 0, g = 0, b = 0;
        SDL_GetTextureBlendMode(page, &mode);
        SDL_GetTextureColorModFloat(page, &r, &g, &b);
        EXPECT_EQ(mode, SDL_BLENDMODE_ADD);  // page 0's earlier mode, on both
        EXPECT_EQ(r + g + b, 3.0f);
    }

    f.pages[0] = nullptr;
    clear();
    EXPECT_TRUE(drawText(f, renderer_, "ab", 64.0f, 40.0f, 1.0f, {}, 1.0f, SDL_BLENDMODE_BLEND, false));
    EXPECT_FALSE(boxOf(1)) << "drawn without page 0";
}

TEST_F(TextDrawing, FadedTextClampsItsAlphaAndRestoresIt) {
    struct Case {
        float alpha;
        int red;
    };
    for (const Case& c : {Case{1.5f, 255}, Case{-0.2f, 0}, Case{std::numeric_limits<float>::quiet_NaN(), 255},
                          Case{0.5f, 128}}) {
        SCOPED_TRACE(c.alpha);
        TextFont f = font();
        clear();
        ASSERT_TRUE(drawTextFaded(f, renderer_, "a", 64.0f, 40.0f, 1.0f, {}, c.alpha));
        EXPECT_NEAR(pixel(62, 40)[0], c.red, 2);
        float a = 0.0f;
        SDL_GetTextureAlphaModFloat(f.pages[0], &a);
        EXPECT_EQ(a, 1.0f);
    }
}

// The menu font: every byte lower-cased, advances of width − 6 unscaled, the
// glyph grown by scale about its unscaled box, three quarters of it above y.
TEST_F(TextDrawing, MenuTextGrowsGlyphsButNotAdvances) {
    data::TextureFont menu;
    menu.pages[0] = sheet(32, 16, {{0, 0, 9, 7, 255, 0, 0}, {16, 0, 7, 7, 0, 255, 0}});
    menu.glyphs['m'] = {0, 0, 9, 7, 0, true};
    menu.glyphs['n'] = {16, 0, 7, 7, 0, true};
    menu.spaceWidth = 4.0f;
    struct Case {
        const char* text;
        float scale;
        Box red, green;  // red as far as the later green glyph leaves it
    };
    // Advances 9 − 6 = 3 and 7 − 6 = 1: "Mn" is 4 wide, "m N" 8; each glyph
    // is (w + 1) × (h + 1) times the scale, 0.75 of it above y.
    const Case cases[] = {
        {"Mn", 1.0f, {62, 34, 65, 42}, {65, 34, 73, 42}},
        {"m N", 1.0f, {60, 34, 67, 42}, {67, 34, 75, 42}},
        {"MN", 2.0f, {57, 28, 61, 44}, {61, 28, 77, 44}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clear();
        ASSERT_TRUE(drawMenuText(menu, renderer_, c.text, 64.0f, 40.0f, c.scale, {255, 255, 255}, SDL_BLENDMODE_NONE));
        EXPECT_EQ(boxOf(0), c.red);
        EXPECT_EQ(boxOf(1), c.green);
    }
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(menu.pages[0], &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_NONE) << "the mode set stays";
    EXPECT_TRUE(drawMenuText(menu, renderer_, "", 64.0f, 40.0f, 1.0f, {0, 0, 0}, SDL_BLENDMODE_BLEND));
}

class CombatTextDrawing : public TextDrawing {
protected:
    world::state::World world;
};

// Over black: the drawn red channel is colour × alpha. Mode 0 is white at
// the text's alpha, 1 white moving to the colour as the alpha falls (drawn
// opaque), 2 the colour opaque, others the colour at alpha.
TEST_F(CombatTextDrawing, ColourModesAndTheTopEdge) {
    TextFont f;
    f.pages[0] = sheet(8, 8, {{0, 0, 4, 4, 255, 255, 255}});
    f.glyphs['x'] = {0, 0, 4, 4, 4, 0, true};
    struct Case {
        std::uint8_t mode;
        float alpha;
        std::uint8_t red;  // the text's own colour (green and blue 0)
        int drawnRed, drawnGreen;
    };
    const Case cases[] = {
        {0, 0.5f, 0, 128, 128}, {1, 1.0f, 0, 255, 255}, {1, 0.0f, 200, 200, 0}, {1, 0.5f, 0, 128, 128},
        {2, 0.2f, 200, 200, 0}, {3, 0.5f, 200, 100, 0}, {7, 1.0f, 200, 200, 0},
    };
    // A point raised by 0.15 × 650 (the level has no actor scale) lands on (0, 0).
    CombatText text;
    text.z = -97.5f;
    const char* x = "x";
    text.text = x;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        text.colourMode = c.mode;
        text.alpha = c.alpha;
        text.colour = {c.red, 0, 0};
        clear();
        // Anchored 100 pixels below the top edge: at 100 − rise.
        text.rise = 10.0f;
        ASSERT_TRUE(drawCombatText(world, renderer_, f, text, -20.0f, -100.0f));
        EXPECT_NEAR(pixel(20, 90)[0], c.drawnRed, 2);
        EXPECT_NEAR(pixel(20, 90)[1], c.drawnGreen, 2);
    }
    text.colourMode = 2;
    text.colour = {255, 0, 0};
    // 30 below the top grows down from 50: at 50 + rise.
    clear();
    ASSERT_TRUE(drawCombatText(world, renderer_, f, text, -20.0f, -30.0f));
    EXPECT_EQ(boxOf(0), (Box{18, 58, 22, 62}));
    // A waiting text is not drawn.
    text.wait = 3;
    clear();
    ASSERT_TRUE(drawCombatText(world, renderer_, f, text, -20.0f, -30.0f));
    EXPECT_FALSE(boxOf(0));
}

// The world's record through its phases: the phase is the colour mode, the
// progress the alpha until the fade, which counts down from 1 per tick; the
// rise counts the ticks from the hold on.
TEST(CombatTextState, FollowsTheTextRecordThroughItsPhases) {
    world::state::TextEffect effect;
    effect.start_delay = 1;
    effect.length = 40;  // more than the record holds: read as 32
    EXPECT_EQ(combatTextOf(effect).wait, 1);
    EXPECT_EQ(combatTextOf(effect).text.size(), 32u);
    ASSERT_TRUE(world::state::stepTextEffect(effect));
    CombatText text = combatTextOf(effect);
    EXPECT_EQ(text.wait, 0);
    ASSERT_TRUE(world::state::stepTextEffect(effect));
    text = combatTextOf(effect);
    EXPECT_EQ(text.colourMode, 0);
    EXPECT_FLOAT_EQ(text.alpha, 0.15f);
    while (effect.phase != world::state::TextEffectPhase::holding) ASSERT_TRUE(world::state::stepTextEffect(effect));
    EXPECT_EQ(combatTextOf(effect).colourMode, 2);
    EXPECT_EQ(combatTextOf(effect).rise, 0.0f);
    while (effect.phase != world::state::TextEffectPhase::fading) ASSERT_TRUE(world::state::stepTextEffect(effect));
    const float riseAtFade = combatTextOf(effect).rise;
    EXPECT_EQ(riseAtFade, 30.0f);  // one per hold tick
    ASSERT_TRUE(world::state::stepTextEffect(effect));
    text = combatTextOf(effect);
    EXPECT_EQ(text.colourMode, 3);
    EXPECT_FLOAT_EQ(text.alpha, 0.95f);
    EXPECT_EQ(text.rise, riseAtFade + 1.0f);
}

class Cursors : public TextDrawing {
protected:
    // Frames of 10 × 10 each, frame 2 of `side2`; each frame's own colour would not tell them apart, so the kind does.
    data::TextureSet sprite(std::size_t count, std::uint32_t side2 = 10) {
        data::TextureSet set;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t side = i == 2 ? side2 : 10;
            data::RgbaImage image;
            image.width = image.height = side;
            image.pixels.assign(side * side * 4, 255);
            image.pixels[0] = static_cast<std::uint8_t>(i);  // the frame's number in its first pixel's red
            EXPECT_TRUE(data::addTextureToSet(set, renderer_, image));
        }
        return set;
    }
};

TEST_F(Cursors, PlacementByFrameAndMode) {
    struct Case {
        std::uint64_t kind;
        std::size_t frames;
        std::uint8_t mode;
        std::uint32_t side2;
        int left, top, frame;
    };
    const Case cases[] = {
        {9, 5, 0, 10, 40, 30, 0},   // a kind past the frames: frame 0, hanging from the point
        {4, 5, 0, 10, 35, 25, 4},   // 1, 4 and above 6 centred
        {1, 5, 0, 10, 35, 25, 1},   {7, 8, 0, 10, 35, 25, 7}, {6, 8, 0, 10, 40, 30, 6},
        {3, 5, 2, 50, 30, 20, 3},   // aiming: frame 2's size ÷ 5 up and left
        {3, 5, 1, 51, 15, 5, 3},    // an item: frame 2's size ÷ 2
        {1, 2, 1, 10, 35, 25, 1},   // fewer than 3 frames: the frame's own rule
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " mode " << int(c.mode));
        data::TextureSet set = sprite(c.frames, c.side2);
        Cursor cursor{&set, c.kind, c.mode};
        clear();
        ASSERT_TRUE(drawCursor(cursor, renderer_, 40.0f, 30.0f, FrameTarget{}));
        EXPECT_EQ(cursor.kind, 0u);
        EXPECT_EQ(pixel(c.left, c.top)[0], c.frame);
        EXPECT_EQ(pixel(c.left, c.top)[3], 255);
        EXPECT_EQ(pixel(c.left - 1, c.top)[1], 0) << "drawn further left";
        EXPECT_EQ(pixel(c.left, c.top - 1)[1], 0) << "drawn further up";
    }
}

TEST_F(Cursors, DrawnOverTheMarginsAndTheViewportPutBack) {
    data::TextureSet set = sprite(1);
    Cursor cursor{&set, 0, 0};
    FrameTarget frame;
    frame.marginX = 8.0f;
    frame.marginY = 4.0f;
    const SDL_Rect area{8, 8, 640, 480};
    SDL_SetRenderViewport(renderer_, &area);
    clear();
    ASSERT_TRUE(drawCursor(cursor, renderer_, 40.0f, 30.0f, frame));
    EXPECT_EQ(pixel(48, 38)[1], 255);  // (40 + 8, 30 + 2 × 4) of the whole target
    EXPECT_EQ(pixel(47, 38)[1], 0);
    SDL_Rect now{};
    SDL_GetRenderViewport(renderer_, &now);
    EXPECT_EQ(now.x, 8);
    EXPECT_EQ(now.y, 8);
    EXPECT_EQ(now.w, 640);

    data::TextureSet empty;
    Cursor none{&empty, 3, 0};
    EXPECT_TRUE(drawCursor(none, renderer_, 40.0f, 30.0f, frame));
}

}  // namespace
}  // namespace halvren::render
