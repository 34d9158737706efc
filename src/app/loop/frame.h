#pragma once

// One frame path for the run loop and every batch mode.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "data/image/rgba_image.h"

namespace halvren::app {

struct App;

// One frame, on the one path every mode takes: set-up, composition, then for
// the interactive run the gamma pass, the perf overlay, the shots, the
// scaling pass and the present.
struct FrameRequest {
    bool interactive = false;
    // Written after composing (and the gamma pass). Interactive runs warn
    // about a failed write; the batch modes fail with it.
    std::optional<std::string> savePath;
    // The play view's scene without the HUD and the rest drawn over it.
    bool sceneOnly = false;
};

Status renderFrame(App& app, const FrameRequest& request);

// The running game's 213 × 160 picture for a save, taken as the in-game menu
// opens: one frame drawn with the menu closed (the open flag always comes
// back), scaled nearest into the App's thumbnail and uploaded for the save
// page. Gives up silently on any failure.
void captureSaveThumbnail(App& app);
// Nearest scaling of ABGR8888 pixels into the thumbnail's size: row i takes
// source row floor(i × h / height), column j source column floor(j × w / width).
void scaleThumbnail(const std::uint8_t* pixels, std::uint32_t w, std::uint32_t h, std::size_t pitch,
                    data::RgbaImage& thumbnail);

}  // namespace halvren::app
