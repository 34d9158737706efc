/*
 * Runs the start-up steps in a fixed order and hands their results to runSession. Each step builds
 * on those before it: the launcher may replace the settings from which the start path is chosen,
 * the opened path gives the data folder, and the level archives are listed from that. An error
 * ends the sequence before a session begins, and a launcher closed without Play ends it with
 * success.
 */
#include "app/start/startup.h"

#include "app/hosts/battle_log_file.h"
#include "app/config/command_line.h"
#include "app/start/session.h"
#include "app/start/level_archives.h"
#include "app/start/seams.h"
#include "app/start/start_messages.h"
#include "app/start/start_target.h"
#include "app/config/settings.h"
#include "app/start/start_path.h"
#include "base/log.h"
#include "base/memory_boundary.h"
#include "launcher/launcher_run.h"
#include "data/mods/usable_start_path.h"
#include "platform/shift_key.h"

namespace halvren::app {

namespace {

// A launcher shot opens it whatever the other arguments are. Otherwise an argument keeps it away,
// and a start without one shows it when the setting asks for it, Shift is held or the saved game
// path is unusable.
bool launcherWanted(const config::CommandLineOptions& options, const config::Settings& settings, bool noArguments) {
    if (!options.launcherShotPath.empty()) return true;
    if (!noArguments) return false;
    return settings.launcher || platform::isShiftHeld() || !data::isUsableStartPath(settings.gamePath.str());
}

// The log level from the window step on.
LogLevel runLogLevel(const config::CommandLineOptions& options, const config::Settings& settings) {
    // Runs that take a shot or follow an input script log at info, whatever the settings say.
    if (!options.shotPath.empty() || !options.inputScript.empty()) return LogLevel::info;
    return settings.log;
}

}  // namespace

bool takeLauncherOutcome(const launcher::LauncherOutcome& outcome, config::Settings& settings, const config::SettingsPaths& paths) {
    if (outcome.end != launcher::LauncherEnd::play) return false;
    settings = outcome.settings;
    (void)config::writeSettingsFile(settings, paths);  // a failure has logged its warning
    return true;
}

namespace {

Status runMainSteps(const std::vector<std::string>& args) {
    setLogLevel(LogLevel::warn);
    installSeams();
    openBattleLogFromEnvironment();
    // The first argument is the program's path. This flag also decides later whether a start error
    // gets a message box.
    const bool noArguments = args.size() <= 1;

    // 1. Command line.
    HV_TRY_ASSIGN(config::CommandLineOptions options, config::parseCommandLine(args));

    // 2. Settings.
    config::SettingsRead read = config::readSettings();
    config::Settings settings = read.settings;

    // 3. Launcher.
    if (launcherWanted(options, settings, noArguments)) {
        HV_TRY_ASSIGN(launcher::LauncherOutcome outcome, launcher::runLauncher(options, settings, read.paths));
        if (!takeLauncherOutcome(outcome, settings, read.paths)) return {};
    }

    // 4. Start path.
    SessionInputs session;
    HV_TRY_ASSIGN(session.start.startPath, chooseStartPath(options, settings, read.paths));

    // 5. Vardun's folder.
    session.start.vardunFolder = findVardunFolder(settings);

    // 6. Load the start path.
    auto dataFolder = openStartPath(session.start.startPath, session.start.vardunFolder);
    // Not passed on by HV_TRY as in the other steps: the error needs its messages first, and they
    // may change the code.
    if (!dataFolder)
        return handleStartError(dataFolder.error(), session.start.startPath, session.start.vardunFolder, noArguments);
    session.start.dataFolder = *dataFolder;

    // 7. The --start target.
    HV_TRY(parseStartTarget(options, session.start.startArea));

    // 8. Level archives.
    HV_TRY_ASSIGN(session.start.levelArchives, listLevelArchives(session.start.dataFolder));

    // 9. The mods folders.
    openModsFolders(session.start.startPath, read.paths);

    // 10. Log level.
    setLogLevel(runLogLevel(options, settings));

    // 11 to 18: the window, one run mode, and the release of everything.
    session.options = options;
    // The local copy, not read.settings: it holds what the launcher or chooseStartPath changed.
    session.settings = settings;
    session.settingsPaths = read.paths;
    session.noArguments = noArguments;
    return runSession(session);
}

}  // namespace

Status runMain(const std::vector<std::string>& args) {
    return withMemoryBoundary([&] { return runMainSteps(args); });
}

}  // namespace halvren::app
