#pragma once

// The World's effect lists and screen shake, advanced once per world tick.

#include "world/state/world.h"

namespace halvren::world {

// Puts every anchored emitter whose object is in play at its object's model
// points: origin and velocity along the line between them.
void positionAnchoredEmitters(state::World& world);

// Ages every effect list by one tick, each compacted in place with its order
// kept, and runs the screen shake. Nothing is allocated but emitter particles.
void ageWorldEffects(state::World& world);

}  // namespace halvren::world
