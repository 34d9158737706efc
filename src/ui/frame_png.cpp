#include "ui/frame_png.h"
#include "platform/sdl_handles.h"

#include <SDL3/SDL.h>

#include <cstring>
#include <exception>

#include "data/image/png_writer.h"
#include "base/fs.h"
#include "base/log.h"

namespace halvren::ui {

namespace {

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

// The frame read back into the encoder's rows, converted there when the
// renderer reads another format than R, G, B, A.
Status readFrameInto(SDL_Renderer* renderer, data::PngEncoder& encoder) {
    platform::SurfaceHandle read{readWholeTarget(renderer)};
    if (!read) {
        logSdlError();
        return Error::Sdl;
    }
    SDL_Surface* frame = read.get();
    if (frame->w <= 0 || frame->h <= 0) return Error::EmptyImage;
    const auto width = static_cast<std::uint32_t>(frame->w);
    const auto height = static_cast<std::uint32_t>(frame->h);
    HV_TRY(encoder.prepare(width, height));
    const std::size_t rowBytes = std::size_t{width} * 4;
    if (frame->format != SDL_PIXELFORMAT_ABGR8888) {
        // The rows are one filter byte apart.
        if (!SDL_ConvertPixels(frame->w, frame->h, frame->format, frame->pixels, frame->pitch,
                               SDL_PIXELFORMAT_ABGR8888, encoder.row(0), static_cast<int>(rowBytes + 1))) {
            logSdlError();
            return Error::Sdl;
        }
        return {};
    }
    const auto* source = static_cast<const std::uint8_t*>(frame->pixels);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(encoder.row(y), source + std::size_t(y) * static_cast<std::size_t>(frame->pitch), rowBytes);
    }
    return {};
}

Status writeEncoded(data::PngEncoder& encoder, const std::string& path) {
    HV_TRY_ASSIGN(std::string_view png, encoder.finish());
    return fs::writeFileAtomic(path, png);
}

}  // namespace

platform::SurfaceHandle readFrameRgba(SDL_Renderer* renderer) {
    platform::SurfaceHandle read(readWholeTarget(renderer));
    // ABGR8888 is R, G, B, A in memory order on little-endian machines.
    if (!read || read->format == SDL_PIXELFORMAT_ABGR8888) return read;
    return platform::SurfaceHandle(SDL_ConvertSurface(read.get(), SDL_PIXELFORMAT_ABGR8888));
}

Status saveFramePng(SDL_Renderer* renderer, const std::string& path) {
    data::PngEncoder encoder;
    HV_TRY(readFrameInto(renderer, encoder));
    return writeEncoded(encoder, path);
}

FramePngSeries::~FramePngSeries() { (void)finish(); }

Status FramePngSeries::save(SDL_Renderer* renderer, std::string path) {
    // The encoder's rows are free again only once the last write is done.
    HV_TRY(finish());
    if (Status read = readFrameInto(renderer, encoder_); !read) {
        failedPath_ = std::move(path);
        return read;
    }
    try {
        pendingPath_ = std::move(path);
        writer_ = std::thread([this] { written_ = writeEncoded(encoder_, pendingPath_); });
    } catch (const std::exception&) {
        // No thread: write it here.
        written_ = writeEncoded(encoder_, pendingPath_);
        return finish();
    }
    return {};
}

Status FramePngSeries::finish() {
    if (writer_.joinable()) writer_.join();
    Status result = written_;
    written_ = {};
    if (!result) failedPath_ = pendingPath_;
    return result;
}

}  // namespace halvren::ui
