#pragma once

// Reads frames back and writes them as PNG files.

#include <string>
#include <thread>

#include "data/image/png_writer.h"
#include "base/result.h"
#include "platform/sdl_handles.h"

struct SDL_Renderer;

namespace halvren::ui {

// Reads the current render target back whole (as 32-bit RGBA) and writes it
// as a PNG file relative to the current folder. A failed read-back logs
// "SDL: " and SDL's text and gives Sdl.
Status saveFramePng(SDL_Renderer* renderer, const std::string& path);

// The whole current render target as an RGBA (ABGR8888) surface, whatever
// the viewport and the render scale; null on failure (SDL's error is set).
platform::SurfaceHandle readFrameRgba(SDL_Renderer* renderer);

// Saves a series of frames, each encoded and written on a thread of its own
// while the caller draws the next. The pixels are read back and copied out
// before save() returns, so every file holds what one-by-one saving writes.
class FramePngSeries {
public:
    FramePngSeries() = default;
    ~FramePngSeries();  // waits for the last write
    FramePngSeries(const FramePngSeries&) = delete;
    FramePngSeries& operator=(const FramePngSeries&) = delete;

    // Reads the frame back now and starts its write; answers the read-back's
    // error, or that of the previous write (nothing more is written then).
    Status save(SDL_Renderer* renderer, std::string path);
    // Waits for the write in flight and answers its result.
    Status finish();
    // The file of the last error save() or finish() answered: an error of the
    // previous write belongs to that write's file, not to the one being saved.
    const std::string& failedPath() const { return failedPath_; }

private:
    data::PngEncoder encoder_;
    std::thread writer_;
    Status written_;
    std::string pendingPath_;
    std::string failedPath_;
};

}  // namespace halvren::ui
