#pragma once

// The level archives of a game folder and the mods folders a start opens.

#include <string>
#include <vector>

#include "app/config/settings.h"
#include "base/result.h"

namespace halvren::app {

// The level archives of the data folder, or NoArchives.
Result<std::vector<std::string>> listLevelArchives(const std::string& dataFolder);

// Opens the game's and the user's mods folders (program-wide); never fails.
void openModsFolders(const std::string& startPath, const config::SettingsPaths& paths);

}  // namespace halvren::app
