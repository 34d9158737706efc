#include "render/scene/sprite_frames.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/software_renderer.h"

namespace halvren::render {
namespace {

using data::RgbaImage;

RgbaImage imageOf(std::uint32_t w, std::uint32_t h, const std::vector<std::uint32_t>& rgba) {
    RgbaImage image;
    image.width = w;
    image.height = h;
    for (std::uint32_t v : rgba)
        for (int shift : {24, 16, 8, 0}) image.pixels.push_back(static_cast<std::uint8_t>(v >> shift));
    return image;
}

std::uint32_t at(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = image.at(x, y);
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Images without an edge come out as N × N copies of each pixel: E equals
// its neighbours, so no corner blends.
TEST(XbrFilter, ImagesWithoutEdgesOnlyGrow) {
    struct Case {
        const char* what;
        RgbaImage image;
    };
    const Case cases[] = {
        {"one pixel", imageOf(1, 1, {0x3366CCFF})},
        {"flat opaque", imageOf(3, 2, std::vector<std::uint32_t>(6, 0x80402AFF))},
        {"alpha 1 of 255", imageOf(2, 2, std::vector<std::uint32_t>(4, 0xFF000001))},
        {"flat half alpha", imageOf(2, 3, std::vector<std::uint32_t>(6, 0x10E0F080))},
    };
    for (const Case& c : cases) {
        for (std::uint32_t n : {2u, 3u, 4u}) {
            SCOPED_TRACE(::testing::Message() << c.what << " × " << n);
            auto out = upscaleXbr(c.image, n);
            ASSERT_TRUE(out);
            ASSERT_EQ(out->width, c.image.width * n);
            ASSERT_EQ(out->height, c.image.height * n);
            for (std::uint32_t y = 0; y < out->height; ++y)
                for (std::uint32_t x = 0; x < out->width; ++x) ASSERT_EQ(at(*out, x, y), at(c.image, x / n, y / n));
        }
    }
}

// Transparent pixels compare equal whatever their colour bytes, and come out
// (0, 0, 0, 0).
TEST(XbrFilter, TransparentPixelsStayEmpty) {
    const RgbaImage image = imageOf(3, 1, {0xFF000000, 0x00FF0000, 0x12345600});
    auto out = upscaleXbr(image, 2);
    ASSERT_TRUE(out);
    for (std::uint8_t byte : out->pixels) ASSERT_EQ(byte, 0);
}

// A hard diagonal: the corner of a white pixel whose lower right neighbours
// are black takes their colour, its far corner keeps its own, and sub-pixels
// along the edge are blended.
TEST(XbrFilter, ADiagonalEdgeIsSmoothed) {
    const std::uint32_t W = 0xFFFFFFFF, K = 0x000000FF;
    const RgbaImage image = imageOf(4, 4, {W, W, W, W, W, W, W, K, W, W, K, K, W, K, K, K});
    auto out = upscaleXbr(image, 4);
    ASSERT_TRUE(out);
    int blended = 0;
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 16; ++x) {
            const std::uint32_t v = at(*out, x, y);
            if (v != W && v != K) ++blended;
        }
    EXPECT_EQ(at(*out, 0, 0), W);
    EXPECT_EQ(at(*out, 15, 15), K);
    // Pixel (2, 1) is white with black to its lower right: its far corner stays.
    EXPECT_EQ(at(*out, 8, 4), W);
    EXPECT_EQ(at(*out, 11, 7), K);
    // Its sub-pixel (2, 3) lies on the 45° line: half way.
    EXPECT_NEAR(out->at(10, 7)[0], 128, 1);
    EXPECT_GT(blended, 0);
}

TEST(XbrFilter, SizesItRefuses) {
    EXPECT_FALSE(upscaleXbr(RgbaImage{}, 2));
    EXPECT_FALSE(upscaleXbr(imageOf(1, 1, {0xFFFFFFFF}), 1));
    RgbaImage wide;
    wide.width = 8193;
    wide.height = 2048;  // 4 × that is past the cap; the pixels are never touched
    EXPECT_FALSE(upscaleXbr(wide, 2));
}

class SpriteFrames : public testing::SoftwareRendererTest {
protected:
    void TearDown() override {
        set = data::TextureSet{};
        SoftwareRendererTest::TearDown();
    }
    void fill(bool keepPixels) {
        set.keepPixels = keepPixels;
        ASSERT_TRUE(data::addTextureToSet(set, renderer_, imageOf(2, 1, {0xFF0000FF, 0x0000FFFF})));
        ASSERT_TRUE(data::addTextureToSet(set, renderer_, imageOf(1, 1, {0x00FF00FF})));
    }
    static float widthOf(SDL_Texture* texture) {
        float w = 0, h = 0;
        SDL_GetTextureSize(texture, &w, &h);
        return w;
    }
    data::TextureSet set;
};

TEST_F(SpriteFrames, OwnTextureWithoutAnUpscale) {
    struct Case {
        const char* what;
        bool keepPixels;
        std::uint32_t factor;
    };
    for (const Case& c : {Case{"upscale off", true, 1}, Case{"no kept pixels", false, 3}}) {
        SCOPED_TRACE(c.what);
        set = data::TextureSet{};
        fill(c.keepPixels);
        const FrameTexture t = spriteFrameTexture(set, renderer_, 0, c.factor);
        EXPECT_EQ(t.texture, set.textures[0].get());
        EXPECT_EQ(t.factor, 1.0f);
    }
    EXPECT_EQ(spriteFrameTexture(set, renderer_, 2, 2).texture, nullptr);
}

// Made once per frame and factor: 2 → 3 → 2 rebuilds each time, an equal
// factor reuses the copy.
TEST_F(SpriteFrames, ACopyPerFrameAndFactor) {
    fill(true);
    FrameTexture two = spriteFrameTexture(set, renderer_, 0, 2);
    ASSERT_NE(two.texture, set.textures[0].get());
    EXPECT_EQ(two.factor, 2.0f);
    EXPECT_EQ(widthOf(two.texture), 4.0f);
    EXPECT_EQ(spriteFrameTexture(set, renderer_, 0, 2).texture, two.texture);
    EXPECT_FALSE(set.upscaled[1]) << "frame 1 is made on its own first use";
    const FrameTexture three = spriteFrameTexture(set, renderer_, 0, 3);
    EXPECT_EQ(three.factor, 3.0f);
    EXPECT_EQ(widthOf(three.texture), 6.0f);
    EXPECT_EQ(set.upscaleFactors[0], 3);
    EXPECT_EQ(widthOf(spriteFrameTexture(set, renderer_, 0, 2).texture), 4.0f);
    EXPECT_EQ(set.upscaleFactors[0], 2);
    EXPECT_EQ(widthOf(spriteFrameTexture(set, renderer_, 1, 2).texture), 2.0f);
}

// The set's texture's colour, alpha and blend go onto the copy on every call.
TEST_F(SpriteFrames, TheCopyTakesTheSetsModulation) {
    fill(true);
    SDL_Texture* own = set.textures[0].get();
    for (float shade : {0.25f, 0.75f}) {
        SDL_SetTextureColorModFloat(own, shade, 1.0f, 0.5f);
        SDL_SetTextureAlphaModFloat(own, shade);
        SDL_SetTextureBlendMode(own, shade < 0.5f ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_MOD);
        const FrameTexture t = spriteFrameTexture(set, renderer_, 0, 2);
        float r = 0, g = 0, b = 0, a = 0;
        SDL_GetTextureColorModFloat(t.texture, &r, &g, &b);
        SDL_GetTextureAlphaModFloat(t.texture, &a);
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        SDL_GetTextureBlendMode(t.texture, &mode);
        EXPECT_NEAR(r, shade, 0.01f);
        EXPECT_NEAR(b, 0.5f, 0.01f);
        EXPECT_NEAR(a, shade, 0.01f);
        EXPECT_EQ(mode, shade < 0.5f ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_MOD);
    }
}

// A frame whose copy cannot be made draws its own texture until the factor changes.
TEST_F(SpriteFrames, AFailedCopyIsNotRetriedAtTheSameFactor) {
    fill(true);
    set.pixels[0] = RgbaImage{};  // nothing to enlarge
    EXPECT_EQ(spriteFrameTexture(set, renderer_, 0, 2).texture, set.textures[0].get());
    EXPECT_EQ(set.upscaleFactors[0], 2);
    set.pixels[0] = imageOf(2, 1, {0xFF0000FF, 0x0000FFFF});
    EXPECT_EQ(spriteFrameTexture(set, renderer_, 0, 2).texture, set.textures[0].get());
    EXPECT_EQ(spriteFrameTexture(set, renderer_, 0, 3).factor, 3.0f);
}

TEST(LevelSpritePath, FitsIn256Bytes) {
    EXPECT_EQ(levelSpritePath("l1", "Door", "spr"), "levels/l1/sprites/Door.spr");
    // 7 + 9 + 1 + 3 = 20 bytes around the names.
    EXPECT_TRUE(levelSpritePath(std::string(100, 'a'), std::string(135, 'b'), "spz"));
    EXPECT_FALSE(levelSpritePath(std::string(100, 'a'), std::string(136, 'b'), "spz"));
}

}  // namespace
}  // namespace halvren::render
