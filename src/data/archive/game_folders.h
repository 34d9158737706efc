#pragma once

// The game folders a start settled: Vardun's folder and the mods folders.

#include <optional>
#include <string>

namespace halvren::data {

// Vardun's installed folder as start-up settled it, for the project loader
// and the level data sources.
const std::optional<std::string>& vardunFolder();
void setVardunFolder(std::optional<std::string> folder);

// The game's and the user's `mods` folders (loose override files); each is
// none when it did not open.
struct ModsFolders {
    std::optional<std::string> game;
    std::optional<std::string> user;
};
const ModsFolders& modsFolders();
void setModsFolders(ModsFolders folders);

}  // namespace halvren::data
