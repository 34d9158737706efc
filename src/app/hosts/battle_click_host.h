#pragma once

// The world's battle clicks, handed the running battle.

#include "world/interact/world_clicks.h"

namespace halvren::app {

world::BattleClickHooks battleClickEntries();

}  // namespace halvren::app
