/*
 * Feeds decodeBackground small images built in memory and checks three things: where 16-bit tile
 * pixels land in the four-byte output pixels, what an image without tiles holds, and which error a
 * malformed input gives. The damaged inputs mostly start from writeBackground output and change
 * fields by byte offset. They therefore depend on its layout: a 20-byte header, one 20-byte record
 * per tile, then the pixel data.
 */
#include "data/image/background.h"

#include <gtest/gtest.h>

#include "support/image_fixtures.h"

namespace halvren::data {
namespace {

using testing::BackgroundTileFixture;
using testing::putU32;
using testing::writeBackground;

TEST(Background, TilesLandAtTheirPlaces) {
    // The first tile puts 0xF800 at (1, 1) and 0x07E0 at (2, 1); the second puts 0x001F at (0, 2).
    // Each value has one 5-6-5 colour field full, so exactly one colour byte must widen to 255.
    auto image = decodeBackground(writeBackground(4, 3, {{1, 1, 2, 1, {0xF800, 0x07E0}}, {0, 2, 1, 1, {0x001F}}}));
    ASSERT_TRUE(image.ok()) << errorName(image.error());
    EXPECT_EQ(image->width, 4u);
    EXPECT_EQ(image->height, 3u);
    const std::uint8_t* red = image->at(1, 1);
    EXPECT_EQ(red[0], 255);
    EXPECT_EQ(red[3], 255);
    EXPECT_EQ(image->at(2, 1)[1], 255);
    EXPECT_EQ(image->at(0, 2)[2], 255);
    EXPECT_EQ(image->at(0, 0)[3], 0);  // uncovered pixels stay transparent
    EXPECT_EQ(image->at(3, 1)[3], 0);
}

TEST(Background, NoTilesGivesATransparentImage) {
    auto image = decodeBackground(writeBackground(3, 2, {}));
    ASSERT_TRUE(image.ok());
    ASSERT_EQ(image->byteLength(), 3u * 2 * 4);
    for (std::uint8_t b : image->pixels) EXPECT_EQ(b, 0);
}

TEST(Background, Errors) {
    struct Case {
        const char* what;
        std::string bytes;
        Error error;  // Unexpected: decodes
    };
    std::string offsetPastEnd = writeBackground(2, 1, {{0, 0, 2, 1, {1, 2}}});
    offsetPastEnd[36] = 41;  // tile data offset: 41 + 4 > 44 bytes
    std::string overflowOffset = writeBackground(2, 1, {{0, 0, 2, 1, {1, 2}}});
    // In 32 bits 0xFFFFFFFF + 4 wraps to 3, which would pass a bounds check against the 44 bytes.
    for (int i = 36; i < 40; ++i) overflowOffset[i] = '\xFF';
    // In 32 bits 0xFFFFFFFF + 2 wraps to 1, which would seem to fit the width of 2.
    std::string wrapX = writeBackground(2, 1, {{0xFFFFFFFF, 0, 2, 1, {1, 2}}});
    std::string hugeTileCount = "bkg1";
    putU32(hugeTileCount, 0);
    // Claims 268,435,456 tile records in an input that ends right after its 20-byte header.
    putU32(hugeTileCount, 0x10000000);
    putU32(hugeTileCount, 1);
    putU32(hugeTileCount, 1);
    const Case cases[] = {
        {"width 8192", writeBackground(8192, 1, {}), Error::Unexpected},
        {"width 8193", writeBackground(8193, 1, {}), Error::BadTile},
        {"height 8193", writeBackground(1, 8193, {}), Error::BadTile},
        {"shorter than 20 bytes", "bkg1", Error::Truncated},
        {"wrong magic", std::string("bkg2") + std::string(16, '\0'), Error::BadMagic},
        {"tile records past the end", hugeTileCount, Error::Truncated},
        {"tile wider than the image", writeBackground(2, 1, {{1, 0, 2, 1, {1, 2}}}), Error::BadTile},
        {"tile below the image", writeBackground(2, 1, {{0, 1, 1, 1, {1}}}), Error::BadTile},
        {"tile x wraps in 32 bits", wrapX, Error::BadTile},
        {"tile data past the end", offsetPastEnd, Error::Truncated},
        {"tile data offset near 4 GiB", overflowOffset, Error::Truncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = decodeBackground(c.bytes);
        if (c.error == Error::Unexpected) {
            EXPECT_TRUE(image.ok());
        } else {
            ASSERT_FALSE(image.ok());
            EXPECT_EQ(image.error(), c.error) << errorName(image.error());
        }
    }
}

}  // namespace
}  // namespace halvren::data
