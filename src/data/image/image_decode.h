#pragma once

// Decodes any of the image kinds into RGBA pictures.

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/image/rgba_image.h"

namespace halvren::data {

// The picture formats an image asset may be in.
enum class ImageKind : std::uint8_t { sprite, background, jpeg, depth, texture, unsupported };

// Decodes an image asset into one RGBA image per texture it makes (a
// sprite's frames in order; one image for the other kinds).
Result<std::vector<RgbaImage>> decodeImageOfKind(ImageKind kind, std::string_view bytes);

}  // namespace halvren::data
