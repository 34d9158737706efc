#pragma once

// Owning handles of SDL objects.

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

struct SdlRendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct SdlWindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

struct SdlAudioStreamDeleter {
    void operator()(SDL_AudioStream* stream) const { SDL_DestroyAudioStream(stream); }
};

using SurfaceHandle = std::unique_ptr<SDL_Surface, SdlSurfaceDeleter>;
using TextureHandle = std::unique_ptr<SDL_Texture, SdlTextureDeleter>;
// A renderer's textures must be gone before it: declare its handle before
// theirs, so that it is destroyed after them.
using RendererHandle = std::unique_ptr<SDL_Renderer, SdlRendererDeleter>;
using WindowHandle = std::unique_ptr<SDL_Window, SdlWindowDeleter>;
using AudioStreamHandle = std::unique_ptr<SDL_AudioStream, SdlAudioStreamDeleter>;

}  // namespace halvren::platform
