#pragma once

// Where the world tool's tests find the tool and their whole expected outputs.

#include <optional>
#include <string>

namespace halvren::testing {

// The world_tool built beside the program.
std::string worldToolPath();
// A file of tests/projects/world/golden; none when it cannot be read.
std::optional<std::string> worldToolGolden(const std::string& name);

}  // namespace halvren::testing
