#pragma once

// The console's built-in words and the command table built from them once.

#include "console/console.h"
#include "world/levels/game_view.h"

namespace halvren::console {

// What the built-in words change. The world clock is a record below the
// console; the perf overlay flag belongs to the screens above it, so the
// shell hands in that flag alone.
struct WordTargets {
    world::WorldClock& worldClock;
    bool& perfOverlay;
};

// The console's command table over `targets`, which must outlive it. Built
// once, with the records it changes.
CommandTable buildCommandTable(const WordTargets& targets);

}  // namespace halvren::console
