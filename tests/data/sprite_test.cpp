/*
 * Decodes small sprite files built in memory and compares pixels or errors with fixed values.
 * parseSprite is tested for the frame table and decodeSprite for the images, with raw 16-bit
 * frames and run-length frames treated separately. Malformed files have to end in a particular
 * error, and sizes claimed by a tiny file must be checked against its data.
 */
#include "data/image/sprite.h"

#include <gtest/gtest.h>

#include "support/image_fixtures.h"

namespace halvren::data {
namespace {

using testing::putU32;
using testing::rawFrame;
using testing::runLengthFrame;
using testing::SpriteFrameFixture;
using testing::u16Words;
using testing::writeSprite;

using Rgba = std::array<std::uint8_t, 4>;

// Copies the four bytes of one pixel so that a test can compare it as a whole. The position must
// lie inside the image.
Rgba pixel(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = image.at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// 0xF800 is pure red and 0x001F pure blue in RGB565. The key 0xFFFFFFFF matches no pixel, so it
// serves as "no colour key".
TEST(Sprite, RawFrameWithAndWithoutColourKey) {
    auto plain = decodeSprite(writeSprite({rawFrame(2, 1, 0xFFFFFFFF, {0xF800, 0x001F})}));
    ASSERT_TRUE(plain.ok());
    ASSERT_EQ(plain->size(), 1u);
    EXPECT_EQ(pixel((*plain)[0], 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel((*plain)[0], 1, 0), (Rgba{0, 0, 255, 255}));

    auto keyed = decodeSprite(writeSprite({rawFrame(2, 1, 0x0000F800, {0xF800, 0x001F})}));
    ASSERT_TRUE(keyed.ok());
    // A keyed pixel becomes zero in all four bytes, so no red is left behind the zero alpha.
    EXPECT_EQ(pixel((*keyed)[0], 0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel((*keyed)[0], 1, 0), (Rgba{0, 0, 255, 255}));

    // A key above 0xFFFF can never match a 16-bit pixel.
    auto wide = decodeSprite(writeSprite({rawFrame(1, 1, 0x0001F800, {0xF800})}));
    // The key's low half is 0xF800, the very pixel value, so comparing only 16 bits would make
    // this pixel transparent.
    ASSERT_TRUE(wide.ok());
    EXPECT_EQ(pixel((*wide)[0], 0, 0), (Rgba{255, 0, 0, 255}));
}

// Stores the words just as given, without checking them, so cases can describe rows no encoder
// would write.
SpriteFrameFixture rleFrame(std::uint16_t width, std::uint16_t height, std::vector<std::uint16_t> words) {
    return {width, height, false, u16Words(words)};
}

// A row starts with its length in words, counting that word and the closing 0. Each following
// operation has its kind in the top two bits and a pixel count in the low 14: 0 skips, 2 repeats
// the next word, 3 takes that many literal words, and 1 is refused. So {6, 0x0001, 0xC002, 0xF800,
// 0x001F, 0} is one clear pixel and two literals, 1 + 2 = 3 wide.
struct RleCase {
    const char* what;
    std::uint16_t width;
    std::uint16_t height;
    std::vector<std::uint16_t> words;
    Error error;  // Unexpected: decodes
};

TEST(Sprite, RunLengthRows) {
    // Truncated is for rows that need more data than the frame has, such as 9 words announced with
    // 3 present. BadFrame is for data that is there but contradicts the row length, the width or
    // the frame's end.
    const RleCase cases[] = {
        {"row of 4 words with a repeat", 2, 1, {4, 0x8002, 0x07E0, 0}, Error::Unexpected},
        {"end word outside a row of 3 words", 2, 1, {3, 0x8002, 0x07E0, 0}, Error::BadFrame},
        {"runs cover fewer pixels than width", 3, 1, {4, 0x8002, 0x07E0, 0}, Error::BadFrame},
        {"run past the width", 1, 1, {4, 0x8002, 0x07E0, 0}, Error::BadFrame},
        {"operation 1", 2, 1, {3, 0x4002, 0}, Error::BadFrame},
        {"row length below 2", 2, 1, {1, 0}, Error::BadFrame},
        {"row reaching past the data", 2, 1, {9, 0x0002, 0}, Error::Truncated},
        {"no row length left", 2, 2, {3, 0x0002, 0}, Error::Truncated},
        {"literal run past its row", 2, 1, {4, 0xC002, 0x07E0, 0}, Error::BadFrame},
        {"bytes left after the last row", 2, 1, {3, 0x0002, 0, 0}, Error::BadFrame},
        {"skip then literal", 3, 1, {6, 0x0001, 0xC002, 0xF800, 0x001F, 0}, Error::Unexpected},
    };
    for (const RleCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto images = decodeSprite(writeSprite({rleFrame(c.width, c.height, c.words)}));
        // Unexpected only marks the cases that must decode. If the decoder returned it as an
        // error, the check below would still fail.
        if (c.error == Error::Unexpected) {
            ASSERT_TRUE(images.ok()) << errorName(images.error());
        } else {
            ASSERT_FALSE(images.ok());
            EXPECT_EQ(images.error(), c.error) << errorName(images.error());
        }
    }
    // Check the pixels of the decoding cases.
    auto green = decodeSprite(writeSprite({rleFrame(2, 1, {4, 0x8002, 0x07E0, 0})}));
    // Read without an ok() check: the same words decoded in the loop above, which ends the test
    // otherwise.
    EXPECT_EQ(pixel((*green)[0], 0, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixel((*green)[0], 1, 0), (Rgba{0, 255, 0, 255}));
    auto mixed = decodeSprite(writeSprite({rleFrame(3, 1, {6, 0x0001, 0xC002, 0xF800, 0x001F, 0})}));
    EXPECT_EQ(pixel((*mixed)[0], 0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel((*mixed)[0], 1, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel((*mixed)[0], 2, 0), (Rgba{0, 0, 255, 255}));
}

TEST(Sprite, EncoderRoundTripsThroughTheDecoder) {
    // Mixes the kinds of run: a repeat of three, single colours, a clear stretch at the start of
    // the second row, another repeat and two more singles.
    const std::vector<std::uint16_t> pixels = {1, 1, 1, 2, 3, 4, 0, 0, 5, 5, 6, 7};
    const std::vector<bool> clear = {false, false, false, false, false, false,
                                     true,  true,  false, false, false, false};
    auto images = decodeSprite(writeSprite({runLengthFrame(6, 2, pixels, clear)}));
    ASSERT_TRUE(images.ok()) << errorName(images.error());
    for (std::uint32_t i = 0; i < pixels.size(); ++i) {
        std::uint8_t want[4] = {0, 0, 0, 0};
        if (!clear[i]) rgb565ToRgba(pixels[i], want);
        // Pixels lie row by row, six to a row: index 8 is x = 2, y = 1. Clear pixels are expected
        // to be zero in all four bytes.
        EXPECT_EQ(pixel((*images)[0], i % 6, i / 6), (Rgba{want[0], want[1], want[2], want[3]})) << i;
    }
}

TEST(Sprite, FrameTable) {
    // Two frames of different kinds keep their order and sizes.
    const std::string bytes = writeSprite({rawFrame(2, 1, 0xFFFFFFFF, {1, 2}), rleFrame(1, 1, {3, 0x0001, 0})});
    auto frames = parseSprite(bytes);
    ASSERT_TRUE(frames.ok());
    ASSERT_EQ(frames->size(), 2u);
    EXPECT_TRUE((*frames)[0].raw);
    // Two pixels of 2 bytes plus the 4-byte colour key.
    EXPECT_EQ((*frames)[0].data.size(), 8u);
    EXPECT_FALSE((*frames)[1].raw);
    EXPECT_EQ((*frames)[1].width, 1u);

    struct Case {
        const char* what;
        std::string bytes;
        Error error;
    };
    // Each table entry takes 8 bytes from byte 12 on, so the second offset is at 20. Changing the
    // low byte alone is enough because these files are far shorter than 256 bytes.
    std::string decreasing = writeSprite({rawFrame(1, 1, 0, {1}), rawFrame(1, 1, 0, {1})});
    decreasing[20] = static_cast<char>(decreasing[12] - 1);  // second offset before the first
    std::string firstInsideTable = writeSprite({rawFrame(1, 1, 0, {1})});
    // With one frame the table covers bytes 12 to 19, so 20 is the first offset allowed and 19
    // just misses it.
    firstInsideTable[12] = 19;
    std::string firstPastEnd = writeSprite({rawFrame(1, 1, 0, {1})});
    firstPastEnd[12] = static_cast<char>(firstPastEnd.size() + 1);
    // Padded to 16 bytes so that it isn't refused for its length; the zero count has to be the
    // reason.
    std::string zeroFrames = "spr1";
    putU32(zeroFrames, 0);
    putU32(zeroFrames, 0);
    putU32(zeroFrames, 0);
    std::string hugeCount = "spr1";
    putU32(hugeCount, 0);
    // The table size must not be computed in 32 bits: 12 + 8 × 0xFFFFFFFF would wrap round to 4
    // and seem to fit in these 16 bytes.
    putU32(hugeCount, 0xFFFFFFFF);
    putU32(hugeCount, 16);
    const Case cases[] = {
        {"shorter than 16 bytes", "spr1", Error::Truncated},
        {"wrong magic", std::string("spr2") + std::string(12, '\0'), Error::BadMagic},
        {"no frames", zeroFrames, Error::Truncated},
        {"frame count beyond the file", hugeCount, Error::Truncated},
        {"frame offsets decrease", decreasing, Error::Truncated},
        {"first frame inside the table", firstInsideTable, Error::Truncated},
        {"first frame past the end", firstPastEnd, Error::Truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parsed = parseSprite(c.bytes);
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error(), c.error);
    }
}

TEST(Sprite, TinyFilesCannotDemandHugeImages) {
    // A raw frame claiming 32767 × 65535 pixels with 6 data bytes.
    SpriteFrameFixture raw{0x7FFF, 0xFFFF, true, std::string(6, '\0')};
    // The pixels alone would take about 8.6 GB as RGBA, so the size has to be compared with the
    // data before the image is allocated.
    auto rawResult = decodeSprite(writeSprite({raw}));
    ASSERT_FALSE(rawResult.ok());
    EXPECT_EQ(rawResult.error(), Error::BadFrame);
    // A run-length frame of the same size with a single row.
    auto rle = decodeSprite(writeSprite({rleFrame(0x7FFF, 0xFFFF, {5, 0x3FFF, 0x3FFF, 0x0001, 0})}));
    // The one row is valid: 16383 + 16383 + 1 = 32767 pixels, the full width. The error therefore
    // comes from the missing second row.
    ASSERT_FALSE(rle.ok());
    EXPECT_EQ(rle.error(), Error::Truncated);
}

// An empty frame is valid and keeps its place in the result. With width 0, each row is still
// present as {2, 0}, its length and its end word, the shortest row allowed.
TEST(Sprite, ZeroSizedFrames) {
    auto empty = decodeSprite(writeSprite({rawFrame(0, 0, 0xFFFFFFFF, {})}));
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ((*empty)[0].byteLength(), 0u);
    auto rows = decodeSprite(writeSprite({rleFrame(0, 2, {2, 0, 2, 0})}));
    ASSERT_TRUE(rows.ok()) << errorName(rows.error());
    EXPECT_EQ((*rows)[0].height, 2u);
}

}  // namespace
}  // namespace halvren::data
