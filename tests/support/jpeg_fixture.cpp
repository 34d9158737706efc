/*
 * Holds the stb_image_write implementation and wraps it and stb_image, so that tests can turn
 * pixels into JPEG bytes and picture bytes back into pixels.
 */
#include "support/jpeg_fixture.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
// Static, so that it cannot clash with another user of stb_image_write.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
#include <stb_image.h>

namespace halvren::testing {

std::string writeJpeg(int width, int height, const std::vector<std::uint8_t>& rgb) {
    std::string out;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            // The library hands over its output in pieces, so each call has to append. The lambda
            // captures nothing, as it must convert to a C function pointer, and reaches the string
            // through the context.
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
        },
        &out, width, height, 3, rgb.data(), 100);
    return out;
}

std::vector<std::uint8_t> decodePictureRgba(const std::string& bytes, int& width, int& height) {
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels) return {};
    // The pixels are copied because the library's buffer is freed next. The cast makes the whole
    // product 64-bit where size_t is.
    std::vector<std::uint8_t> out(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return out;
}

}  // namespace halvren::testing
