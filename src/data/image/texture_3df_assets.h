#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "data/archive/asset_reader.h"
#include "data/image/rgba_image.h"

namespace halvren::data {

// The largest level of the 3DF texture at a logical path; nothing when it
// cannot be read or decoded.
std::optional<RgbaImage> loadTexture3dfImage(const AssetReader& reader, std::string_view logicalPath);

// The levels of textures/<name> (the name carries its ".3df"), largest
// first; empty when the texture cannot be loaded.
std::vector<RgbaImage> loadTexture3dfMips(const AssetReader& reader, std::string_view name);

}  // namespace halvren::data
