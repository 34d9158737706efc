/*
 * Checks the 3df texture reader from its text header to finished RGBA images and mip chains. Files
 * are built in memory, mostly by write3df, with header lines written by hand where the layout
 * itself is at fault. A header gives size, level count, format and the offset of the data, and the
 * decoding tests build on that with single texels whose colours can be worked out by hand. The
 * last part runs the same decoding through an AssetReader and checks which paths it asks for.
 */
#include "data/image/texture_3df.h"

#include <gtest/gtest.h>

#include "support/image_fixtures.h"

namespace halvren::data {
namespace {

using testing::appendU16Be;
using testing::write3df;

using Rgba = std::array<std::uint8_t, 4>;
using namespace std::string_literals;

// Enough for the tests with 1 × 1 images; the image must have at least one pixel.
Rgba first(const RgbaImage& image) { return {image.pixels[0], image.pixels[1], image.pixels[2], image.pixels[3]}; }

TEST(Texture3df, HeaderSizesAndLevels) {
    struct Case {
        std::uint32_t smallest, largest, wr, hr;
        std::uint32_t width, height, levels;
    };
    // The longer side takes the largest size and the other is divided by the ratio: 8 at 1:4 gives
    // 2 × 8. Levels are the halvings from largest to smallest, so 256 down to 1 is 9 and 256 to
    // 256 is 1. A smallest size of 0 counts as 1: 4, 2, 1 gives 3.
    const Case cases[] = {
        {1, 256, 2, 1, 256, 128, 9},
        {256, 256, 1, 1, 256, 256, 1},
        {1, 8, 1, 4, 2, 8, 4},
        {0, 4, 1, 1, 4, 4, 3},
    };
    for (const Case& c : cases) {
        auto header = parse3dfHeader(write3df("i8", c.smallest, c.largest, c.wr, c.hr, "", ""));
        ASSERT_TRUE(header.ok()) << errorName(header.error());
        EXPECT_EQ(header->width, c.width);
        EXPECT_EQ(header->height, c.height);
        EXPECT_EQ(header->levels, c.levels);
        EXPECT_EQ(header->format, TexelFormat::i8);
    }
}

TEST(Texture3df, HeaderToleratesCrLfAndSpaces) {
    const std::string plain = "3df v1.0\nargb8888\nlod range: 1 4\naspect ratio: 1 1\n";
    // Differs from the plain header in leading and repeated spaces, CR LF endings and a word after
    // the second number, none of which may change the values.
    const std::string dressed = "  3df v1.0 \r\n argb8888\r\nlod range:   1   4  extra\r\naspect ratio: 1 1 \r\n";
    auto a = parse3dfHeader(plain);
    auto b = parse3dfHeader(dressed);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok()) << errorName(b.error());
    EXPECT_EQ(a->width, b->width);
    EXPECT_EQ(a->levels, b->levels);
    // The data starts right after the fourth line's end, with its trailing space and CR counted.
    // An offset that missed them would shift every texel.
    EXPECT_EQ(b->dataOffset, dressed.size());
}

TEST(Texture3df, HeaderErrors) {
    struct Case {
        const char* what;
        std::string bytes;
        Error error;
    };
    // Lines written by hand break the layout, and write3df supplies good layout around a bad
    // value. 8193 is the first size above the limit, and 4294967296 is 2^32, which would become 0
    // if it were cut to 32 bits. Format names are compared with case, so "RGB565" is an unknown
    // format and not a broken header.
    const Case cases[] = {
        {"three lines only", "3df\ni8\nlod range: 1 1\n", Error::BadHeader},
        {"not 3df", "3dx\ni8\nlod range: 1 1\naspect ratio: 1 1\n", Error::BadHeader},
        {"first line too short", "3d\ni8\nlod range: 1 1\naspect ratio: 1 1\n", Error::BadHeader},
        {"format in capitals", write3df("RGB565", 1, 1, 1, 1, "", ""), Error::UnsupportedFormat},
        {"unknown format", write3df("dxt1", 1, 1, 1, 1, "", ""), Error::UnsupportedFormat},
        {"wrong label", "3df\ni8\nlod: 1 1\naspect ratio: 1 1\n", Error::BadHeader},
        {"missing number", "3df\ni8\nlod range: 1\naspect ratio: 1 1\n", Error::BadHeader},
        {"number with letters", "3df\ni8\nlod range: 1 2x\naspect ratio: 1 1\n", Error::BadHeader},
        {"ratio 0", write3df("i8", 1, 1, 0, 1, "", ""), Error::BadHeader},
        {"largest 0", write3df("i8", 0, 0, 1, 1, "", ""), Error::BadHeader},
        {"largest above 8192", write3df("i8", 1, 8193, 1, 1, "", ""), Error::BadHeader},
        {"number above 32 bits", "3df\ni8\nlod range: 1 4294967296\naspect ratio: 1 1\n", Error::BadHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto header = parse3dfHeader(c.bytes);
        ASSERT_FALSE(header.ok());
        EXPECT_EQ(header.error(), c.error) << errorName(header.error());
    }
}

TEST(Texture3df, TexelFormats) {
    struct Case {
        const char* format;
        std::string texel;
        Rgba rgba;
    };
    // Two-byte texels are big-endian. For argb4444, F1 23 splits into F, 1, 2, 3 and each digit is
    // multiplied by 17, giving alpha 255 and 17, 34, 51. FC 00 as argb1555 is the alpha bit and
    // five red bits. With that bit clear the colour stays and only alpha is 0. The s suffix keeps
    // zero bytes inside the literals.
    const Case cases[] = {
        {"argb8888", "\x80\x10\x20\x30"s, {16, 32, 48, 128}},
        {"argb4444", "\xF1\x23"s, {17, 34, 51, 255}},
        {"argb1555", "\x7F\xFF"s, {255, 255, 255, 0}},
        {"argb1555", "\xFF\xFF"s, {255, 255, 255, 255}},
        {"argb1555", "\xFC\x00"s, {255, 0, 0, 255}},
        {"ai88", "\x40\x90"s, {144, 144, 144, 64}},
        {"rgb565", "\xF8\x00"s, {255, 0, 0, 255}},
        {"rgb565", "\x07\xE0"s, {0, 255, 0, 255}},
        {"i8", "\x7A"s, {0x7A, 0x7A, 0x7A, 255}},
        {"a8", "\x33"s, {255, 255, 255, 0x33}},
    };
    for (const Case& c : cases) {
        // Some formats appear more than once, so the first texel byte is added to tell them apart,
        // cast so that it doesn't print as negative.
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(static_cast<unsigned char>(c.texel[0])));
        auto image = decode3dfImage(write3df(c.format, 1, 1, 1, 1, "", c.texel));
        ASSERT_TRUE(image.ok()) << errorName(image.error());
        EXPECT_EQ(first(*image), c.rgba);
    }
}

TEST(Texture3df, PaletteAndYiq) {
    std::string palette(1024, '\0');
    // Entry 5 starts at byte 20. Its first byte is ignored and alpha is always 255, so 0, 1, 2, 3
    // is read as the colour 1, 2, 3.
    palette[4 * 5 + 0] = 0, palette[4 * 5 + 1] = 1, palette[4 * 5 + 2] = 2, palette[4 * 5 + 3] = 3;
    auto p8 = decode3dfImage(write3df("p8", 1, 1, 1, 1, palette, "\x05"));
    ASSERT_TRUE(p8.ok());
    EXPECT_EQ(first(*p8), (Rgba{1, 2, 3, 255}));

    // The palette must be complete with all 1024 bytes, even when no texel uses the missing
    // entries.
    auto cut = decode3dfImage(write3df("p8", 1, 1, 1, 1, palette.substr(0, 1000), ""));
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.error(), Error::Truncated);

    // Y[2] = 100 (high byte ignored), I[1] = (10, -20, 300), Q[3] = (-200, 5, 0).
    std::string yiq;
    for (int k = 0; k < 16; ++k) appendU16Be(yiq, k == 2 ? 0x0164 : 0);
    for (int k = 0; k < 12; ++k) appendU16Be(yiq, k == 3 ? 10 : k == 4 ? static_cast<std::uint16_t>(-20) : k == 5 ? 300 : 0);
    for (int k = 0; k < 12; ++k) appendU16Be(yiq, k == 9 ? static_cast<std::uint16_t>(-200) : k == 10 ? 5 : 0);
    const char texel = static_cast<char>((2 << 4) | (1 << 2) | 3);
    auto decoded = decode3dfImage(write3df("yiq", 1, 1, 1, 1, yiq, std::string(1, texel)));
    ASSERT_TRUE(decoded.ok()) << errorName(decoded.error());
    // Red is 100 + 10 - 200 = -90, limited to 0; green is 100 - 20 + 5 = 85; blue is 100 + 300 + 0
    // = 400, limited to 255. Without the limits the bytes would wrap.
    EXPECT_EQ(first(*decoded), (Rgba{0, 85, 255, 255}));

    // One byte less than the 80 the table needs.
    auto shortYiq = decode3dfImage(write3df("yiq", 1, 1, 1, 1, yiq.substr(0, 79), ""));
    ASSERT_FALSE(shortYiq.ok());
    EXPECT_EQ(shortYiq.error(), Error::Truncated);
}

TEST(Texture3df, TexelsMustFitTheData) {
    // The largest level is 2 × 2 texels of 2 bytes, so 8 bytes are needed and 7 are there.
    auto image = decode3dfImage(write3df("rgb565", 1, 2, 1, 1, "", std::string(7, '\0')));
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.error(), Error::Truncated);
    // An offset beyond the data must be refused before it is subtracted: 4 - 0xFFFFFFFFFFFFFFF0
    // wraps to 20 in 64 bits and would seem to leave room for the texel.
    auto far = convert3dfTexels(TexelFormat::argb8888, nullptr, "abcd", 0xFFFFFFFFFFFFFFF0ull, 1, 1);
    ASSERT_FALSE(far.ok());
    EXPECT_EQ(far.error(), Error::Truncated);
    // The number of texels still fits in 64 bits, but four bytes for each of them don't, so the
    // multiplication can't be trusted without a check.
    auto huge = convert3dfTexels(TexelFormat::argb8888, nullptr, "abcd", 0, 0xFFFFFFFF, 0xFFFFFFFF);
    ASSERT_FALSE(huge.ok());
    EXPECT_EQ(huge.error(), Error::Truncated);
}

TEST(Texture3df, MipChain) {
    // 2 × 8, 1 × 4, 1 × 2, 1 × 1 of i8: 16 + 4 + 2 + 1 texels.
    std::string texels;
    // Each texel holds its own index, so the first pixel of a level shows where in the data that
    // level was read.
    for (int i = 0; i < 23; ++i) texels.push_back(static_cast<char>(i));
    auto mips = decode3dfMips(write3df("i8", 1, 8, 1, 4, "", texels));
    ASSERT_TRUE(mips);
    const std::vector<RgbaImage>& all = *mips;
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].width, 2u);
    EXPECT_EQ(all[0].height, 8u);
    EXPECT_EQ(all[1].width, 1u);
    EXPECT_EQ(all[1].height, 4u);
    EXPECT_EQ(all[3].width, 1u);
    EXPECT_EQ(all[3].height, 1u);
    // Level 1 begins after the 16 texels of level 0, and level 3 after 16 + 4 + 2 = 22. The width
    // stays at 1 once it gets there while the height goes on halving.
    EXPECT_EQ(all[1].pixels[0], 16);
    EXPECT_EQ(all[3].pixels[0], 22);

    // 21 texels are levels 0 and 1 plus one of the two texels of level 2. An incomplete level ends
    // the chain, and the complete ones before it are kept.
    auto two = decode3dfMips(write3df("i8", 1, 8, 1, 4, "", texels.substr(0, 21)));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->size(), 2u);
    // Not even the largest level, or no texture at all: the error by name.
    EXPECT_EQ(decode3dfMips(write3df("i8", 1, 8, 1, 4, "", texels.substr(0, 15))).error(), Error::Truncated);
    EXPECT_EQ(decode3dfMips("not a texture").error(), Error::BadHeader);
}

}  // namespace
}  // namespace halvren::data

#include "data/image/texture_3df_assets.h"

namespace halvren::data {
namespace {

TEST(Texture3dfAssets, ImageAndMipsThroughAReader) {
    std::string texels;
    for (int i = 0; i < 5; ++i) texels.push_back(static_cast<char>(i));
    const std::string file = testing::write3df("i8", 1, 2, 1, 1, "", texels);
    std::vector<std::string> asked;
    // Stands in for real storage: it knows one path, answers NotFound for others and records each
    // request. It refers to `file` and `asked`, which must live as long as it is used.
    AssetReader reader = [&](std::string_view path) -> Result<std::string> {
        asked.emplace_back(path);
        if (path == "textures/t.3df") return file;
        return Error::NotFound;
    };
    auto image = loadTexture3dfImage(reader, "textures/t.3df");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 2u);
    EXPECT_EQ(loadTexture3dfImage(reader, "textures/none.3df").error(), Error::NotFound);

    // The mip loader takes a bare name and adds "textures/" itself, while the image loader above
    // is given the full path.
    auto mips = loadTexture3dfMips(reader, "t.3df");
    ASSERT_TRUE(mips);
    ASSERT_EQ(mips->size(), 2u);
    // The 2 × 2 level uses texels 0 to 3, so the next level is the single texel 4.
    EXPECT_EQ((*mips)[1].pixels[0], 4);
    EXPECT_EQ(asked.back(), "textures/t.3df");
    EXPECT_EQ(loadTexture3dfMips(reader, "none.3df").error(), Error::NotFound);
    // The reader can only fail with NotFound, so this error shows that the loader refused the long
    // name itself.
    EXPECT_EQ(loadTexture3dfMips(reader, std::string(250, 'x')).error(), Error::NoSpaceLeft);
}

}  // namespace
}  // namespace halvren::data
