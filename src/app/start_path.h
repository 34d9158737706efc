#pragma once

#include <optional>
#include <string>
#include <string_view>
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

// The start path from the command line or the settings (a package named by
// the `package` setting wins over the game path); Usage when none.
Result<std::string> chooseStartPath(CommandLineOptions& options, Settings& settings, const SettingsPaths& paths);

// Vardun's folder (HALVREN_GAME, else a game path laid out like Vardun's),
// also kept program-wide for the project loader and the data sources.
std::optional<std::string> findVardunFolder(const Settings& settings);

// Loads the start path and returns the data folder, or an error of the start.
Result<std::string> openStartPath(const std::string& startPath);

// The error main returns for an error of openStartPath, after the messages
// (in a message box too when `showBox`).
Error handleStartError(Error error, const std::string& startPath, bool showBox);

// Parses --start; Usage after its report line.
Status parseStartTarget(CommandLineOptions& options, std::optional<std::string>& startArea);

// The level archives of the data folder, or NoArchives.
Result<std::vector<std::string>> listLevelArchives(const std::string& dataFolder);

// The folder a package lies in ("." when the path names none).
std::string packageFolderOf(std::string_view packagePath);

// The folder that holds the project: the start folder itself, or for a package
// the folder above the one it lies in.
std::string projectFolderOf(const std::string& startPath);

// Opens the game's and the user's mods folders (program-wide); never fails.
void openModsFolders(const std::string& startPath, const SettingsPaths& paths);

// --- the start-up messages ----------------------------------------------------

// Whether the system's first preferred locale is Russian.
bool prefersRussian();

// Logs the text as an error line.
void logErrorText(std::string_view text);

// The missing-Vardun message for a project start path; NoGame, or nothing when
// the start path is no "hvs" project (the error was not about Vardun).
std::optional<Error> reportMissingVardun(const std::string& startPath, bool showBox);

// The message for a project that needs a newer engine.
void checkProjectVersion(const std::string& startPath, bool showBox);

// The texts themselves, for the reports and their tests.
std::string missingVardunMessage(std::string_view name, std::string_view folder, bool russian);
std::string newerEngineMessage(std::uint32_t major, std::uint32_t minor);

void reportStartSyntax(std::string_view value);
void reportStartTargetMissing(std::string_view value);

}  // namespace halvren::app
