#pragma once

// The world, scene and script commands of the console.

#include <string>
#include <string_view>

#include "console/commands/command_map.h"
#include "console/console.h"
#include "world/state/world.h"

namespace halvren::console {

// Writes its answer into `out`. `word` is the command word as typed.
ConsoleResult runWorldCommand(ConsoleCommand command, world::state::World& world, BattleClickState& clicks, std::string_view word,
                              ConsoleArgs& args, std::string& out);

}  // namespace halvren::console
