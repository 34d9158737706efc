#include "ui/frame_png.h"

#include <SDL3/SDL.h>

#include <cstring>
#include <exception>

#include "app/app.h"
#include "base/fs.h"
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

// The frame read back into the encoder's rows.
Status readFrameInto(app::App& app, app::PngEncoder& encoder) {
    SurfaceOwner read{readFrameRgba(app.renderer)};
    if (!read.surface) {
        logSdlError();
        return Error::Sdl;
    }
    SDL_Surface* rgba = read.surface;
    if (rgba->w <= 0 || rgba->h <= 0) return Error::EmptyImage;
    const auto width = static_cast<std::uint32_t>(rgba->w);
    const auto height = static_cast<std::uint32_t>(rgba->h);
    HV_TRY(encoder.prepare(width, height));
    const std::size_t rowBytes = std::size_t{width} * 4;
    const auto* source = static_cast<const std::uint8_t*>(rgba->pixels);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(encoder.row(y), source + std::size_t(y) * static_cast<std::size_t>(rgba->pitch), rowBytes);
    }
    return {};
}

Status writeEncoded(app::PngEncoder& encoder, const std::string& path) {
    HV_TRY_ASSIGN(std::string_view png, encoder.finish());
    return fs::writeFileAtomic(path, png);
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

Status saveFramePng(app::App& app, const std::string& path) {
    app::PngEncoder encoder;
    HV_TRY(readFrameInto(app, encoder));
    return writeEncoded(encoder, path);
}

FramePngSeries::~FramePngSeries() { (void)finish(); }

Status FramePngSeries::save(app::App& app, std::string path) {
    // The encoder's rows are free again only once the last write is done.
    HV_TRY(finish());
    HV_TRY(readFrameInto(app, encoder_));
    try {
        writer_ = std::thread([this, path] { written_ = writeEncoded(encoder_, path); });
    } catch (const std::exception&) {
        return writeEncoded(encoder_, path);  // no thread: write it here
    }
    return {};
}

Status FramePngSeries::finish() {
    if (writer_.joinable()) writer_.join();
    Status result = written_;
    written_ = {};
    return result;
}

}  // namespace halvren::ui
