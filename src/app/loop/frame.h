#pragma once

// One frame path for the run loop and every batch mode.

#include <optional>
#include <string>

#include "base/result.h"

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
};

Status renderFrame(App& app, const FrameRequest& request);

}  // namespace halvren::app
