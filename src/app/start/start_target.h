#pragma once

// The start target the command line names: a level, a slot or a viewer archive.

#include <optional>
#include <string>

#include "app/config/command_line.h"
#include "base/result.h"

namespace halvren::app {

// Parses --start; Usage after its report line.
Status parseStartTarget(config::CommandLineOptions& options, std::optional<std::string>& startArea);

}  // namespace halvren::app
