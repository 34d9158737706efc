#pragma once

// Enters the bodies of the actor natives: queued orders and stances, the
// path-node response's actor, and the animations an actor's class registers.

#include <cstdint>

#include "world/state/world.h"

namespace halvren::world {

void registerActorOrderNatives();
void registerPathNodeNatives();
void registerActorAnimationNatives();

// A stance asked for directly: clamped to 0..9, plus 7 on a combat level
// when the value asked for is below 2.
std::uint8_t directStance(const state::World& world, std::int32_t asked);

}  // namespace halvren::world
