/*
 * Starts an explosion by copying a filled record onto the World's list; scale and speed are read
 * from the tunables once, at the start, and ticks begins at 0.
 */
#include "world/state/effects/explosions.h"

#include "app/config/tuning.h"
#include "base/memory_boundary.h"
#include "world/state/world.h"

namespace halvren::world::state {

Status spawnExplosion(World& world, float x, float y, float z) {
    Explosion explosion;
    explosion.x = x;
    explosion.y = y;
    explosion.z = z;
    explosion.scale = config::tunableFloat("explosion_scale", 1000.0f);
    explosion.speed = config::tunableFloat("explosion_speed", 1.0f);
    return withMemoryBoundary([&]() -> Status {
        world.explosions.push_back(explosion);
        return {};
    });
}

}  // namespace halvren::world::state
