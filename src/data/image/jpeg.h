#pragma once

// Decodes JPEG pictures.

#include <string_view>

#include "base/result.h"
#include "data/image/rgba_image.h"

namespace halvren::data {

// Decodes a JPEG (or any picture stb_image reads) from memory as RGBA.
Result<RgbaImage> decodeJpeg(std::string_view bytes);

}  // namespace halvren::data
