// Seam: the launcher window is not built yet. A start that would open it goes
// on as if Play had been pressed with the settings unchanged; a launcher shot
// cannot be taken and says so.
#include "launcher/launcher_run.h"

#include "base/log.h"

namespace halvren::launcher {

Result<LauncherOutcome> runLauncher(const app::CommandLineOptions& options, const app::Settings& settings,
                                    const app::SettingsPaths&) {
    if (!options.launcherShotPath.empty()) {
        logError("launcher: not available in this build");
        return Error::Unexpected;
    }
    LauncherOutcome outcome;
    outcome.end = LauncherEnd::play;
    outcome.settings = settings;
    return outcome;
}

}  // namespace halvren::launcher
