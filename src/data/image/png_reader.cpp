/*
 * Decodes a picture from memory with stb_image in two passes: the header alone is read first to
 * check the sides, then the pixels are decoded and copied into an RgbaImage.
 */
#include "data/image/png_reader.h"

#include <algorithm>
#include <limits>
#include <memory>

#include <stb_image.h>

namespace halvren::data {

namespace {

constexpr int kLongestSide = 16384;

}  // namespace

Result<RgbaImage> decodePngImage(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return Error::Overflow;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // Reading only the header lets an oversized picture be refused before stb_image allocates its
    // pixels.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels) || width <= 0 || height <= 0)
        return Error::BadData;
    if (width > kLongestSide || height > kLongestSide) return Error::Overflow;
    // The deleter frees stb's buffer on every return below. The final 4 forces RGBA, so the copy's
    // length matches.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, length, &width, &height, &channels, 4),
                                                     stbi_image_free);
    if (pixels == nullptr) return Error::BadData;
    auto image = makeRgbaImage(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    if (!image) return image.error();
    std::copy(pixels.get(), pixels.get() + image->pixels.size(), image->pixels.begin());
    return image;
}

}  // namespace halvren::data
