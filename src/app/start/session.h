#pragma once

// One session: from the chosen start path to the end of the run.

#include "app/config/command_line.h"
#include "app/config/settings.h"
#include "app/start/start_path.h"
#include "base/result.h"

namespace halvren::app {

// What the steps before the window hand to the rest of the run.
struct SessionInputs {
    config::CommandLineOptions options;
    config::Settings settings;
    config::SettingsPaths settingsPaths;
    StartState start;
    bool noArguments = false;  // started without any argument (message boxes)
};

// The steps from the window on: window, renderer and audio, the App, assets,
// saves folder and options, one run mode, then the release of everything.
Status runSession(SessionInputs& inputs);

}  // namespace halvren::app
