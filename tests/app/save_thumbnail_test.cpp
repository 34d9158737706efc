/*
 * Scales a 640 × 480 picture to 213 × 160 and reads back from the colours which source pixel each
 * sampled thumbnail pixel came from.
 */
#include "app/loop/frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace halvren::app {
namespace {

// Each source pixel carries its own column and row (low bytes) in red and green.
TEST(SaveThumbnail, NearestScalingTakesTheFlooredSourcePixel) {
    constexpr std::uint32_t w = 640, h = 480;
    const std::size_t pitch = w * 4 + 8;  // a padded row
    std::vector<std::uint8_t> pixels(pitch * h);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &pixels[y * pitch + x * 4];
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            // Blue keeps the bits above the low bytes, column in the low half and row in the high:
            // (636, 477) gives 2 | 1 << 4 = 18.
            p[2] = static_cast<std::uint8_t>((x >> 8) | (y >> 8) << 4);
            p[3] = 255;
        }
    data::RgbaImage thumb = *data::makeRgbaImage(213, 160);
    scaleThumbnail(pixels.data(), w, h, pitch, thumb);
    struct Case {
        std::uint32_t j, i, x, y;
    };
    // Column 212 maps to 212 × 640 / 213 = 636.99, floored to 636; rounding would give 637.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{212, 159, 636, 477}, Case{1, 1, 3, 3}, Case{106, 80, 318, 240}}) {
        const std::uint8_t* p = thumb.at(c.j, c.i);
        const std::uint32_t x = p[0] | (p[2] & 0xFu) << 8, y = p[1] | (p[2] >> 4) << 8;
        EXPECT_EQ(x, c.x) << c.j;
        EXPECT_EQ(y, c.y) << c.i;
    }
}

}  // namespace
}  // namespace halvren::app
