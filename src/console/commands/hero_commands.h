#pragma once

// The hero and item commands of the console.

#include <string>
#include <string_view>

#include "console/commands/command_map.h"
#include "console/console.h"
#include "world/state/world.h"

namespace halvren::console {

// Writes its answer into `out`.
ConsoleResult runHeroCommand(ConsoleCommand command, world::state::World& world, BattleClickState& clicks,
                             ConsoleArgs& args, std::string& out);

}  // namespace halvren::console
