#pragma once

// Loads 3DF textures and their mip levels from the assets.

#include <string_view>
#include <vector>

#include "data/archive/asset_reader.h"
#include "data/image/rgba_image.h"

namespace halvren::data {

// The largest level of the 3DF texture at a logical path; the read's or the
// decode's error.
Result<RgbaImage> loadTexture3dfImage(const AssetReader& reader, std::string_view logicalPath);

// The levels of textures/<name> (the name carries its ".3df"), largest
// first; the path's (NoSpaceLeft), the read's or the decode's error.
Result<std::vector<RgbaImage>> loadTexture3dfMips(const AssetReader& reader, std::string_view name);

}  // namespace halvren::data
