#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/settings.h"
#include "base/result.h"

namespace halvren::app {

// What the start path steps leave behind for the rest of start-up.
struct StartState {
    std::string startPath;                     // game folder, project folder or package
    std::string dataFolder;                    // the open `dat` folder
    std::vector<std::string> levelArchives;    // relative to dataFolder, sorted
    std::optional<std::string> startArea;      // the area of a location: target
};

// The start path from the command line or the settings; Usage when none.
Result<std::string> chooseStartPath(CommandLineOptions& options, Settings& settings, const SettingsPaths& paths);

// Vardun's folder (HALVREN_GAME, else a usable game path), kept program-wide.
std::optional<std::string> findVardunFolder(const Settings& settings);

// Loads the start path and returns the data folder, or an error of the start.
Result<std::string> openStartPath(const std::string& startPath);

// The error main returns for an error of openStartPath, after the messages.
Error handleStartError(Error error, const std::string& startPath, bool showBox);

// Parses --start; Usage after its report line.
Status parseStartTarget(CommandLineOptions& options, std::optional<std::string>& startArea);

// The level archives of the data folder, or NoArchives.
Result<std::vector<std::string>> listLevelArchives(const std::string& dataFolder);

// Opens the game's and the user's mods folders (program-wide); never fails.
void openModsFolders(const std::string& startPath, const SettingsPaths& paths);

}  // namespace halvren::app
