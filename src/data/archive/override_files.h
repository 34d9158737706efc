#pragma once

// Loose override files that replace the archived files of a level.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/archive/game_folders.h"

// Loose files of the mods folders that replace a level's archived files.
namespace halvren::data {

// The largest loose file read; a file of this size or more is not used.
inline constexpr std::size_t overrideFileLimit = 1024 * 1024;

// The first of <level>/<name>, <level>/<lower-cased name>, <name> and
// <lower-cased name> that reads, in the game's then the user's mods folder;
// a candidate that cannot be read passes to the next. A name or level that is
// not one safe path component never reaches the folders: the file names come
// from scripts and data. Errors: NameTooLong, BadPathName, FileNotFound when
// no candidate exists, else the read error of the first one that failed.
Result<std::string> readOverrideFile(const ModsFolders& mods, std::string_view level, std::string_view name);

// The plain files of <mods>/<level> in both folders, game folder first.
std::vector<std::string> listOverrideNames(const ModsFolders& mods, std::string_view level);

}  // namespace halvren::data
