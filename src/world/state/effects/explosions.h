#pragma once

// Explosions started in the World, kept for the scene to draw.

#include <cstdint>

#include "base/result.h"

namespace halvren::world::state {

struct Explosion {
    float x = 0, y = 0, z = 0;  // world point
    float scale = 1000.0f;
    float speed = 1.0f;
    std::uint32_t ticks = 0;
};

struct World;
// Appends an explosion at the world point, its scale and speed from the
// tunables `explosion_scale` and `explosion_speed`. OutOfMemory when the
// append fails.
Status spawnExplosion(World& world, float x, float y, float z);

}  // namespace halvren::world::state
