#pragma once

#include <string>

namespace halvren::launcher {

// Whether a path can be played: a ".hvp" file, a folder with `halvren.mod`
// and `src`, or a folder with `dat`.
bool isUsableStartPath(const std::string& path);

}  // namespace halvren::launcher
