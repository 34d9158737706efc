#pragma once

// The folder names of a game folder and the path of a folder's other.dat.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace halvren::classic {

// The names of a folder's subfolders (not its files), in listing order.
Result<std::vector<std::string>> listFolderNames(const std::string& folder);

// "<folder>/other.dat", at most `capacity` bytes (NoSpaceLeft otherwise).
Result<std::string> otherDatPath(std::string_view folder, std::size_t capacity = 256);

}  // namespace halvren::classic
