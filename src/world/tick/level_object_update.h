#pragma once

// The per-tick pass over a level's objects.

#include "base/result.h"
#include "world/state/world.h"

namespace halvren::world {

// Moves, animates and ages the level's objects by one tick.
Status updateLevelObjects(state::World& world);

}  // namespace halvren::world
