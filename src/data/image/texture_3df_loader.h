#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <SDL3/SDL.h>

#include "base/result.h"
#include "data/archive/asset_reader.h"

namespace halvren::data {

// "textures/" + name (the name carries its ".3df"), at most `capacity` bytes.
Result<std::string> texture3dfPath(std::string_view name, std::size_t capacity);

// The largest level of textures/<name> as a texture with linear scaling, or
// null when it cannot be read, decoded or made.
SDL_Texture* loadTexture3df(SDL_Renderer* renderer, const data::AssetReader& reader, std::string_view name);

}  // namespace halvren::data
