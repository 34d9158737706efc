/*
 * Advances a world's timed effects by one tick: light flashes, particles, morphs, projectiles,
 * trails, billboards and the screen shake. ageWorldEffects walks the lists in a fixed order, and
 * ageList drops a record once its step function answers false. Projectiles age before trails
 * because a flight writes its position into the trail carrying its id. Random values are taken
 * through draw(), so changing the number or order of draws changes the values later steps receive.
 * positionAnchoredEmitters is a separate entry that refreshes where anchored emitters spawn
 * particles and with what velocity; the ageing pass then uses those values.
 */
#include "world/tick/effect_ageing.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <optional>

#include "app/config/tuning.h"
#include "base/program_random.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "world/state/effects/flights.h"
#include "world/view/model_services.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;
using state::EffectVec3;

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kTickSeconds = 1.0f / 30.0f;

// Steps every record once, in order; a record whose step answers false
// leaves the list, the others move down with their order kept.
template <class T, class Step>
void ageList(std::vector<T>& list, Step step) {
    // The step holds a reference into this list, so it must not add to or remove from it; adding
    // to another list, as projectiles do with light flashes, is fine.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!step(list[i])) continue;
        // Skipping the move while nothing has been dropped avoids moving a record onto itself,
        // which could empty the vectors it owns.
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
}

std::uint32_t draw() { return static_cast<std::uint32_t>(programRandomDraw()); }

// A named point of the object's model at its current frame, in world space.
// Stands in for the actor animation's own lookup until that lands.
std::optional<EffectVec3> meshmorphEffectPoint(const state::World& world, ScriptObject& object, std::string_view name) {
    const data::Model* model = actorModel(world, object);
    if (model == nullptr) return std::nullopt;
    const std::uint32_t frame = object.engine != nullptr ? modelClipFrame(*object.engine, *model) : 0;
    const std::optional<std::array<float, 3>> p = data::modelPointNamed(*model, frame, name);
    if (!p) return std::nullopt;
    const float s = modelSize(*model) * levelActorScale(world) * (object.engine != nullptr ? object.engine->scale : 1.0f);
    const script::runtime::VarSlot* angle = script::runtime::angleSlot(object);
    // A quarter turn comes off the script angle before the engine's angle is added: with a script
    // angle of pi/2 and an engine angle of 0, the point's first component runs along world x.
    const float a = (angle != nullptr ? script::runtime::valueAsFloat(angle->value) : 0.0f) - std::numbers::pi_v<float> / 2.0f +
                    (object.engine != nullptr ? object.engine->angle : 0.0f);
    // The model's middle component is its height and goes straight to world z; only the other two
    // are rotated.
    const float u = (*p)[0] * s, h = (*p)[1] * s, w = (*p)[2] * s;
    const script::runtime::Point3 at = script::runtime::positionOf(object);
    const float c = std::cos(a), n = std::sin(a);
    return EffectVec3{at.x + c * u - n * w, at.y + n * u + c * w, at.z + h};
}

bool inPlay(const ScriptObject* object) {
    return object != nullptr && object->active != 0 && (object->engine == nullptr || object->engine->disabled == 0);
}

EffectVec3 minus(EffectVec3 a, EffectVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float length(EffectVec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
bool finite(EffectVec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Into [0, w): a negative remainder gets w added and is taken again.
float wrapInto(float value, float w) {
    float r = std::fmod(value, w);
    // With w 3, -1 becomes 2. A tiny negative remainder plus w can round to w itself, and the
    // second fmod turns that into 0, keeping the range half open.
    if (r < 0.0f) r = std::fmod(r + w, w);
    // A w of 0 makes fmod return NaN, which reads as 0 here.
    return std::isfinite(r) ? r : 0.0f;
}

bool ageFlash(state::LightFlash& flash) {
    // A flash with 3 ticks survives two passes and leaves on the third. Flashes age before
    // projectiles, so one added by a flight is first aged on the next call.
    if (flash.ticks < 2) return false;
    --flash.ticks;
    return true;
}

bool ageEffectStep(state::DelayedEffectStep& step) {
    if (step.delay > 0) {
        --step.delay;
        return true;
    }
    ++step.counter;
    // With no delay and a limit of 3 counted from 0, the step answers true twice and false on the
    // third pass.
    return step.counter < step.limit;
}

// A range of 0 would divide by zero, so it yields 0 and consumes no draw; otherwise the result is
// 0 to range - 1.
std::uint32_t spreadDraw(std::uint32_t range) { return range == 0 ? 0u : draw() % range; }

bool ageEmitter(state::ParticleEmitter& emitter, std::uint32_t cap) {
    if (emitter.delay > 0) {
        --emitter.delay;
    } else {
        if (emitter.countdown > 0) --emitter.countdown;
        // At most one point is placed per pass. This is the only bound on the index, so points
        // must have room for the smaller of maximum and cap.
        if (emitter.placed < std::min(emitter.maximum, cap)) {
            // Separate statements fix the draw order; the first draw feeds z, the second x and the
            // third y.
            const float d1 = static_cast<float>(spreadDraw(emitter.ranges[0]));
            const float d2 = static_cast<float>(spreadDraw(emitter.ranges[1]));
            const float d3 = static_cast<float>(spreadDraw(emitter.ranges[2]));
            const EffectVec3& b = emitter.base;
            emitter.points[emitter.placed] = {b.x + emitter.scale * d2, b.y + emitter.scale * d3, b.z + emitter.scale * d1};
            ++emitter.placed;
        }
    }
    return !(emitter.delay == 0 && emitter.countdown == 0);
}

// At a step of 14, a level rising from 0 reaches 255 on the 19th pass, where 266 is cut to 255.
std::int32_t morphLevelStep() { return std::clamp(config::tunableInt("morf_add", 14), 0, 255); }

bool ageMorph(state::MorphState& morph) {
    const float floor = config::tunableFloat("morf_gr", 0.6f);
    // Growth swings between the floor and 1: passing either end pins it there and reverses the
    // step.
    morph.growth += morph.growth_step;
    if (morph.growth > 1.0f) {
        morph.growth = 1.0f;
        morph.growth_step = -morph.growth_step;
    } else if (morph.growth < floor) {
        morph.growth = floor;
        morph.growth_step = -morph.growth_step;
    }
    // Parts come on one at a time, on ticks 0, 4, 8 and so on. This and the motion below also run
    // during the delay, which holds back only life, level and age.
    if (morph.ticks % 4 == 0) {
        for (state::MorphPart& part : morph.parts)
            if (part.on == 0) {
                part.on = 1;
                break;
            }
    }
    ++morph.ticks;
    for (state::MorphPart& part : morph.parts) {
        if (part.on == 0) continue;
        part.phase = wrapInto(part.phase + part.speed, kTwoPi);
        // The offset takes the drift from before this tick's acceleration, so swapping these two
        // lines would shift the path.
        part.offset += part.drift;
        part.drift += morph.drift_acceleration;
    }
    if (morph.delay > 0) {
        --morph.delay;
        return true;
    }
    // Life is tested before it is lowered, so a life of 2 ends on the third pass after the delay.
    if (morph.life < 1) morph.done = 1;
    --morph.life;
    morph.level = std::min(morph.level + morphLevelStep(), 255);
    ++morph.age;
    if (morph.done == 0) return true;
    // The object's pending change waits for it to stand idle (the level update).
    if (morph.object != nullptr && morph.object->engine != nullptr) morph.object->engine->morph_finished = 1;
    return false;
}

void stepChannel(state::ValueChannel& channel) {
    float v = channel.value + channel.speed;
    if (v < channel.lower) v = channel.lower;
    if (v > channel.upper) v = channel.upper;
    // Wrapping follows the clamp: with upper and wrap both 360, a value held at 360 becomes 0.
    if (channel.wrap != 0.0f) v = wrapInto(v, channel.wrap);
    channel.value = v;
}

bool ageValueAnimation(state::ValueAnimation& anim) {
    if (anim.delay > 0) {
        --anim.delay;
    } else {
        ++anim.age;
        for (state::ValueChannel& channel : anim.channels) stepChannel(channel);
        // Life drops before the flip test, so from life 10 a flip of 4 reverses the speed on the
        // sixth pass, after that pass's step used the old speed.
        if (anim.life > 0) --anim.life;
        for (state::ValueChannel& channel : anim.channels)
            if (channel.flip != 0 && channel.flip == anim.life) channel.speed = -channel.speed;
    }
    const state::ValueChannel& a = anim.channels[0];
    const state::ValueChannel& b = anim.channels[1];
    // The end test also runs during the delay, so an animation with life 0 leaves at once. Only
    // the first two channels have thresholds that can end it.
    const bool ended = (b.thresholded != 0 && b.value < b.threshold) || anim.life == 0 ||
                       (a.thresholded != 0 && a.value < a.threshold) || anim.done != 0;
    return !ended;
}

// Moves on a sway angle that turns back at +-0.2; the counters count the stops there.
void sway(float& angle, float& speed, std::array<std::uint8_t, 2>* frames) {
    angle += speed;
    if (angle > 0.2f || angle < -0.2f) {
        angle = angle > 0.0f ? 0.2f : -0.2f;
        speed = -speed;
    }
    if (frames == nullptr) return;
    // Exact comparison works because a stop assigns this same literal; each counter cycles through
    // 0, 1 and 2.
    if (angle == 0.2f) (*frames)[0] = static_cast<std::uint8_t>(((*frames)[0] + 1) % 3);
    else if (angle == -0.2f) (*frames)[1] = static_cast<std::uint8_t>(((*frames)[1] + 1) % 3);
}

void holdProjectiles(state::World& world) {
    for (state::Projectile& flight : world.projectiles) {
        // Only flights still waiting to launch follow their holder, at the midpoint of two model
        // points. If either point cannot be found, the flight keeps its last position.
        if (flight.launch_delay == 0 || flight.holder == nullptr || flight.finished != 0) continue;
        const auto a = meshmorphEffectPoint(world, *flight.holder, flight.hold_first);
        const auto b = meshmorphEffectPoint(world, *flight.holder, flight.hold_second);
        if (!a || !b) continue;
        flight.position = {(a->x + b->x) / 2.0f, (a->y + b->y) / 2.0f, (a->z + b->z) / 2.0f};
    }
}

void moveFlight(state::Projectile& flight) {
    if (flight.launch_delay > 0) {
        // The wait's last tick fixes start and direction from the held position, which
        // holdProjectiles has just refreshed; flights without tumble keep the values they had.
        // Movement starts on the next pass.
        if (--flight.launch_delay == 0 && flight.tumble != 0) {
            flight.start = flight.position;
            const EffectVec3 d = minus(flight.target, flight.position);
            const float n = length(d);
            // A flight already at its target has no direction to normalise, so it takes the x axis
            // instead of dividing by zero.
            flight.direction = n > 0.0f ? EffectVec3{d.x / n, d.y / n, d.z / n} : EffectVec3{1, 0, 0};
        }
        return;
    }
    const float scale = flight.step_unit;
    if (flight.arc != 0) {
        flight.flight_time += kTickSeconds;
        // Capping the time ends the arc exactly at its duration: at 0.05 seconds, the second pass
        // uses 0.05 rather than 0.067. Positions are computed from the start, so rounding in them
        // does not build up.
        const float t = std::min(flight.flight_time, flight.flight_duration);
        const float g = state::arcGravity();
        flight.position.x = flight.start.x + flight.direction.x * flight.speed * t * scale;
        flight.position.y = flight.start.y + flight.direction.y * flight.speed * t * scale;
        flight.position.z = flight.start.z + (flight.vertical_speed * t - 0.5f * g * t * t) * scale;
        if (flight.flight_time >= flight.flight_duration) flight.finished = 1;
        return;
    }
    flight.position.x += flight.speed * flight.direction.x * scale;
    flight.position.y += flight.speed * flight.direction.y * scale;
    flight.position.z += flight.speed * flight.direction.z * scale;
    if (flight.acceleration != 0.0f && flight.age >= flight.acceleration_delay) {
        // The raised speed takes effect on the next pass, as this pass has already moved.
        flight.speed += flight.acceleration;
        if (flight.max_speed > 0.0f) flight.speed = std::min(flight.speed, flight.max_speed);
    }
    const EffectVec3 covered = minus(flight.position, flight.start);
    const float along = covered.x * flight.direction.x + covered.y * flight.direction.y + covered.z * flight.direction.z;
    // Progress is measured along the direction, so overshooting counts as arrival: at speed 4 and
    // scale 1 towards a target 10 away, the third pass reaches 12 and snaps back to the target.
    if (along >= length(minus(flight.target, flight.start))) {
        flight.position = flight.target;
        // A landed flight stops moving but stays in the list; a finished one is dropped on the
        // next pass.
        if (flight.stays != 0) flight.landed = 1;
        else flight.finished = 1;
    }
}

void feedTrail(state::World& world, const state::Projectile& flight) {
    for (state::Trail& trail : world.trails) {
        if (trail.projectile != flight.id || trail.detached != 0) continue;
        // Resetting idle before ageTrail raises it keeps a trail alive as long as its flight feeds
        // it.
        trail.idle = 0;
        if (world.effect_tick % static_cast<std::uint64_t>(std::max(trail.step, 1)) == 0) {
            const float back = flight.trail_back * flight.trail_scale;
            trail.last = {flight.position.x - flight.direction.x * back, flight.position.y - flight.direction.y * back,
                          flight.position.z - flight.direction.z * back};
            // The head steps backwards through the ring, so the newest point sits at the head and
            // older ones follow at rising indices. Slot 0 wraps to the last.
            trail.head = static_cast<std::uint8_t>(trail.head == 0 ? state::kTrailPoints - 1 : trail.head - 1);
            trail.ring[trail.head] = trail.last;
            if (trail.fill < trail.point_count) ++trail.fill;
        }
        if (flight.finished != 0) trail.detached = 1;
        return;
    }
}

bool ageProjectile(state::World& world, state::Projectile& flight, bool projectMode) {
    // The pass that finishes a flight still keeps it, so its arrived mark and final position stay
    // readable until the next pass.
    if (flight.finished != 0) return false;
    ++flight.age;
    flight.roll += flight.rotation_speed;
    if (flight.tumble != 0) {
        if (flight.size_factor < 0.9f) {
            flight.size[0] += 0.02f;
            flight.size[1] += 0.025f;
            flight.size_factor += 1.0f / 30.0f;
        }
        sway(flight.sway, flight.sway_speed, &flight.sway_frames);
        sway(flight.sway2, flight.sway2_speed, nullptr);
    }
    if (flight.fade_in > 0.0f) flight.alpha = std::min(flight.alpha + flight.fade_in, 1.0f);
    if (flight.landed == 0) moveFlight(flight);
    // A flight thrown off by values the arc cannot use goes no further.
    if (!finite(flight.position)) flight.finished = 1;
    if (flight.finished != 0) flight.arrived = 1;
    if (flight.landed != 0) flight.resting = 1;
    if (!flight.trail_texture.empty()) feedTrail(world, flight);
    if (flight.light_range > 0.0f)
        state::addLightFlash(world.light_flashes,
                             {flight.position.x, flight.position.y, flight.position.z, flight.light_range, 1, flight.light_level},
                             projectMode);
    return true;
}

bool ageTrail(state::Trail& trail, std::uint64_t effectTick) {
    ++trail.idle;
    // An unfed trail whose idle is 0 ends on the 36th pass.
    if (trail.idle > 35) trail.done = 1;
    // Once detached, the trail repeats its last point at the head, pushing older points out of the
    // drawn count until point_count repeats have collapsed it.
    if (trail.detached != 0 && effectTick % static_cast<std::uint64_t>(std::max(trail.step, 1)) == 0) {
        trail.head = static_cast<std::uint8_t>(trail.head == 0 ? state::kTrailPoints - 1 : trail.head - 1);
        trail.ring[trail.head] = trail.last;
        if (++trail.shrink >= trail.point_count) trail.done = 1;
    }
    const float f = trail.jitter * trail.scale;
    for (std::uint32_t n = 0, at = trail.head; n < trail.point_count; ++n, at = (at + 1) % state::kTrailPoints) {
        // Three draws are taken per point even when jitter is 0. Offsets run from -128 to 127
        // times f and add up in the ring from pass to pass.
        const float r1 = static_cast<float>(draw() % 256), r2 = static_cast<float>(draw() % 256),
                    r3 = static_cast<float>(draw() % 256);
        trail.ring[at].x += f * (r3 - 128.0f);
        trail.ring[at].y += f * (r2 - 128.0f);
        trail.ring[at].z += f * (r1 - 128.0f);
    }
    return trail.done == 0;
}

bool ageBillboard(state::EffectInstance& effect) {
    if (effect.delay > 0) {
        --effect.delay;
    } else if (effect.fade_step > 0.0f) {
        // Fading effects do not advance frames: alpha rises past 1, turns, and the effect ends
        // once it falls below 0.
        effect.alpha += effect.fading_out != 0 ? -effect.fade_step : effect.fade_step;
        if (effect.alpha > 1.0f) effect.fading_out = 1;
    } else {
        // The minimum of 0.01 lets an effect with zero or negative speed still move towards its
        // last frame.
        effect.frame += std::max(effect.speed, 0.01f);
    }
    const float frame = std::isfinite(effect.frame) ? std::trunc(effect.frame) : 0.0f;
    return !((effect.fading_out != 0 && effect.alpha < 0.0f) || frame >= static_cast<float>(effect.frame_count));
}

bool ageStamp(state::TimedStamp& stamp, std::uint64_t effectTick) {
    if (stamp.first > 0) {
        // With first 2 and second 3, the tick is recorded on the second pass and the record leaves
        // on the fifth.
        if (--stamp.first == 0) stamp.stamp = effectTick;
    } else if (stamp.second > 0) {
        --stamp.second;
    }
    return !(stamp.first == 0 && stamp.second == 0);
}

void stepParticle(state::GroupParticle& p, std::int32_t rate, std::int32_t restTime) {
    // Zero means this counter has not started. Landing sets it to 1, so with a rest time of 40 it
    // kills the particle on the 39th pass after landing.
    if (p.first > 0 && ++p.first >= restTime) {
        p.dead = 1;
        return;
    }
    if (p.second > 0) {
        p.second += rate;
        if (p.second >= restTime) {
            p.dead = 1;
            return;
        }
    }
    if (p.rest > 0) {
        if (p.rest >= restTime) p.dead = 1;
        else ++p.rest;
        return;
    }
    p.x += p.vx;
    p.y += p.vy;
    // Subtracting half of the 0.8 lost per tick places the particle on the true parabola: a vz of
    // 4 raises it by 3.6 and leaves 3.2.
    p.height += p.vz - 0.4f;
    p.vz -= 0.8f;
    p.decay *= 0.98f;
    if (p.height <= 0.0f) {
        p.rest = 1;
        p.first = 1;
        p.height = 0.0f;
    }
}

bool ageGroup(state::ParticleGroup& group, std::int32_t restTime) {
    const std::uint32_t count = std::min<std::uint32_t>(group.count, state::kGroupParticles);
    bool alive = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        state::GroupParticle& p = group.particles[i];
        if (p.dead != 0) continue;
        // Set before the step, so a group whose last particle dies now is kept until the next
        // pass.
        alive = true;
        stepParticle(p, group.rate, restTime);
    }
    return alive;
}

bool ageCounter(state::EffectCounter& counter) {
    ++counter.age;
    // A countdown of 0 means no end; a countdown of 1 removes the counter on this pass.
    if (counter.countdown == 0) return true;
    return --counter.countdown != 0;
}

// Grows the particle list by half and five when full; a particle that finds no room is dropped.
void emitParticle(state::AnchoredEmitter& emitter) {
    state::EmitterParticle p{emitter.origin, emitter.velocity, 0};
    if (emitter.spread != 0.0f) {
        const float speed = length(emitter.velocity);
        // The draw gives a factor from -1 to 1 in steps of 0.001, scaled by the spread and the
        // speed, separately for x, y and z.
        for (float* component : {&p.velocity.x, &p.velocity.y, &p.velocity.z})
            *component += emitter.spread * speed * (-1.0f + static_cast<float>(draw() % 2001) / 1000.0f);
    }
    // Counted before the allocation, so a dropped particle still uses up one of the emitter's
    // maximum.
    ++emitter.emitted;
    std::vector<state::EmitterParticle>& list = emitter.particles;
    try {
        // A full list of 8 grows to room for 17: 8 + 4 + 5.
        if (list.size() == list.capacity()) list.reserve(list.size() + (list.size() + 1) / 2 + 5);
        list.push_back(p);
    } catch (const std::bad_alloc&) {
    }
}

bool ageAnchoredEmitter(state::AnchoredEmitter& emitter) {
    if (emitter.delay > 0) {
        --emitter.delay;
        return true;
    }
    const std::int32_t life = emitter.life--;
    // The value before the decrement is tested, so a life of 3 emits on two passes. A new particle
    // already moves in the same pass.
    if (life >= 2 && emitter.emitted < emitter.maximum) emitParticle(emitter);
    ageList(emitter.particles, [&](state::EmitterParticle& p) {
        p.position.x += p.velocity.x;
        p.position.y += p.velocity.y;
        p.position.z += p.velocity.z;
        if (emitter.gravity != 0.0f) p.velocity.z -= emitter.gravity;
        if (emitter.drag != 0.0f) {
            const float keep = 1.0f - emitter.drag;
            p.velocity = {p.velocity.x * keep, p.velocity.y * keep, p.velocity.z * keep};
        }
        ++p.age;
        return p.age < emitter.particle_life;
    });
    // The emitter outlasts its own life until its remaining particles have expired.
    return !(emitter.particles.empty() && emitter.life < 1);
}

void stepScreenShake(state::World& world) {
    if (world.earthquake_ticks > 0) {
        // Offsets range from 0 to 5, and from 0 to 3 during the last ten ticks.
        const std::uint32_t k = world.earthquake_ticks < 11 ? 4u : 6u;
        --world.earthquake_ticks;
        world.shake_x = static_cast<float>(draw() % k);
        world.shake_y = static_cast<float>(draw() % k);
        return;
    }
    world.shake_x = world.shake_y = 0.0f;
}

std::int32_t particleRestTime() { return std::max(config::tunableInt("particle_rest_time", 40), 1); }

}  // namespace

void positionAnchoredEmitters(state::World& world) {
    for (state::AnchoredEmitter& emitter : world.anchored_emitters) {
        // A skipped emitter keeps its previous origin and velocity, and ageAnchoredEmitter goes on
        // emitting with them.
        if (!inPlay(emitter.object)) continue;
        const auto first = meshmorphEffectPoint(world, *emitter.object, emitter.first_point);
        if (!first) continue;
        // With one named point the direction runs from the fixed position to it; with two it runs
        // from the first to the second.
        EffectVec3 a = emitter.fixed, b = *first;
        if (!emitter.second_point.empty()) {
            const auto second = meshmorphEffectPoint(world, *emitter.object, emitter.second_point);
            if (!second) continue;
            a = *first;
            b = *second;
        }
        const EffectVec3 d = minus(b, a);
        const float n = length(d);
        // Written as a negation so that a NaN length is skipped along with points too close to
        // give a direction.
        if (!(n >= 0.0001f)) continue;
        EffectVec3 dir{d.x / n, d.y / n, d.z / n};
        if (emitter.spin != 0.0f) {
            // Spin turns the direction about the vertical axis only, leaving its z unchanged.
            const float c = std::cos(emitter.spin), s = std::sin(emitter.spin);
            dir = {c * dir.x - s * dir.y, s * dir.x + c * dir.y, dir.z};
        }
        emitter.origin = {a.x + dir.x * emitter.offset, a.y + dir.y * emitter.offset, a.z + dir.z * emitter.offset};
        emitter.velocity = {dir.x * emitter.speed, dir.y * emitter.speed, dir.z * emitter.speed};
    }
}

void ageWorldEffects(state::World& world) {
    const bool project = rules::projectMode();
    holdProjectiles(world);
    // Raised before the lists run, so feedTrail, ageTrail and ageStamp work with the same tick
    // number.
    ++world.effect_tick;
    ageList(world.light_flashes, ageFlash);
    ageList(world.effect_steps, ageEffectStep);
    const std::uint32_t cap = project ? 400u : 100u;
    ageList(world.particle_emitters, [&](state::ParticleEmitter& e) { return ageEmitter(e, cap); });
    ageList(world.morphs, ageMorph);
    ageList(world.value_animations, ageValueAnimation);
    ageList(world.projectiles, [&](state::Projectile& p) { return ageProjectile(world, p, project); });
    const std::uint64_t tick = world.effect_tick;
    ageList(world.trails, [&](state::Trail& t) { return ageTrail(t, tick); });
    ageList(world.effects, ageBillboard);
    ageList(world.timed_stamps, [&](state::TimedStamp& s) { return ageStamp(s, tick); });
    const std::int32_t restTime = particleRestTime();
    ageList(world.particle_groups, [&](state::ParticleGroup& g) { return ageGroup(g, restTime); });
    ageList(world.effect_counters, ageCounter);
    ageList(world.anchored_emitters, ageAnchoredEmitter);
    stepScreenShake(world);
}

}  // namespace halvren::world
