// Not built yet: a battle word writes nothing.
#include "console/commands/battle_commands.h"

namespace halvren::console {

ConsoleResult runBattleCommand(ConsoleCommand, world::state::World&, BattleClickState&, std::string_view, ConsoleArgs&, std::string&) {
    return {};
}

}  // namespace halvren::console
