// Decodes arbitrary bytes as a zbc1 depth buffer and its grey picture.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/image/depth_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto depth = halvren::data::parseDepthBuffer(std::string_view(reinterpret_cast<const char*>(data), size));
    if (depth) (void)halvren::data::depthBufferToRgba(*depth);
    return 0;
}
