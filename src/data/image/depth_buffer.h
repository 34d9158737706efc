#pragma once

// zbc1 depth buffers and their picture for the archive viewer.

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/image/rgba_image.h"

namespace halvren::data {

// A `zbc1` depth buffer: width × height 16-bit samples, row by row.
struct DepthBuffer {
    std::vector<std::uint16_t> samples;
    std::uint64_t sampleCount = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

Result<DepthBuffer> parseDepthBuffer(std::string_view bytes);

// The buffer as an opaque grey picture of each sample's high byte.
Result<RgbaImage> depthBufferToRgba(const DepthBuffer& depth);

}  // namespace halvren::data
