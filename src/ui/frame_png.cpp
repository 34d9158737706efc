#include "ui/frame_png.h"

#include <SDL3/SDL.h>

#include <cstring>
#include <vector>

#include "data/image/png_writer.h"
#include "base/log.h"

namespace halvren::ui {

namespace {

struct SurfaceOwner {
    SDL_Surface* surface = nullptr;
    ~SurfaceOwner() {
        if (surface) SDL_DestroySurface(surface);
    }
};

// Reads the whole target: the viewport and the scale only limit drawing.
SDL_Surface* readWholeTarget(SDL_Renderer* renderer) {
    SDL_Rect viewport{};
    const bool hadViewport = SDL_RenderViewportSet(renderer);
    SDL_GetRenderViewport(renderer, &viewport);
    float scaleX = 1.0f, scaleY = 1.0f;
    SDL_GetRenderScale(renderer, &scaleX, &scaleY);
    SDL_SetRenderViewport(renderer, nullptr);
    SDL_SetRenderScale(renderer, 1.0f, 1.0f);
    SDL_Surface* surface = SDL_RenderReadPixels(renderer, nullptr);
    SDL_SetRenderScale(renderer, scaleX, scaleY);
    SDL_SetRenderViewport(renderer, hadViewport ? &viewport : nullptr);
    return surface;
}

}  // namespace

SDL_Surface* readFrameRgba(SDL_Renderer* renderer) {
    SDL_Surface* read = readWholeTarget(renderer);
    // ABGR8888 is R, G, B, A in memory order on little-endian machines.
    if (!read || read->format == SDL_PIXELFORMAT_ABGR8888) return read;
    SDL_Surface* converted = SDL_ConvertSurface(read, SDL_PIXELFORMAT_ABGR8888);
    SDL_DestroySurface(read);
    return converted;
}

Status saveFramePng(SDL_Renderer* renderer, const std::string& path) {
    SurfaceOwner read{readFrameRgba(renderer)};
    if (!read.surface) {
        logSdlError();
        return Error::Sdl;
    }
    SDL_Surface* rgba = read.surface;
    if (rgba->w <= 0 || rgba->h <= 0) return Error::EmptyImage;
    const auto width = static_cast<std::uint32_t>(rgba->w);
    const auto height = static_cast<std::uint32_t>(rgba->h);
    const std::size_t rowBytes = std::size_t{width} * 4;
    std::vector<std::uint8_t> pixels;
    try {
        pixels.resize(rowBytes * height);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    const auto* source = static_cast<const std::uint8_t*>(rgba->pixels);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(pixels.data() + y * rowBytes, source + std::size_t(y) * static_cast<std::size_t>(rgba->pitch),
                    rowBytes);
    }
    return data::writePngFile(path, {width, height, pixels});
}

}  // namespace halvren::ui
