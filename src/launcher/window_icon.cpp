/*
 * Builds an SDL surface from the embedded icon picture and sets it as a window's icon.
 */
#include "launcher/window_icon.h"

#include <SDL3/SDL.h>

#include <cstring>

#include "base/embedded.h"
#include "data/image/jpeg.h"

namespace halvren::launcher {

platform::SurfaceHandle windowIconSurface() {
    const auto png = findEmbeddedAsset("icon/window_icon.png");
    if (!png) return nullptr;
    auto image = data::decodeJpeg(*png);
    if (!image) return nullptr;
    const int w = static_cast<int>(image->width);
    const int h = static_cast<int>(image->height);
    platform::SurfaceHandle surface(SDL_CreateSurface(w, h, SDL_PIXELFORMAT_RGBA32));
    if (!surface) return nullptr;
    // Rows are copied one at a time because SDL may pad a surface's rows: pitch is the real
    // distance between them and can exceed the w * 4 bytes of pixels.
    for (int y = 0; y < h; ++y) {
        std::memcpy(static_cast<unsigned char*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch,
                    image->at(0, static_cast<std::uint32_t>(y)), static_cast<std::size_t>(w) * 4);
    }
    return surface;
}

bool loadWindowIcon(SDL_Window* window) {
    if (!window) return false;
    platform::SurfaceHandle surface = windowIconSurface();
    // SDL keeps its own copy of the icon.
    return surface && SDL_SetWindowIcon(window, surface.get());
}

}  // namespace halvren::launcher
