#pragma once

// Runs the launcher window until Play, close or a written shot.

#include <string_view>

#include "app/config/command_line.h"
#include "app/config/settings.h"
#include "base/result.h"
#include "launcher/launcher_state.h"

union SDL_Event;
struct SDL_Window;

namespace halvren::launcher {

enum class LauncherEnd { closed, play, shotWritten };

struct LauncherOutcome {
    LauncherEnd end = LauncherEnd::closed;
    config::Settings settings;  // the edited settings, when Play was pressed
};

// Runs the launcher window until Play, close, or its shot is written.
// Set-up errors: SdlInit, SdlWindow, OutOfMemory, FontPack, FontInit,
// FontAtlasFull, Texture; the shot adds ReadPixels and the write's errors.
Result<LauncherOutcome> runLauncher(const config::CommandLineOptions& options, const config::Settings& settings,
                                    const config::SettingsPaths& paths);

// The record's values before the check: the settings copy with the command
// line's game folder, the settings file's path and folder, the tab.
void initLauncherState(LauncherState& state, const config::CommandLineOptions& options, const config::Settings& settings,
                       const config::SettingsPaths& paths);

// What one pass of the loop gathers beside the state.
struct LoopInput {
    float wheel = 0;
    bool resized = false;
};

// Applies one event: quit and close, pointer, buttons, wheel and keys.
void handleLauncherEvent(LauncherState& state, const SDL_Event& event, LoopInput& input);

// The ending of a finished loop: Play gives the edited settings, else closed.
LauncherOutcome launcherOutcome(const LauncherState& state);

// Sets the embedded 256 × 256 icon on the window; a failure leaves none.
void loadWindowIcon(SDL_Window* window);

}  // namespace halvren::launcher
