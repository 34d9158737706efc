#pragma once

// The battle group's read-only listings: fighters, targets, plan, popups.

#include <string>

#include "base/result.h"
#include "console/commands/command_map.h"
#include "console/console.h"
#include "world/state/world.h"

namespace halvren::console {

// fighters, targets, plan, popups. Only plan runs anything: the AI's
// planning, with its hooks and log lines as on an enemy turn.
Status runBattleListing(ConsoleCommand command, world::state::World& world, ConsoleArgs& args, std::string& out);

}  // namespace halvren::console
