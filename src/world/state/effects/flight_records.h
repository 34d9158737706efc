#pragma once

// The World's short-lived visual effects: flights and their trails, light
// flashes, morphs, particles and the other timed records the world tick ages
// and the scene draws.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halvren::script::runtime {
struct ScriptObject;
}

namespace halvren::world::state {

struct EffectVec3 {
    float x = 0, y = 0, z = 0;
};

// A flight in the World's effect list, from its launch point to its target.
struct Projectile {
    std::uint32_t id = 0;  // the list's key counter when it was made
    std::uint8_t arrived = 0;
    std::uint8_t resting = 0;  // a thrown ball that has come to rest on the field

    // What the shot's set-up and its launch row give.
    script::runtime::ScriptObject* holder = nullptr;  // held at two model points while its launch waits
    std::string_view hold_first, hold_second;
    std::string_view mesh, trail_texture, effect;
    EffectVec3 position, start, target, direction;
    float ground = 0;           // the height the arc comes down to
    float step_unit = 1;        // world units per flight unit; the flight's scale
    float speed = 0;            // a straight flight's speed, a ballistic one's horizontal factor
    float max_speed = 0, acceleration = 0;
    std::uint32_t acceleration_delay = 0;
    float vertical_speed = 0;
    float flight_time = 0, flight_duration = 0;
    float angle = 0;
    std::uint8_t angle_given = 0;
    float rotation = 0, rotation_speed = 0;
    float roll = 0;
    float alpha = 1, fade_in = 0;
    std::array<float, 2> size{};
    float size_factor = 1;
    float sway = 0, sway_speed = 0, sway2 = 0, sway2_speed = 0;
    std::array<std::uint8_t, 2> sway_frames{};
    float light_range = 0, light_level = 1;
    float trail_back = 0, trail_scale = 0;  // the trail points sit back × scale behind the head
    float trail_jitter = 0;
    std::int32_t trail_period = 1;
    std::uint8_t trail_length = 0;
    std::uint32_t launch_delay = 0;
    std::uint32_t launch_ticks = 0;  // the launch delay it was made with
    std::uint32_t age = 0;
    std::uint8_t arc = 0;       // ballistic
    std::uint8_t tumble = 0;    // a thrown ball that tumbles and grows
    std::uint8_t stays = 0;     // lands and lies instead of finishing
    std::uint8_t landed = 0;
    std::uint8_t finished = 0;
};

inline constexpr std::size_t kTrailPoints = 32;

struct Trail {
    std::uint32_t projectile = 0;
    std::array<EffectVec3, kTrailPoints> ring{};
    std::uint8_t head = 0;
    std::uint8_t fill = 0;
    std::int32_t step = 1;
    std::uint8_t point_count = 0;  // min(the trail length, 32)
    std::uint8_t shrink = 0;
    std::uint32_t idle = 0;
    EffectVec3 last;
    float jitter = 0, scale = 0;
    std::uint8_t detached = 0;
    std::uint8_t done = 0;
};

// A flash lights with its colour times its level.
struct LightFlash {
    float x = 0, y = 0, z = 0;
    float radius = 0;
    std::uint32_t ticks = 0;  // the timeout
    float level = 1;
    float red = 1, green = 1, blue = 1;
};

struct DelayedEffectStep {
    std::uint32_t step = 0;  // the effect step's index in its list
    std::uint32_t delay = 0, counter = 0, limit = 0;
};

inline constexpr std::size_t kEmitterPoints = 400;

struct ParticleEmitter {
    EffectVec3 base;
    std::array<std::uint32_t, 3> ranges{};
    float scale = 1;
    std::uint32_t delay = 0, countdown = 0, placed = 0, maximum = 0;
    std::array<EffectVec3, kEmitterPoints> points{};
};

inline constexpr std::size_t kMorphParts = 10;

struct MorphPart {
    float phase = 0, speed = 0;
    float offset = 0, radius = 0;  // the drift offset and the part's radius
    float drift = 0;               // the drift velocity
    std::uint8_t on = 0;
};

// One morph of the World's list, from its start until its life is used up.
struct MorphState {
    script::runtime::ScriptObject* object = nullptr;
    std::string_view mesh, extra;  // World-owned copies
    std::array<float, 4> position{};  // x, y, z and the facing
    float scale = 0;
    float growth = 0.6f, growth_step = 0.03f;
    std::int32_t delay = 30, life = 30;
    std::int32_t level = 50;  // starts at `morf_sint`
    std::int32_t ticks = 0, age = 0;
    float drift_acceleration = 0;
    std::array<MorphPart, kMorphParts> parts{};
    std::uint8_t done = 0;
};

struct ValueChannel {
    float value = 0, speed = 0, lower = 0, upper = 0, wrap = 0;
    std::int32_t flip = 0;
    float threshold = 0;
    std::uint8_t thresholded = 0;
};

struct ValueAnimation {
    std::array<ValueChannel, 2> channels{};
    std::int32_t life = 0;
    std::uint32_t delay = 0, age = 0;
    std::uint8_t done = 0;
};

// A billboard effect: a sprite that plays its frames, or, with a fade step
// above 0, fades in and out.
struct EffectInstance {
    std::uint32_t delay = 0;  // ticks before it starts; neither aged nor drawn meanwhile
    float alpha = 1, fade_step = 0;
    std::uint8_t fading_out = 0;
    float frame = 0, speed = 0;
    std::uint32_t frame_count = 0;
    EffectVec3 position;
    std::string texture;   // the effect texture's name
    std::string material;  // a Material row that colours it over time; empty for none
    float scale = 0;       // half-size before the level scale
    float red = 1, green = 1, blue = 1;
};

struct TimedStamp {
    std::uint32_t first = 0, second = 0;
    std::uint64_t stamp = 0;
};

inline constexpr std::size_t kGroupParticles = 160;

// One particle of a hit's burst; x and y are its offset from the burst's origin.
struct GroupParticle {
    float x = 0, y = 0, height = 0;
    float vx = 0, vy = 0, vz = 0;
    float decay = 1;        // its size
    std::int32_t first = 0;   // counts from landing
    std::int32_t second = 0;  // its age: fades by the burst's step once above 0
    std::int32_t rest = 0;    // counts its rest on the ground
    std::uint8_t dead = 0;
};

// A burst of particles from a hit: blood, or a fading flare.
struct ParticleGroup {
    std::array<GroupParticle, kGroupParticles> particles{};
    std::uint32_t count = 0;
    std::int32_t rate = 1;  // the fade step
    EffectVec3 origin;
    std::uint8_t fading = 0;  // 1 for a flare burst
};

// A cloud: grows over its grow ticks, holds, then shrinks while its
// countdown runs out (0 while it grows or holds).
struct EffectCounter {
    std::uint32_t age = 0, countdown = 0;
    std::string texture, material;
    EffectVec3 position;
    float size = 0;
    std::uint32_t grow = 0, shrink = 0;
};

struct EmitterParticle {
    EffectVec3 position, velocity;
    std::uint32_t age = 0;
};

// An emitter that follows named points of an object's model.
struct AnchoredEmitter {
    script::runtime::ScriptObject* object = nullptr;
    std::string_view first_point, second_point;
    EffectVec3 fixed;
    float offset = 0, speed = 0, spin = 0;
    EffectVec3 origin, velocity;
    float spread = 0, gravity = 0, drag = 0;
    std::uint32_t delay = 0;
    std::int32_t life = 0;
    std::uint32_t emitted = 0, maximum = 0, particle_life = 0;
    std::vector<EmitterParticle> particles;
};

// An effect step of a kind the scene plays from this record alone (attach,
// beam, emitter, ribbon, mesh, cloud, code), in the order the steps ran.
struct EffectStepRecord {
    script::runtime::ScriptObject* shooter = nullptr;
    script::runtime::ScriptObject* override_fighter = nullptr;
    std::uint8_t kind = 0;  // the step's kind
    EffectVec3 target;
    std::uint64_t clock = 0;  // the World's effect clock when it ran
};

}  // namespace halvren::world::state
