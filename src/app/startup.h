#pragma once

#include <string>
#include <vector>

#include "base/result.h"

namespace halvren::app {

// The engine's entry function: the ordered start-up steps, one run mode and
// the release of everything. `args` holds the program's path first.
Status runMain(const std::vector<std::string>& args);

}  // namespace halvren::app
