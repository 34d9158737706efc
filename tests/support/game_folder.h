#pragma once

#include <string>

#include "support/temp_dir.h"

namespace halvren::testing {

// A folder laid out like an installed Vardun: `dat/common/other.dat` and one
// level archive `dat/<level>/sprite.dat` holding a background.
void writeVardunFolder(const std::string& folder, const std::string& level = "port");

// A project folder: `halvren.mod` with the given text and `src/main.hvs`.
void writeProjectFolder(const std::string& folder, const std::string& manifest);

}  // namespace halvren::testing
