// Seam: a tick only advances the counter until the level's objects, the
// scriptlets and the battle exist.
#include "world/world_tick.h"

#include "base/log.h"

namespace halvren::world {

Status worldTick(state::World& world) {
    ++world.tick;
    return {};
}

void logWorldTickFailure(Error error) { logErrorf("world tick failed, game stopped: ", errorName(error)); }

}  // namespace halvren::world
