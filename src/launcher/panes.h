#pragma once

// One launcher frame: the home pane or the settings pane, laid out from the
// state, its clicks acted on, and drawn.

#include <string_view>

#include "launcher/launcher_state.h"

namespace halvren::launcher {

// The short source-control revision the program was built from, or "unknown".
std::string_view buildRevision();

// Lays out the frame, acts on its clicks and draws it; the caller presents.
void drawLauncher(LauncherState& state, layout::Dimensions windowSize, float wheel);

void layoutHomePane(LauncherState& state);
void layoutSettingsPane(LauncherState& state);

// The explanation of the image-mode row by scaling mode.
std::string_view scalingExplanation(config::ScalingMode mode);

// The frame-rate rows' explanations: the usual text for a value a chip
// gives, else a note with the value formatted into the state's buffer.
struct FpsRowText {
    std::string_view explanation;
    bool hasSelection = false;
    std::uint32_t selected = 0;
};
FpsRowText fpsLimitRow(LauncherState& state);
FpsRowText fpsBackgroundRow(LauncherState& state);

}  // namespace halvren::launcher
