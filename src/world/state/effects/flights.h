#pragma once

// Appending flights to the World's effect list, and the aim point of an offset.

#include <cstdint>

#include "world/state/effects/flight_records.h"
#include "world/state/world.h"

namespace halvren::world::state {

// The point at the offset (forward, side, up) from `at`, turned by the facing
// `angle` and scaled by `s`.
EffectVec3 aimPointAt(EffectVec3 at, float angle, float s, EffectVec3 offset);

// The tunable `gravity` an arc falls by: 700 when it is not above 0.
float arcGravity();

// Appends the filled flight with the next key of the World's key counter (0
// is never a key), and its trail when it names a trail texture and has a
// length. An arc flight gets its ballistic time and speeds solved from its
// start, target, ground height and step unit; with a step unit not above 0
// it flies straight, and its angle is kept off 0 and a quarter turn. The
// key, or 0 when the list cannot grow; the counter moves on either way. A
// trail that finds no room is dropped and the flight stands.
std::uint32_t buildGrenadeArc(World& world, const Projectile& flight);

}  // namespace halvren::world::state
