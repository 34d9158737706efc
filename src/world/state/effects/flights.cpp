/*
 * Turns a filled flight record into a live one in the World, with a trail when it asks for one.
 * Direction comes first, then the arc solve for ballistic flights, then the id that ties the trail
 * to its flight.
 */
#include "world/state/effects/flights.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/config/tuning.h"
#include "base/memory_boundary.h"

namespace halvren::world::state {

namespace {

float tunableFloatOr(std::string_view name, float fallback) {
    const float value = config::tunableFloat(name, fallback);
    return std::isfinite(value) ? value : fallback;
}

// The angle is kept this far off flat and off straight up, where the solve divides by nothing.
constexpr float kAngleMargin = 0.01f;

// Picks the flight time that brings the arc down to `ground` at the given distance, in flight
// units. With gravity 700, distance 350, a 45 degree angle and no height difference, the time is 1
// and both speeds are 350. A scale that is not positive and finite clears `arc`, so the flight
// goes straight.
void solveArc(Projectile& flight, float distance) {
    const float unit = flight.step_unit;
    if (!(unit > 0.0f) || !std::isfinite(unit)) {
        flight.arc = 0;
        return;
    }
    float theta = flight.angle_given != 0 ? flight.angle : tunableFloatOr("attack_grenade_angle", 0.9f);
    if (!std::isfinite(theta)) theta = 0.9f;
    theta = std::clamp(theta, kAngleMargin, std::numbers::pi_v<float> / 2 - kAngleMargin);
    const float g = arcGravity();
    const float a = (flight.start.z - flight.ground) / unit;
    const float tanTheta = std::tan(theta);
    // The floor keeps the root real and the time at 0.01 or more, as a / t follows.
    const float t = std::sqrt(std::max(2.0f * (distance / unit * tanTheta + a) / g, 0.0001f));
    const float vertical = g * t * 0.5f - a / t;
    flight.flight_duration = t;
    flight.flight_time = 0.0f;
    flight.vertical_speed = vertical;
    flight.speed = vertical / tanTheta;
}

}  // namespace

// Always positive and finite, because solveArc divides by it.
float arcGravity() {
    const float g = config::tunableFloat("gravity", 700.0f);
    return g > 0.0f && std::isfinite(g) ? g : 700.0f;
}

// Turns the offset by the angle in radians, with positive y to the right of the facing: at angle 0
// and scale 1, (1, 2, 3) adds (1, -2, 3).
EffectVec3 aimPointAt(EffectVec3 at, float angle, float s, EffectVec3 offset) {
    const float c = std::cos(angle), n = std::sin(angle);
    return {at.x + s * (c * offset.x + n * offset.y), at.y + s * (n * offset.x - c * offset.y), at.z + s * offset.z};
}

std::uint32_t buildGrenadeArc(World& world, const Projectile& filled) {
    Projectile flight = filled;
    const float dx = flight.target.x - flight.start.x, dy = flight.target.y - flight.start.y,
                dz = flight.target.z - flight.start.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float least = flight.arc != 0 ? 0.001f : 0.0f;
    flight.direction = distance > least ? EffectVec3{dx / distance, dy / distance, dz / distance} : EffectVec3{1, 0, 0};
    if (flight.arc != 0) solveArc(flight, distance);
    flight.position = flight.start;
    // Id 0 means failure to the caller, so the counter skips it, also after wrapping round.
    if (world.projectile_key_counter == 0) world.projectile_key_counter = 1;
    flight.id = world.projectile_key_counter++;
    flight.arrived = flight.resting = flight.landed = flight.finished = 0;
    flight.launch_ticks = flight.launch_delay;
    const Status stored = withMemoryBoundary([&]() -> Status {
        world.projectiles.push_back(flight);
        return {};
    });
    if (!stored) return 0;
    if (!flight.trail_texture.empty() && flight.trail_length > 0) {
        Trail trail;
        trail.projectile = flight.id;
        trail.step = std::max(flight.trail_period, 1);
        // A length of 200 becomes 32, the size of the ring.
        trail.point_count = static_cast<std::uint8_t>(std::min<std::size_t>(flight.trail_length, kTrailPoints));
        trail.jitter = flight.trail_jitter;
        trail.scale = flight.step_unit;
        trail.texture = flight.trail_texture;
        trail.rgb = flight.light_rgb;
        trail.size = flight.trail_size;
        trail.size_fade = flight.trail_size_fade;
        trail.fade = flight.trail_fade;
        (void)withMemoryBoundary([&]() -> Status {
            world.trails.push_back(trail);
            return {};
        });
    }
    return flight.id;
}

}  // namespace halvren::world::state
