/*
 * Allocates the pixel buffer that decoders fill, four zero bytes a pixel: 2 × 3 gives 24 bytes,
 * and a zero side gives none.
 */
#include "data/image/rgba_image.h"

#include <limits>

namespace halvren::data {

Result<RgbaImage> makeRgbaImage(std::uint32_t width, std::uint32_t height) {
    const std::uint64_t bytes = static_cast<std::uint64_t>(width) * height * 4u;
    if (bytes > std::numeric_limits<std::size_t>::max() / 2) return Error::Overflow;
    RgbaImage image;
    image.pixels.assign(static_cast<std::size_t>(bytes), 0);
    image.width = width;
    image.height = height;
    return image;
}

}  // namespace halvren::data
