/*
 * Builds small image files in memory, runs them through the loaders that turn them into SDL
 * textures, and checks both the returned set and the pixels it draws. The fixture renders onto a
 * software target and reads single pixels back, so a colour check covers decoding and upload
 * together. A set that loads is released with freeTextureSet before its test ends, while refused
 * input is checked by its exact error code.
 */
#include "data/image/texture_set.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "data/image/texture_3df_loader.h"
#include "support/image_fixtures.h"
#include "support/jpeg_fixture.h"
#include "support/software_renderer.h"

namespace halvren::data {
namespace {

class TextureSetTest : public testing::SoftwareRendererTest {
protected:
    // Draws the texture at 1:1 onto the cleared target and reads pixel (x, y).
    std::array<std::uint8_t, 4> drawnPixel(SDL_Texture* texture, int x, int y) {
        // Clearing to opaque black removes what an earlier call drew and makes a transparent
        // texture pixel read back as 0, 0, 0, 255.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        float w = 0, h = 0;
        // The destination takes the texture's own size, so one texel covers one target pixel and
        // (x, y) means the same place in both. The pixel must lie inside the target surface.
        SDL_GetTextureSize(texture, &w, &h);
        SDL_FRect dst{0, 0, w, h};
        SDL_RenderTexture(renderer_, texture, nullptr, &dst);
        // SDL queues drawing commands, so without the flush the surface could still hold the old
        // picture when it is read.
        SDL_FlushRenderer(renderer_);
        // RGBA32 puts the bytes in memory as R, G, B, A on either byte order. Rows are stepped by
        // pitch because they may be padded.
        SDL_Surface* rgba = SDL_ConvertSurface(surface_, SDL_PIXELFORMAT_RGBA32);
        const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        std::array<std::uint8_t, 4> out{p[0], p[1], p[2], p[3]};
        SDL_DestroySurface(rgba);
        return out;
    }
};

TEST_F(TextureSetTest, SpriteFramesBecomeTexturesInOrder) {
    // In RGB565, 0xF800 is full red, 0x001F full blue and 0x07E0 full green. The frames differ in
    // size, 2x1 and 3x2, so a swapped order would show in the sizes.
    const std::string sprite = testing::writeSprite({testing::rawFrame(2, 1, 0xFFFFFFFF, {0xF800, 0x001F}),
                                                     testing::rawFrame(3, 2, 0xFFFFFFFF, std::vector<std::uint16_t>(6, 0x07E0))});
    auto set = loadImageOfKind(renderer_, ImageKind::sprite, sprite, true);
    ASSERT_TRUE(set.ok()) << errorName(set.error());
    ASSERT_EQ(set->textures.size(), 2u);
    EXPECT_EQ(set->sizes[1].width, 3u);
    EXPECT_EQ(set->sizes[1].height, 2u);
    ASSERT_EQ(set->pixels.size(), 2u);
    // Full five-bit red, 31, must widen to 255; a plain shift left by three would give 248.
    EXPECT_EQ(set->pixels[0].pixels[0], 255);
    // With pixels kept, each frame gets its slot in the upscale lists at once, but the slots stay
    // empty and the factors 0.
    ASSERT_EQ(set->upscaled.size(), 2u);
    EXPECT_TRUE(!set->upscaled[0] && !set->upscaled[1]);
    EXPECT_EQ(set->upscaleFactors, (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(set->upscaledExtra.size(), 2u);
    EXPECT_EQ(drawnPixel(set->textures[0].get(), 0, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(drawnPixel(set->textures[0].get(), 1, 0), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    freeTextureSet(*set);
    EXPECT_TRUE(set->textures.empty());
    EXPECT_FALSE(set->keepPixels);
}

TEST_F(TextureSetTest, WithoutKeptPixels) {
    // The single 1x1 piece covers only the top left pixel of the 2x2 picture, which leaves (1, 1)
    // uncovered for the second check.
    auto set = loadImageOfKind(renderer_, ImageKind::background,
                               testing::writeBackground(2, 2, {{0, 0, 1, 1, {0x07E0}}}), false);
    ASSERT_TRUE(set.ok());
    EXPECT_EQ(set->textures.size(), 1u);
    EXPECT_TRUE(set->pixels.empty());
    EXPECT_TRUE(set->upscaled.empty());
    EXPECT_EQ(drawnPixel(set->textures[0].get(), 0, 0), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    // Uncovered background pixels are transparent, so the black target shows.
    EXPECT_EQ(drawnPixel(set->textures[0].get(), 1, 1), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    freeTextureSet(*set);
}

TEST_F(TextureSetTest, EveryKind) {
    // 24 bytes are 4 x 2 pixels of three channels. A flat picture keeps its value through lossy
    // compression to within the tolerance of 2 used below.
    const std::string jpeg = testing::writeJpeg(4, 2, std::vector<std::uint8_t>(24, 200));
    struct Case {
        ImageKind kind;
        std::string bytes;
        Error error;  // Unexpected: loads
    };
    // The kind alone picks the decoder: the same valid JPEG bytes load as jpeg and are refused as
    // unsupported. The two i8 textures differ by one data byte, so four bytes load and three are
    // Truncated.
    const Case cases[] = {
        {ImageKind::jpeg, jpeg, Error::Unexpected},
        {ImageKind::jpeg, "not a jpeg", Error::BadJpeg},
        {ImageKind::depth, testing::writeDepthBuffer(2, 1, {0x8002, 0x8000}), Error::Unexpected},
        {ImageKind::texture, testing::write3df("i8", 1, 2, 1, 1, "", "abcd"), Error::Unexpected},
        {ImageKind::texture, testing::write3df("i8", 1, 2, 1, 1, "", "abc"), Error::Truncated},
        {ImageKind::unsupported, jpeg, Error::UnsupportedResource},
        {ImageKind::sprite, "spr1", Error::Truncated},
    };
    for (const Case& c : cases) {
        auto set = loadImageOfKind(renderer_, c.kind, c.bytes, false);
        if (c.error == Error::Unexpected) {
            ASSERT_TRUE(set.ok()) << errorName(set.error());
            EXPECT_EQ(set->textures.size(), 1u);
            freeTextureSet(*set);
        } else {
            ASSERT_FALSE(set.ok());
            EXPECT_EQ(set.error(), c.error);
        }
    }
    auto decoded = decodeImageOfKind(ImageKind::jpeg, jpeg);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ((*decoded)[0].width, 4u);
    EXPECT_NEAR((*decoded)[0].pixels[0], 200, 2);
    auto grey = decodeImageOfKind(ImageKind::depth, testing::writeDepthBuffer(2, 1, {0x8002, 0x8000}));
    EXPECT_EQ((*grey)[0].pixels[0], 0x80);
}

TEST_F(TextureSetTest, LinearTextureAndSdlFailure) {
    auto image = makeRgbaImage(2, 2);
    ASSERT_TRUE(image.ok());
    auto linear = createLinearTexture(renderer_, *image);
    ASSERT_TRUE(linear.ok());
    SDL_ScaleMode mode;
    ASSERT_TRUE(SDL_GetTextureScaleMode(linear->get(), &mode));
    EXPECT_EQ(mode, SDL_SCALEMODE_LINEAR);

    LogCapture capture;
    // SDL makes no texture of size 0 x 0, so an empty image reaches the SDL error path. The log
    // capture has to exist before the call to record the message.
    auto empty = makeRgbaImage(0, 0);
    auto failed = createTextureFromRgba(renderer_, *empty);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), Error::Sdl);
    EXPECT_TRUE(capture.contains("SDL: "));

    // A failed add must leave the set as it was, with no empty texture entry behind.
    TextureSet set;
    EXPECT_FALSE(addTextureToSet(set, renderer_, *empty).ok());
    EXPECT_TRUE(set.textures.empty());
}

TEST_F(TextureSetTest, Texture3dfLoader) {
    EXPECT_EQ(*data::texture3dfPath("a.3df", 96), "textures/a.3df");
    // The folder prefix has 9 characters, so a name of 88 makes 97, one more than the limit of 96.
    EXPECT_EQ(data::texture3dfPath(std::string(88, 'a'), 96).error(), Error::NoSpaceLeft);
    // One RGB565 texel, high byte first: F8 00 is red. The length is given because the second byte
    // is zero and would otherwise end the string early.
    const std::string file = testing::write3df("rgb565", 1, 1, 1, 1, "", std::string("\xF8\x00", 2));
    AssetReader reader = [&](std::string_view path) -> Result<std::string> {
        if (path == "textures/red.3df") return file;
        if (path == "textures/bad.3df") return std::string("3df\n");
        return Error::NotFound;
    };
    auto red = data::loadTexture3df(renderer_, reader, "red.3df");
    ASSERT_TRUE(red);
    EXPECT_EQ(drawnPixel(red->get(), 0, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    // Each failing step reaches the caller by name.
    const std::pair<std::string, Error> failing[] = {
        {"bad.3df", Error::BadHeader},
        {"missing.3df", Error::NotFound},
        {std::string(88, 'a'), Error::NoSpaceLeft},
    };
    // The overlong name yields NoSpaceLeft and not the reader's NotFound, which shows that the
    // path is checked before anything is read.
    for (const auto& [name, error] : failing) {
        auto texture = data::loadTexture3df(renderer_, reader, name);
        ASSERT_FALSE(texture) << name;
        EXPECT_EQ(texture.error(), error) << name;
    }
}

}  // namespace
}  // namespace halvren::data

namespace halvren::data {
namespace {

TEST_F(TextureSetTest, ImageAssetByName) {
    const std::string sprite = testing::writeSprite({testing::rawFrame(1, 1, 0xFFFFFFFF, {0xF800})});
    // The extension chooses the decoder, whatever its case. The refused names below carry the same
    // valid sprite bytes, so only the name can be the reason; a bare ".spr" does not count as a
    // sprite either.
    auto byName = loadImageAsset(renderer_, "sprites/A.SPZ", sprite, false);
    ASSERT_TRUE(byName.ok());
    freeTextureSet(*byName);
    for (const char* name : {"boom.wav", "x.Mp3", "readme.txt", ".spr"}) {
        auto refused = loadImageAsset(renderer_, name, sprite, false);
        ASSERT_FALSE(refused.ok()) << name;
        EXPECT_EQ(refused.error(), Error::UnsupportedResource) << name;
    }
}

}  // namespace
}  // namespace halvren::data
