#pragma once

// Opening and closing a level's areas to walking.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "world/state/world.h"

namespace halvren::world {

// Sets or clears the walkable bit of the cells of the layer's walk grid
// (layer 1: the second grid, any other value the first) whose centres lie in
// the area; newly opened cells take their height from their walkable
// neighbours. Records one rule per area name and layer value. An unknown
// area or a missing grid changes and records nothing. OutOfMemory.
Status setAreaWalkable(state::World& world, std::string_view area, bool allowed, std::int32_t layer);

}  // namespace halvren::world
