#pragma once

// The packages of the mods folders, with their manifests.

#include <string>
#include <string_view>
#include <vector>

namespace halvren::data {

struct PackageListEntry {
    std::string name;   // the .hvp file name as listed
    std::string path;   // "<mods folder>/<name>"
    std::string title;  // the manifest's title, else the name
    bool playable = false;
};

// The .hvp files with a manifest in "<gameFolder>/mods" and then
// "<settingsFolder>/mods" (either may be empty), a name listed once (the
// first wins, ASCII case-insensitively), sorted stably by title.
std::vector<PackageListEntry> listModPackages(std::string_view gameFolder, std::string_view settingsFolder);

}  // namespace halvren::data
