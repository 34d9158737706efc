#pragma once

// The program's entry: start-up steps from the command line to the chosen run mode.

#include <string>
#include <vector>

#include "app/config/settings.h"
#include "base/result.h"
#include "launcher/launcher_run.h"

namespace halvren::app {

// The engine's entry function: the ordered start-up steps, one run mode and
// the release of everything. `args` holds the program's path first.
Status runMain(const std::vector<std::string>& args);

// After the launcher: Play takes its settings over and writes halvren.cfg
// when there is a settings folder, and start-up goes on (true); closed and a
// written shot change nothing and end the program (false).
bool takeLauncherOutcome(const launcher::LauncherOutcome& outcome, config::Settings& settings, const config::SettingsPaths& paths);

}  // namespace halvren::app
