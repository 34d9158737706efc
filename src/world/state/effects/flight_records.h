#pragma once

// The World's short-lived visual effects: flights and their trails, light
// flashes, morphs, particles and the other timed records the world tick ages
// and the scene draws.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rules/rows/material_rows.h"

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
    float roll = 0;  // of its model as drawn; each tick turns it by the rotation speed
    float rotation_speed = 0;
    float alpha = 1, fade_in = 0;
    std::array<float, 2> size{};
    float size_factor = 1;
    float size_growth = 0;  // the size factor's growth per tick the launch gives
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
    // What the drawing reads.
    std::uint8_t chaingun = 0, rocket = 0, nozzle_flame = 0;
    std::int32_t frame_counter = 0;  // the sprite's frame
    float sprite_size = 0;
    float scale = 1;                 // the drawn scale of its model and sprite
    float ball_time = 0;             // a ball's growth time base, when given
    std::uint8_t ball_time_given = 0;
    std::array<float, 3> light_rgb{1, 1, 1};
    float trail_size = 0, trail_size_fade = -0.3f, trail_fade = 0.8f;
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
    // What the drawing reads: the texture, the colour, the half-size, its
    // decrement and the opacity factor from point to point.
    std::string_view texture;
    std::array<float, 3> rgb{1, 1, 1};
    float size = 0, size_fade = 0, fade = 1;
};

// A flash lights with its colour times its level.
struct LightFlash {
    float x = 0, y = 0, z = 0;
    float radius = 0;
    std::uint32_t ticks = 0;  // the timeout
    float level = 1;
    float red = 1, green = 1, blue = 1;
};

enum class BeamKind : std::uint8_t { billboards = 0, ion = 1, laser = 2, current = 3, lightning = 4 };

// One group of an ion beam's segments along its holder's axis.
struct BeamGroup {
    float first = 0, step = 0;
    std::int32_t count = 0;
};

// A beam: counter is its age (the Material frame), limit its life.
struct DelayedEffectStep {
    std::uint32_t step = 0;  // the effect step's index in its list
    std::uint32_t delay = 0, counter = 0, limit = 0;
    std::string texture, material;
    script::runtime::ScriptObject* holder = nullptr;
    std::string first_point, second_point;  // of the holder's model
    EffectVec3 from, to;
    float size = 0;            // the half-width
    std::uint32_t period = 1;  // ticks per texture frame
    std::array<BeamGroup, 4> groups{};
    std::array<float, 2> direction{1, 0};  // anchored at the shooter (ion)
    float turn = 0;
    BeamKind kind = BeamKind::billboards;
};

inline constexpr std::size_t kEmitterPoints = 400;

// A ribbon: base is its start point, ranges the height, x and y jitter,
// scale the level scale it was laid at, countdown the life remaining,
// maximum the point limit and placed the points laid.
struct ParticleEmitter {
    EffectVec3 base;
    std::array<std::uint32_t, 3> ranges{};
    float scale = 1;
    std::uint32_t delay = 0, countdown = 0, placed = 0, maximum = 0;
    std::array<EffectVec3, kEmitterPoints> points{};
    std::string texture, material;
    float step = 60;  // the spacing of the points before scaling
    std::uint32_t life = 0;
    float half_width = 0;
    std::uint32_t taper_count = 0;
    float taper = 0, uv_step = 0;
    EffectVec3 direction;
    float length = 0;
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

// A mesh effect: channel 0 is its angle, channel 1 its opacity.
struct ValueAnimation {
    std::array<ValueChannel, 2> channels{};
    std::int32_t life = 0;
    std::uint32_t delay = 0, age = 0;
    std::uint8_t done = 0;
    std::string mesh, material;
    EffectVec3 position;
    float scale = 0;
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

// An attachment: first is its delay, second its life, stamp its start on
// the effect clock. The model's clip plays at the object's link point.
struct TimedStamp {
    std::uint32_t first = 0, second = 0;
    std::uint64_t stamp = 0;
    script::runtime::ScriptObject* object = nullptr;
    std::string clip, model, link;
    EffectVec3 offset;
    std::array<float, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};  // row by row
    float scale = 0;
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

// The flame a jet draws without a sprite of its own: its size (scale × age
// + add, up to range) and the colour it turns from (second) to (first).
struct AttackFlameValues {
    float scale = 1.6f, add = 8, range = 160;
    std::array<float, 3> first{255, 160, 0}, second{60, 60, 255};
};

// A flame jet: an emitter that follows named points of an object's model
// (fixed is the from point, life the timer, maximum the spread limit).
struct AnchoredEmitter {
    script::runtime::ScriptObject* object = nullptr;
    std::string first_point, second_point;
    EffectVec3 fixed;
    float offset = 0, speed = 0, spin = 0;
    EffectVec3 origin, velocity;
    float spread = 0, gravity = 0, drag = 0;
    std::uint32_t delay = 0;
    std::int32_t life = 0;
    std::uint32_t emitted = 0, maximum = 0, particle_life = 0;
    std::vector<EmitterParticle> particles;
    // What the drawing reads: a sprite of its own with its curves, or the
    // built-in flame with these values (the jet's own when given).
    std::string texture, material;
    std::uint32_t frames = 0;
    rules::MaterialChannel size_curve, alpha_curve;
    std::array<rules::MaterialChannel, 3> rgb_curves{};
    std::uint8_t additive = 0, sprite = 0;
    AttackFlameValues flame;
    std::uint8_t flame_given = 0;
};

}  // namespace halvren::world::state
