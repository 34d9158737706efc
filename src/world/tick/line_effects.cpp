/*
 * Turns beam, ribbon and flame jet steps into records appended to lists in the world state. A step
 * function first resolves a start point near the shooter or target, lets effectSegments split the
 * aim into segments, and then fills one record per segment, adding that segment's delay to the
 * step's own. The factor k scales distances and speeds. Values that can be tuned are resolved
 * while the record is built, so a record holds plain numbers. The step functions return nothing,
 * so a caller gets no word of a record that could not be added.
 */
#include "world/tick/line_effects.h"

#include <cmath>
#include <utility>

#include "app/config/tuning.h"
#include "base/memory_boundary.h"
#include "core/names/tuning_override.h"
#include "rules/adjust_value.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/tick/effect_aims.h"
#include "world/tick/flights.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;
using state::EffectVec3;

// A float as a whole number toward zero, within [0, limit]; NaN gives `nan`.
std::uint32_t wholeWithin(float value, float limit, std::uint32_t nan) {
    // NaN has to be caught first because it fails both the comparison below and the clamp.
    // Otherwise 200.7 with a limit of 180 gives 180, and 12.9 gives 12.
    if (std::isnan(value)) return nan;
    if (value <= 0.0f) return 0;
    return static_cast<std::uint32_t>(std::min(value, limit));
}

// Drops the fraction, so -3.7 becomes -3. NaN, infinities and magnitudes from 2^31 up give 0,
// because converting a float that does not fit an int32 is undefined.
std::int32_t signedWhole(float value) {
    if (!std::isfinite(value) || std::fabs(value) >= 2147483648.0f) return 0;
    return static_cast<std::int32_t>(value);
}

// The level object's actor scale, 1 when it is not above 0.
float plainActorScale(const state::World& world) {
    // A missing level object or a missing variable also counts as scale 1. A NaN value fails the
    // comparison with 0 and ends up as 1 too.
    if (world.level_object == nullptr) return 1.0f;
    static script::runtime::VarNameCache cell;
    const script::runtime::VarSlot* slot = script::runtime::cachedObjectVariable(*world.level_object, cell, "actor_scale");
    if (slot == nullptr) return 1.0f;
    const float value = script::runtime::valueAsFloat(slot->value);
    return value > 0.0f ? value : 1.0f;
}

std::array<float, 3> colourOf(config::TunableColor c) {
    return {static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue)};
}

// Builds the key for a fighter's own tuning values. In project mode with a runtime it carries
// class name, name and id; otherwise the two names stay empty and the id alone identifies the
// fighter.
classic::ObjectRowKey rowKeyOf(state::World& world, ScriptObject& fighter) {
    const std::uint32_t id = static_cast<std::uint32_t>(script::runtime::classicIdValue(fighter));
    if (world.runtime == nullptr || !rules::projectMode()) return {{}, {}, id};
    const script::runtime::ObjectIdentity who = script::runtime::objectIdentity(*world.runtime, fighter);
    return {who.className, who.name, who.classicId};
}

}  // namespace

void beamStep(state::World& world, float k, ScriptObject& shooter, const rules::BeamStep& step, EffectVec3 target) {
    const rules::BeamParams& b = step.b;
    // Without a start of its own the beam begins above the target, raised by the step's lift times
    // k.
    const EffectVec3 from = step.hasFrom ? effectAimPoint(k, shooter, step.from, target)
                                         : EffectVec3{target.x, target.y, target.z + k * step.lift};
    EffectSegmentList segments;
    std::size_t count = 1;
    // Without an end the beam is a single segment of zero length at the start point, with no extra
    // delay, so the loop below still makes one record.
    if (step.hasTo) count = effectSegments(world, k, shooter, from, step.to, target, segments);
    else segments[0] = {from, from, 0};
    for (std::size_t i = 0; i < count; ++i) {
        const EffectSegment& segment = segments[i];
        state::DelayedEffectStep beam;
        beam.texture = std::string(b.effect);
        beam.material = std::string(b.material);
        beam.first_point = std::string(b.link);
        beam.second_point = std::string(b.link2);
        beam.from = segment.from;
        beam.to = segment.to;
        // A size or duration given by the step wins over the one in the beam's parameters.
        beam.size = step.hasSize ? tunedNumberValue(step.size) : b.size;
        beam.limit = effectTicksOf(step.hasTicks ? rules::effectDelay(step.ticks) : b.left);
        beam.period = effectTicksOf(b.div);
        beam.counter = effectTicksOf(b.ticks);
        // The groups are filled from the beam's parameters first, then the step's chains overwrite
        // them from the front. A step with one chain replaces group 0 and leaves the others as
        // they were.
        for (std::size_t g = 0; g < beam.groups.size(); ++g) beam.groups[g] = {b.chains[g].start, b.chains[g].step, b.chains[g].n};
        std::size_t g = 0;
        for (const rules::BeamChain& chain : step.chains) {
            // Chains beyond the fixed number of groups are ignored; without this stop the write
            // would run past the array.
            if (g == beam.groups.size()) break;
            beam.groups[g++] = {tunedNumberValue(chain.start), chain.step, chain.n};
        }
        if (step.actor) beam.holder = &shooter;
        beam.delay = effectTicksOf(segment.delay + b.delay);
        beam.turn = b.turn;
        beam.direction = {b.dir.x, b.dir.y};
        beam.kind = static_cast<state::BeamKind>(b.kind);
        // An ion beam replaces the fixed direction with one computed per segment, from a point on
        // the shooter towards the segment's end. That point uses the level's actor scale, not k.
        if (beam.kind == state::BeamKind::ion) {
            const EffectVec3 m = aimPointOf(shooter, plainActorScale(world), {220.0f, 10.0f, 530.0f});
            const std::array<float, 2> d = facingDirection(shooter, {m.x, m.y}, {segment.to.x, segment.to.y});
            // Rotates the facing direction by the turn in radians: (1, 0) with a turn of pi/2
            // becomes (0, 1).
            const float c = std::cos(b.turn), s = std::sin(b.turn);
            beam.direction = {d[0] * c - d[1] * s, d[0] * s + d[1] * c};
        }
        // The record is moved from here, so it must be complete before this call.
        appendEffectRecord(world.effect_steps, std::move(beam));
    }
}

void ribbonStep(state::World& world, float k, ScriptObject& shooter, const rules::RibbonStep& step, EffectVec3 target) {
    const rules::RibbonLook& look = step.look;
    const EffectVec3 from = effectAimPoint(k, shooter, step.from, target);
    EffectSegmentList segments;
    const std::size_t count = effectSegments(world, k, shooter, from, step.to, target, segments);
    for (std::size_t i = 0; i < count; ++i) {
        const EffectSegment& segment = segments[i];
        const EffectVec3 d{segment.to.x - segment.from.x, segment.to.y - segment.from.y, segment.to.z - segment.from.z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A segment without length has no direction, and the division by length below would give
        // NaN, so it gets no ribbon.
        if (length == 0.0f) continue;
        (void)withMemoryBoundary([&]() -> Status {
            state::ParticleEmitter& ribbon = world.particle_emitters.emplace_back();
            ribbon.texture = std::string(look.effect);
            ribbon.material = std::string(look.material);
            ribbon.step = look.step;
            ribbon.maximum = effectTicksOf(look.maxPoints);
            ribbon.life = effectTicksOf(look.life);
            for (std::size_t r = 0; r < 3; ++r) ribbon.ranges[r] = effectTicksOf(look.jitter[r]);
            ribbon.half_width = look.width;
            ribbon.taper_count = effectTicksOf(look.taperN);
            ribbon.taper = look.taper;
            ribbon.uv_step = look.uvStep;
            ribbon.base = segment.from;
            // Direction and length are kept apart: a segment from (0, 0, 0) to (3, 4, 0) gives
            // direction (0.6, 0.8, 0) and length 5.
            ribbon.direction = {d.x / length, d.y / length, d.z / length};
            ribbon.length = length;
            ribbon.scale = k;
            ribbon.placed = 0;
            // Copies the life set above, so it has to come after that assignment.
            ribbon.countdown = ribbon.life;
            ribbon.delay = effectTicksOf(segment.delay + step.delay);
            return {};
        });
    }
}

void emitterStep(state::World& world, float k, ScriptObject& shooter, const rules::EmitterStep& step, EffectVec3 target,
                 ScriptObject* overrideFighter) {
    const EffectVec3 from = effectAimPoint(k, shooter, step.at, target);
    EffectSegmentList segments;
    const std::size_t count = effectSegments(world, k, shooter, from, step.aim, target, segments);
    // Read once before the loop, so the jets of one step share the same tuned values.
    const float ahead = tunedNumberValue(step.ahead), speed = tunedNumberValue(step.speed), timer = tunedNumberValue(step.timer);
    const float spread = tunedNumberValue(step.max), life = tunedNumberValue(step.life);
    state::AttackFlameValues flame;
    bool given = false;
    // The flame values are looked up just when an override fighter is passed. Otherwise the jets
    // get default values, and flame_given stays 0 to tell the two cases apart.
    if (overrideFighter != nullptr) {
        const classic::ObjectRowKey key = rowKeyOf(world, *overrideFighter);
        flame = attackFlameValues(&key);
        given = true;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const EffectSegment& segment = segments[i];
        EffectVec3 u{segment.to.x - segment.from.x, segment.to.y - segment.from.y, segment.to.z - segment.from.z};
        const float n = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
        // Makes u a unit vector. With zero length it stays zero, and the jet is still added,
        // starting at the segment's start with no velocity.
        if (n > 0.0f) u = {u.x / n, u.y / n, u.z / n};
        (void)withMemoryBoundary([&]() -> Status {
            state::AnchoredEmitter& jet = world.anchored_emitters.emplace_back();
            jet.object = &shooter;
            jet.first_point = std::string(step.link);
            jet.second_point = std::string(step.link2);
            jet.fixed = segment.from;
            // Offset and speed are stored as scaled numbers and also worked into the origin and
            // velocity vectors. With k = 2, ahead = 10 and u = (1, 0, 0), the origin lies 20 units
            // along x from the segment's start.
            jet.offset = ahead * k;
            jet.speed = speed * k;
            jet.spin = step.rot;
            jet.origin = {segment.from.x + u.x * ahead * k, segment.from.y + u.y * ahead * k, segment.from.z + u.z * ahead * k};
            jet.velocity = {u.x * speed * k, u.y * speed * k, u.z * speed * k};
            jet.spread = step.spread;
            jet.gravity = step.gravity;
            jet.drag = step.drag;
            // The life may be negative, unlike the two values below, which are held at 0 or above.
            jet.life = signedWhole(timer);
            jet.maximum = wholeWithin(spread, 180.0f, 180);
            // The limit is the largest float below 2^32, so the conversion to an unsigned 32-bit
            // number cannot overflow. NaN gives 0 here but 180 for the spread.
            jet.particle_life = wholeWithin(life, 4294967040.0f, 0);
            jet.delay = effectTicksOf(segment.delay + step.delay);
            jet.texture = std::string(step.look.sprite);
            jet.frames = effectTicksOf(step.look.frames);
            jet.size_curve = step.look.size;
            jet.alpha_curve = step.look.alpha;
            for (std::size_t c = 0; c < 3; ++c) jet.rgb_curves[c] = step.look.rgb[c];
            jet.additive = step.look.add ? 1 : 0;
            jet.sprite = step.look.present ? 1 : 0;
            jet.material = std::string(step.material);
            jet.flame = flame;
            jet.flame_given = given ? 1 : 0;
            return {};
        });
    }
}

state::AttackFlameValues attackFlameValues(const classic::ObjectRowKey* key) {
    state::AttackFlameValues v;
    const auto colour = [&](std::string_view name, std::array<float, 3> fallback) {
        // Without a key the fighter lookup is skipped and the global tunable decides. An override
        // of another kind than colour is passed over in the same way.
        if (key != nullptr) {
            const core::TuningOverride own = core::fighterTuningOverride(name, *key);
            // The colour is packed with its first channel in the low byte: 0x00A0FF unpacks to
            // 255, 160, 0.
            if (own.found && own.kind == core::OverrideKind::colour)
                return std::array<float, 3>{float(own.bits & 0xFF), float((own.bits >> 8) & 0xFF), float((own.bits >> 16) & 0xFF)};
        }
        // The fallbacks must lie within 0 to 255 to survive the narrowing to bytes.
        const config::TunableColor d{static_cast<std::uint8_t>(fallback[0]), static_cast<std::uint8_t>(fallback[1]),
                                     static_cast<std::uint8_t>(fallback[2])};
        return colourOf(config::tunableColor(name, d));
    };
    // An integer override is taken as it is, whatever `whole` says. A real one loses its fraction
    // when `whole` is set, so 8.9 counts as 8.
    const auto number = [&](std::string_view name, float fallback, bool whole) {
        if (key != nullptr) {
            const core::TuningOverride own = core::fighterTuningOverride(name, *key);
            if (own.found && own.kind == core::OverrideKind::integer) return static_cast<float>(own.intValue());
            if (own.found && own.kind == core::OverrideKind::real)
                return whole ? static_cast<float>(signedWhole(own.floatValue())) : own.floatValue();
        }
        // The same flag picks which global tunable is read, integer or float, so it must match how
        // the name is defined there.
        return whole ? static_cast<float>(config::tunableInt(name, static_cast<std::int32_t>(fallback)))
                     : config::tunableFloat(name, fallback);
    };
    v.first = colour("attack_flame_col", {255, 160, 0});
    v.second = colour("attack_flame_col2", {60, 60, 255});
    v.scale = number("attack_flame_scale", 1.6f, false);
    v.add = number("attack_flame_add", 8, true);
    v.range = number("attack_flame_range", 160, true);
    return v;
}

}  // namespace halvren::world
