#pragma once

// Chooses the start path (game folder, package or project) and finds Vardun's folder.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/config/command_line.h"
#include "app/config/settings.h"
#include "base/result.h"

namespace halvren::app {

// What the start path steps leave behind for the rest of start-up.
struct StartState {
    std::string startPath;                     // game folder, project folder or package
    std::string dataFolder;                    // the open `dat` folder
    std::vector<std::string> levelArchives;    // relative to dataFolder, sorted
    std::optional<std::string> startArea;      // the area of a location: target
    std::optional<std::string> vardunFolder;   // as findVardunFolder settled it
};

// The start path from the command line or the settings (a package named by
// the `package` setting wins over the game path); Usage when none.
Result<std::string> chooseStartPath(config::CommandLineOptions& options, config::Settings& settings, const config::SettingsPaths& paths);

// Vardun's folder (HALVREN_GAME, else a game path laid out like Vardun's).
std::optional<std::string> findVardunFolder(const config::Settings& settings);

// Loads the start path and returns the data folder, or an error of the start.
// A project or package finds Vardun in `vardunFolder`, else by its manifest.
Result<std::string> openStartPath(const std::string& startPath, const std::optional<std::string>& vardunFolder);

// The folder a package lies in ("." when the path names none).
std::string packageFolderOf(std::string_view packagePath);

// The folder that holds the project: the start folder itself, or for a package
// the folder above the one it lies in.
std::string projectFolderOf(const std::string& startPath);

}  // namespace halvren::app
