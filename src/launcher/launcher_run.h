#pragma once

#include "app/config/command_line.h"
#include "app/config/settings.h"
#include "base/result.h"

namespace halvren::launcher {

enum class LauncherEnd { closed, play, shotWritten };

struct LauncherOutcome {
    LauncherEnd end = LauncherEnd::closed;
    app::Settings settings;  // the edited settings, when Play was pressed
};

// Runs the launcher window until Play, close, or its shot is written.
Result<LauncherOutcome> runLauncher(const app::CommandLineOptions& options, const app::Settings& settings,
                                    const app::SettingsPaths& paths);

}  // namespace halvren::launcher
