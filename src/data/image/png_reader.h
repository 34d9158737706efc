#pragma once

// Reads a PNG file's pixels as RGBA.

#include <string_view>

#include "base/result.h"
#include "data/image/rgba_image.h"

namespace halvren::data {

// Any PNG widened to 8-bit RGBA; BadData when the decoder refuses it,
// Overflow past 16384 pixels a side.
Result<RgbaImage> decodePngImage(std::string_view bytes);

}  // namespace halvren::data
