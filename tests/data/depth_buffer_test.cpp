/*
 * Checks the depth buffer parser on small files built in memory: the runs it expands, the errors
 * it returns and the grey picture made from the samples. The fixture writer puts width and height
 * before the 16-bit control words, so a case can declare a size that its data does not fill.
 */
#include "data/image/depth_buffer.h"

#include <gtest/gtest.h>

#include "support/image_fixtures.h"

namespace halvren::data {
namespace {

using testing::encodeDepthRuns;
using testing::writeDepthBuffer;

TEST(DepthBuffer, Runs) {
    // The top two bits of a control word choose the operation and the low 14 the count: 0x8004
    // repeats the next word four times.
    auto repeat = parseDepthBuffer(writeDepthBuffer(2, 2, {0x8004, 0x1234}));
    ASSERT_TRUE(repeat.ok());
    EXPECT_EQ(repeat->samples, (std::vector<std::uint16_t>{0x1234, 0x1234, 0x1234, 0x1234}));
    EXPECT_EQ(repeat->sampleCount, 4u);

    // 0x0002 gives two zeros without reading a value, and 0xC002 copies the next two words as they
    // stand.
    auto mixed = parseDepthBuffer(writeDepthBuffer(2, 2, {0x0002, 0xC002, 0x0001, 0x0002}));
    ASSERT_TRUE(mixed.ok());
    EXPECT_EQ(mixed->samples, (std::vector<std::uint16_t>{0, 0, 1, 2}));

    // Bytes after the last sample are ignored.
    auto trailing = parseDepthBuffer(writeDepthBuffer(1, 1, {0x8001, 7, 0xFFFF, 0xFFFF}));
    ASSERT_TRUE(trailing.ok());
    EXPECT_EQ(trailing->samples, (std::vector<std::uint16_t>{7}));
}

TEST(DepthBuffer, EncoderRoundTrips) {
    std::vector<std::uint16_t> samples;
    // A hundred zeros, a hundred equal values and a hundred distinct ones suit the zero, repeat
    // and literal runs in turn.
    for (int i = 0; i < 300; ++i) samples.push_back(static_cast<std::uint16_t>(i < 100 ? 0 : i < 200 ? 0x4242 : i));
    auto depth = parseDepthBuffer(writeDepthBuffer(30, 10, encodeDepthRuns(samples)));
    ASSERT_TRUE(depth.ok());
    EXPECT_EQ(depth->samples, samples);
}

TEST(DepthBuffer, Errors) {
    struct Case {
        const char* what;
        std::string bytes;
        Error error;
    };
    // The wrong magic is padded to exactly 12 bytes, so the length check passes and only the magic
    // can fail. 0x0005 asks for five zeros where 2 by 2 holds four.
    const Case cases[] = {
        {"shorter than 12 bytes", "zbc1", Error::Truncated},
        {"wrong magic", std::string("zbc2") + std::string(8, '\0'), Error::BadMagic},
        {"control word 0", writeDepthBuffer(2, 2, {0x0000, 0x0004}), Error::BadData},
        {"operation 1", writeDepthBuffer(2, 2, {0x4004}), Error::BadData},
        {"run past the samples", writeDepthBuffer(2, 2, {0x0005}), Error::BadData},
        {"repeat value missing", writeDepthBuffer(2, 2, {0x0003, 0x8001}), Error::Truncated},
        {"literal values missing", writeDepthBuffer(2, 2, {0xC004, 1, 2}), Error::Truncated},
        {"data ends early", writeDepthBuffer(2, 2, {0x0002}), Error::Truncated},
        {"too little data for the size", writeDepthBuffer(8192, 8192, {0x3FFF}), Error::Truncated},
        {"width above 8192", writeDepthBuffer(8193, 1, {0x3FFF}), Error::BadData},
        {"height above 8192", writeDepthBuffer(1, 0xFFFFFFFF, {0x3FFF}), Error::BadData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto depth = parseDepthBuffer(c.bytes);
        ASSERT_FALSE(depth.ok());
        EXPECT_EQ(depth.error(), c.error) << errorName(depth.error());
    }
}

TEST(DepthBuffer, EmptyAndGreyPicture) {
    // A zero width with a height is valid and needs no control word.
    auto empty = parseDepthBuffer(writeDepthBuffer(0, 5, {}));
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty->width, 0u);
    EXPECT_EQ(empty->height, 5u);
    EXPECT_TRUE(empty->samples.empty());

    auto depth = parseDepthBuffer(writeDepthBuffer(2, 1, {0xC002, 0xAB12, 0x00FF}));
    ASSERT_TRUE(depth.ok());
    auto grey = depthBufferToRgba(*depth);
    ASSERT_TRUE(grey.ok());
    // Grey is the high byte of the sample, so 0xAB12 gives 0xAB and 0x00FF gives 0; alpha is 255.
    EXPECT_EQ(grey->pixels, (std::vector<std::uint8_t>{0xAB, 0xAB, 0xAB, 255, 0, 0, 0, 255}));
}

}  // namespace
}  // namespace halvren::data
