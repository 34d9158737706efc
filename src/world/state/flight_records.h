#pragma once

// Projectiles in flight: what the tick's pending explosions wait for.

#include <cstdint>

namespace halvren::world::state {

struct Projectile {
    std::uint32_t id = 0;  // the list's key counter when it was made
    std::uint8_t arrived = 0;
    std::uint8_t resting = 0;
};

}  // namespace halvren::world::state
