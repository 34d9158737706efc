// Not built yet: a hero and item word writes nothing.
#include "console/commands/hero_commands.h"

namespace halvren::console {

ConsoleResult runHeroCommand(ConsoleCommand, world::state::World&, BattleClickState&, ConsoleArgs&, std::string&) {
    return {};
}

}  // namespace halvren::console
