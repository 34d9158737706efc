#pragma once

#include <memory>

#include <SDL3/SDL.h>

namespace halvren::platform {

// Owning handles for SDL objects, so that no path forgets to free one.
struct SdlSurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_DestroySurface(surface); }
};
struct SdlTextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

using SurfaceHandle = std::unique_ptr<SDL_Surface, SdlSurfaceDeleter>;
using TextureHandle = std::unique_ptr<SDL_Texture, SdlTextureDeleter>;

}  // namespace halvren::platform
