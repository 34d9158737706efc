#pragma once

// One world tick.

#include "base/result.h"
#include "world/state/world.h"

namespace halvren::world {

// Advances the world by one tick of 1/30 s. An error ends the tick.
Status worldTick(state::World& world);

// "world tick failed, game stopped: " and the error's name.
void logWorldTickFailure(Error error);

}  // namespace halvren::world
