#pragma once

// Makes renderer textures from 3DF texture assets.

#include <cstddef>
#include <string>
#include <string_view>

#include <SDL3/SDL.h>

#include "base/result.h"
#include "data/archive/asset_reader.h"
#include "platform/sdl_handles.h"

namespace halvren::data {

// "textures/" + name (the name carries its ".3df"), at most `capacity` bytes.
Result<std::string> texture3dfPath(std::string_view name, std::size_t capacity);

// The largest level of textures/<name> as a texture with linear scaling; the
// error of the step that failed: the path (NoSpaceLeft), the read, the decode
// or the texture (Sdl). A texture load is a memory boundary.
Result<platform::TextureHandle> loadTexture3df(SDL_Renderer* renderer, const data::AssetReader& reader,
                                               std::string_view name);

}  // namespace halvren::data
