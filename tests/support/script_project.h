#pragma once

#include "support/temp_dir.h"

namespace halvren::testing {

// A small project of several script files under src/: three that parse, and
// four with a fault each (see the file texts for the lines). A copy in
// src/assets/ and a non-script file are not scripts of the project.
void writeSampleScriptProject(const TempDir& dir);

}  // namespace halvren::testing
