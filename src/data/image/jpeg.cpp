/*
 * Decodes a picture held in memory through stb_image and copies the pixels into an RgbaImage,
 * after which stb's own buffer is released.
 */
#include "data/image/jpeg.h"

#include <cstring>
#include <new>

#include <stb_image.h>

namespace halvren::data {

Result<RgbaImage> decodeJpeg(std::string_view bytes) {
    // stb_image takes the length as an int.
    if (bytes.size() > 0x7FFFFFFFu) return Error::BadJpeg;
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels || width <= 0 || height <= 0) {
        stbi_image_free(pixels);
        return Error::BadJpeg;
    }
    auto made = makeRgbaImage(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    if (!made) {
        stbi_image_free(pixels);
        return made.error();
    }
    // Four channels were requested, so stb's buffer also holds width × height × 4 bytes.
    std::memcpy(made->pixels.data(), pixels, made->pixels.size());
    stbi_image_free(pixels);
    return made;
}

}  // namespace halvren::data
