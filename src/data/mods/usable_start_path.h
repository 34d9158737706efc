#pragma once

// Whether a path can start the game: a game folder, a package or a project.

#include <string>

namespace halvren::data {

// Whether a path can start the game without the launcher: an existing
// ".hvp", a project folder (`src` and no `halvren.mod`), or a folder with
// `dat` (a mod folder with a manifest needs `dat` too).
bool isUsableStartPath(const std::string& path);

}  // namespace halvren::data
