#pragma once

// The .hvs files of a project's src folder.

#include <string>
#include <vector>

#include "base/result.h"

namespace halvren::script {

// The script files of a project folder's `src` tree, as both the game and the
// script tools take them: every file whose name ends in ".hvs" (any letter
// case), except those under the top-level folder named exactly "assets" (the
// folder that becomes the project's asset root). Folders are followed to the
// walk's depth limit; a folder left out for its depth is warned about.
// Paths are relative to `srcFolder`, "/"-separated, sorted byte by byte.
// A folder that cannot be listed fails the whole collection.
Result<std::vector<std::string>> collectScriptPaths(const std::string& srcFolder);

}  // namespace halvren::script
