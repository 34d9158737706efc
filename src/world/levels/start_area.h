#pragma once

// The party put at a start area: what `--start LEVEL@AREA` asks of a level.

#include <string_view>

#include "world/state/world.h"

namespace halvren::world {

// Party hero i at point i of the level's area of that name (ASCII case
// ignored), and the heroes-placed flag set; a missing area is a warning.
void placePartyAtStartArea(state::World& world, std::string_view area);

}  // namespace halvren::world
