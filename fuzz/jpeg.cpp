// Decodes arbitrary bytes as a JPEG through stb_image.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <stb_image.h>

#include "data/image/jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A picture header may claim gigapixels; such inputs only measure the
    // fuzzer's memory limit, not the decoder.
    int w = 0, h = 0, n = 0;
    if (stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &n) &&
        static_cast<long long>(w) * h > 16 * 1024 * 1024) {
        return 0;
    }
    (void)halvren::data::decodeJpeg(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
