#pragma once

// Scans a project's scripts and reports their parse diagnostics.

#include <cstddef>
#include <string>
#include <vector>

#include "base/result.h"

namespace halvren::script {

// What parsing a project's scripts found.
struct ProjectScanReport {
    std::size_t files = 0;      // .hvs files found
    std::size_t leftOut = 0;    // files with a parse fault
    std::vector<std::string> fileNames;  // relative to src/, "/" separators, sorted
};

// Parses the script files of `<project>/src/` that the game loads
// (collectScriptPaths) and logs
// each parse fault as "warning: <file>:<line>: <message> (<ErrorName>)".
// Fails only when the src folder cannot be listed, or with OutOfMemory.
Result<ProjectScanReport> scanProjectScripts(const std::string& projectFolder);

}  // namespace halvren::script
