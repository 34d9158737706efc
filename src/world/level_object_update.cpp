/*
 * Reports success and leaves the world as it is.
 */
#include "world/level_object_update.h"

namespace halvren::world {

Status updateLevelObjects(state::World& world) {
    (void)world;
    return {};
}

}  // namespace halvren::world
