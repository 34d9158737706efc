// Not built yet: a world, scene and script word writes nothing.
#include "console/commands/world_commands.h"

namespace halvren::console {

ConsoleResult runWorldCommand(ConsoleCommand, world::state::World&, BattleClickState&, std::string_view, ConsoleArgs&, std::string&) {
    return {};
}

}  // namespace halvren::console
