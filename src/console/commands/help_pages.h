#pragma once

// The console's two help pages.

#include <string>

#include "console/console.h"

namespace halvren::console {

// Page 1 (no newline after its last line); OutOfMemory when the text cannot grow.
ConsoleResult printConsoleHelp(std::string& out);
// "\n", then page 2 (each line followed by a newline).
ConsoleResult printConsoleHelpMore(std::string& out);

}  // namespace halvren::console
