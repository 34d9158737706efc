#pragma once

// A level the party comes back to takes up the state it had: a saved level
// laid over a freshly started World, or a kept World's re-entry sequence.

#include "base/result.h"
#include "world/state/level_snapshot.h"
#include "world/state/world.h"

namespace halvren::world {

// Lays `saved` over `world`, which startLevel has just made.
Status restoreLevel(const state::SavedLevel& saved, state::World& world);

// The restore sequence of a kept World taken back by the level switch.
Status runLevelRestore(state::World& world);

}  // namespace halvren::world
