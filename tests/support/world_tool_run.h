#pragma once

// Where the world tool's tests find the tool and their whole expected outputs.

#include <optional>
#include <string>

#include "support/run_program.h"

namespace halvren::testing {

// The world_tool built beside the program.
std::string worldToolPath();
// A file of tests/projects/world/golden; none when it cannot be read.
std::optional<std::string> worldToolGolden(const std::string& name);

// Compares the run's exit code, and its whole stdout and stderr with
// tests/projects/<folder>/golden/<name>.stdout and .stderr.
void expectWorldToolGolden(const ProgramRun& run, const std::string& name, int exitCode = 0,
                           const std::string& folder = "world");

}  // namespace halvren::testing
