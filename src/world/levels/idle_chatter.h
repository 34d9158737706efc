#pragma once

// Idle chatter: after a while of the party standing about, the selected hero
// plays an animation and starts a short dialog its IdleChatter row names.

#include <cstdint>

#include "base/result.h"
#include "world/state/world.h"

namespace halvren::world {

// The world ticks between chatters: the first `idle_ticks` Value row (0
// when below 1), else 1,800.
std::uint64_t idleChatterInterval();

// Once per drawn frame with the world ticks since the last call. A battle,
// a running scriptlet or a disabled interface resets the counter; a party of
// fewer than two heroes keeps it. When it reaches the interval it returns
// to 0 and the selected hero, an actor with an IdleChatter row, plays the
// row's animation held and starts its dialog, whose error is returned.
Status tickIdleChatter(state::World& world, std::uint64_t& idleCounter, std::uint64_t ticks);

// "idle chatter failed, game stopped: " and the error's name.
void logIdleChatterFailure(Error error);

}  // namespace halvren::world
