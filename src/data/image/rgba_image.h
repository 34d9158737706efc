#pragma once

// The RGBA picture every decoder produces, and RGB565 conversion.

#include <cstdint>
#include <vector>

#include "base/result.h"

namespace halvren::data {

// RGBA pixels, rows top to bottom, each pixel the bytes R, G, B, A.
struct RgbaImage {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    std::size_t byteLength() const { return pixels.size(); }
    std::uint8_t* at(std::uint32_t x, std::uint32_t y) {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

// A zeroed (fully transparent) image; Overflow when width × height × 4 does
// not fit, OutOfMemory when it cannot be allocated.
Result<RgbaImage> makeRgbaImage(std::uint32_t width, std::uint32_t height);

// RGB565 widened to 8 bits per channel, opaque.
inline void rgb565ToRgba(std::uint16_t v, std::uint8_t* out) {
    const unsigned r5 = (v >> 11) & 0x1F, g6 = (v >> 5) & 0x3F, b5 = v & 0x1F;
    out[0] = static_cast<std::uint8_t>((r5 << 3) | (r5 >> 2));
    out[1] = static_cast<std::uint8_t>((g6 << 2) | (g6 >> 4));
    out[2] = static_cast<std::uint8_t>((b5 << 3) | (b5 >> 2));
    out[3] = 255;
}

}  // namespace halvren::data
