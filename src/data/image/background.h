#pragma once

// Decodes bkg1 backgrounds.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "data/image/rgba_image.h"

namespace halvren::data {

// The largest width or height a `bkg1` background, a `zbc1` depth buffer or
// a 3DF texture may claim.
constexpr std::uint32_t kMaxImageSide = 8192;

// Decodes a `bkg1` tiled background; pixels no tile covers stay transparent.
Result<RgbaImage> decodeBackground(std::string_view bytes);

}  // namespace halvren::data
