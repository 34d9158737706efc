#include "data/image/rgba_image.h"

#include <limits>
#include <new>
#include <stdexcept>

namespace halvren::data {

Result<RgbaImage> makeRgbaImage(std::uint32_t width, std::uint32_t height) {
    const std::uint64_t bytes = static_cast<std::uint64_t>(width) * height * 4u;
    if (bytes > std::numeric_limits<std::size_t>::max() / 2) return Error::Overflow;
    RgbaImage image;
    try {
        image.pixels.assign(static_cast<std::size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    } catch (const std::length_error&) {
        return Error::OutOfMemory;
    }
    image.width = width;
    image.height = height;
    return image;
}

}  // namespace halvren::data
