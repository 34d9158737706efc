/*
 * Advances an actor by one tick: it clocks the current animation and its crossfade, steps the
 * alpha fades, turns the actor, walks it along its route and chooses what plays when a clip runs
 * out. State is kept in the WorldObject behind the script object's engine pointer, while position
 * and angle are read from and written to the script object. Animations are switched through
 * playActorAnim, which resets the per-animation fields, so callers set hold, repeats and the async
 * flag after it. animateActor fixes the order of the steps, with the end-of-clip check last.
 */
#include "world/tick/actor_anim.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/config/tuning.h"
#include "base/program_random.h"
#include "base/text.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "world/objects/block_appliers.h"
#include "world/view/model_services.h"
#include "world/tick/walk_route.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;
using script::runtime::VarSlot;

constexpr float kPi = std::numbers::pi_v<float>;
// justifyOnModel in actor_orders.cpp derives its blend weight from a literal 10 that matches this
// length, so the two must change together.
constexpr std::int32_t kCrossfadeTicks = 10;

// Into (-pi, pi]; a value that is not finite becomes 0.
float wrapAngle(float angle) {
    if (!std::isfinite(angle)) return 0.0f;
    // The remainder is taken to the nearest multiple, so it already lies in [-pi, pi] and only the
    // lower end needs moving: 3.5 becomes 3.5 - 6.283 = -2.783.
    float a = std::remainder(angle, 2.0f * kPi);
    if (a <= -kPi) a += 2.0f * kPi;
    return a;
}

float floatVar(ScriptObject& object, script::runtime::VarNameCache& cache, std::string_view name) {
    const VarSlot* slot = script::runtime::cachedObjectVariable(object, cache, name);
    return slot != nullptr ? script::runtime::valueAsFloat(slot->value) : 0.0f;
}

float turnSpeedOf(ScriptObject& object) {
    static script::runtime::VarNameCache cache;
    const float step = floatVar(object, cache, "turn_speed");
    // The comparison is also false for NaN, so a missing, zero, negative or NaN speed gives 0.1
    // radians a tick; a step of 0 would never finish a turn.
    return step > 0.0f ? step : 0.1f;
}

void writeAngle(ScriptObject& object, float angle) {
    if (VarSlot* slot = script::runtime::angleSlot(object)) script::runtime::setFloatByKind(*slot, angle);
}

// A route is live while nextPoint still indexes a point, so an empty route counts as not walking.
bool walking(const state::WorldObject& record) { return record.walk_route.nextPoint < record.walk_route.points.size(); }

bool lookHas(const state::WorldObject& record, std::string_view name) {
    for (const state::AnimSlot& slot : record.anim_slots)
        if (text::equalsNoCase(slot.slot, name)) return true;
    return false;
}

// Replaces an infinite or NaN value with 0 in place and reports whether it was finite.
bool finiteOr(float& value) {
    if (std::isfinite(value)) return true;
    value = 0.0f;
    return false;
}

// The route ends: cleared, the walk animation back to "walk".
void endRoute(state::WalkRoute& route) {
    clearRouteForWalk(route);
    route.pathWalk = 0;
    route.walkAnim = "walk";
}

void playWalkAnimation(state::World& world, ScriptObject& object, state::WorldObject& record) {
    playActorAnim(world, object, resolveAnimName(record, record.walk_route.walkAnim), 1, 0);
    // Set after the call because playActorAnim clears hold; a nonzero walk_loop makes clipFrameOf
    // run the clip backwards.
    record.hold = record.walk_loop;
}

// The walker's facing toward route point i.
void faceRoutePoint(state::World& world, ScriptObject& object, state::WorldObject& record, std::size_t i,
                    script::runtime::Point3 at) {
    const state::WalkRoute& route = record.walk_route;
    const state::WalkPoint& point = route.points[i];
    // The facing is measured from the anchor, which walkRoute moves to each point it reaches, and
    // not from the current position. Clearing turned makes walkRoute turn on the spot before it
    // takes a step.
    if (record.turn_first != 0) {
        record.walk_facing = std::atan2(point.y - record.anchor_y, point.x - record.anchor_x);
        record.turned = 0;
        const float diff = std::fabs(wrapAngle(record.walk_facing - angleValueOf(object)));
        if (lookHas(record, "stepping") && diff > 0.1f)
            playActorAnim(world, object, resolveAnimName(record, "stepping"), 1, 0);
        return;
    }
    float facing = std::atan2(point.y - at.y, point.x - at.x);
    const auto tagged = [&](std::size_t k) { return k < route.linkTags.size() && route.linkTags[k].present != 0; };
    // With no link tag at either end of the next leg, the actor may aim along that leg at once if
    // this needs no larger turn. At angle 0, with the point at 0.8 and the next leg at 0.3, it
    // faces 0.3.
    if (i + 1 < route.points.size() && !tagged(i) && !tagged(i + 1)) {
        const state::WalkPoint& next = route.points[i + 1];
        const float nextFacing = std::atan2(next.y - point.y, next.x - point.x);
        const float current = angleValueOf(object);
        if (std::fabs(wrapAngle(nextFacing - current)) <= std::fabs(wrapAngle(facing - current))) facing = nextFacing;
    }
    record.walk_facing = facing;
}

void walkRoute(state::World& world, ScriptObject& object, state::WorldObject& record) {
    state::WalkRoute& route = record.walk_route;
    // walk_held is set when a queued animation starts at a route point, and endAnimation clears
    // it, so the walk waits for that clip.
    const bool held = record.walk_held != 0 && record.anim_blocking != 0;
    if (!walking(record) || held || record.crossfade_wait != 0 || record.order_wait != 0) return;
    // A pass either returns or advances nextPoint by one, so the points left bound the loop: 5
    // points with nextPoint 2 allow 3 passes.
    const std::size_t budget = route.points.size() - static_cast<std::size_t>(route.nextPoint);
    for (std::size_t pass = 0; pass < budget && walking(record); ++pass) {
        const std::size_t i = static_cast<std::size_t>(route.nextPoint);
        const state::WalkPoint target = route.points[i];
        script::runtime::Point3 at = script::runtime::positionOf(object);
        // The facing is chosen once per point, so later steps keep the heading even as the actor's
        // position changes.
        if (route.facedPoint != static_cast<std::int64_t>(i)) {
            route.facedPoint = static_cast<std::int64_t>(i);
            faceRoutePoint(world, object, record, i, at);
            route.lookAt = {target.x, target.y, 1};
        }
        // The tick that completes the turn only starts the walk animation; the first step comes on
        // the next call.
        if (record.turn_first != 0 && record.turned == 0) {
            if (turnTowards(object, record.walk_facing) == 0.0f) {
                record.turned = 1;
                playWalkAnimation(world, object, record);
            }
            return;
        }
        const float dx = target.x - at.x, dy = target.y - at.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        const float speed = route.walkSpeed;
        // A speed that is not positive (or NaN) reaches each point at once.
        if (speed > 0.0f && distance >= 1.5f * speed) {
            const float share = speed / distance;
            at.x += dx * share;
            at.y += dy * share;
            // Height closes by the same share as x and y. A NaN entry, or a list shorter than the
            // points, leaves z alone.
            if (i < route.heights.size() && !std::isnan(route.heights[i])) at.z += (route.heights[i] - at.z) * share;
            script::runtime::setPosition(object, at);
            if (record.rotation_disabled == 0) turnTowards(object, record.walk_facing);
            return;
        }
        at.x = target.x;
        at.y = target.y;
        if (i < route.heights.size() && !std::isnan(route.heights[i])) at.z = route.heights[i];
        script::runtime::setPosition(object, at);
        const bool tagged = i < route.linkTags.size() && route.linkTags[i].present != 0;
        if (tagged) record.path_point_passed = route.linkTags[i];
        // Advanced before any animation starts, since the walking test below must already see
        // whether this was the last point.
        route.nextPoint = i + 1;
        record.anchor_x = target.x;
        record.anchor_y = target.y;
        bool pendingPlayed = false;
        if (!record.queued_walk_animation.empty()) {
            // Taken out of the record and cleared first, so the queued animation plays at one
            // point only.
            const std::string pending = std::move(record.queued_walk_animation);
            record.queued_walk_animation.clear();
            // Must come before playActorAnim, which consumes the flag and resets it.
            if (record.pose_on_start != 0) record.skip_next_crossfade = 1;
            playActorAnim(world, object, pending, 0, 1);
            record.hold = record.hold_on_start;
            record.walk_held = 1;
            pendingPlayed = true;
        }
        if (!walking(record)) {
            endRoute(route);
            // An animation started at the last point is left to finish; endAnimation then finds no
            // live route and goes on from there.
            if (!pendingPlayed) startIdleAnim(world, object);
            return;
        }
        // Stopping at a tagged point means at most one tag is stored per call, so the next one
        // cannot overwrite it within the same tick.
        if (tagged || pendingPlayed) return;
    }
}

// Step 9: the end of a non-looping animation.
void endAnimation(state::World& world, ScriptObject& object, state::WorldObject& record, const data::Model& model,
                  float scale) {
    const data::ModelClip* clip = findClip(model.clips, record.current_animation);
    // A name without a clip ends at once, whatever the clock says.
    if (clip == nullptr) {
        record.anim_blocking = 0;
        if (record.dead == 0) startIdleAnim(world, object);
        return;
    }
    // Both end frames count: a clip from 10 to 19 is 10 ticks long and ends when the clock reaches
    // 10.
    const float length = static_cast<float>(clip->lastFrame) - static_cast<float>(clip->firstFrame) + 1.0f;
    if (record.anim_clock < length) return;
    // An async clip that ends with no idle to follow holds its last pose: idle_pending keeps
    // animateActor from calling this again until another animation starts. With an idle available
    // it ends like any other clip.
    if (record.anim_async != 0) {
        record.anim_async = 0;
        const bool noIdles = record.stance >= state::kStances || record.idle_counts[record.stance] == 0;
        if (noIdles && record.idle_override.empty()) {
            record.anim_blocking = 0;
            record.idle_pending = 1;
            return;
        }
    }
    // Done before the repeat test, so a repeated clip moves the actor once per run.
    if (isAnimInList(record.not_in_place, record.current_animation)) {
        const data::ModelClip* reference = findClip(model.clips, record.reference);
        applyRootMotion(record, object, model, (reference != nullptr ? reference : clip)->firstFrame, clip->lastFrame,
                        scale);
    }
    if (record.anim_repeats > 0) {
        --record.anim_repeats;
        record.anim_clock = 0.0f;
        record.anim_restarted = 1;
        return;
    }
    // Read before the blocking flag is dropped, so anim_done marks only a blocking clip that ran
    // out.
    if (record.anim_blocking != 0) record.anim_done = 1;
    record.anim_blocking = 0;
    record.walk_held = 0;
    if (record.dead != 0) return;
    // The order is the priority: a live route resumes its walk animation, waiting orders come next
    // and leave the idle to runActorOrders, then a deferred idle is noted, and otherwise an idle
    // starts.
    if (walking(record)) {
        playWalkAnimation(world, object, record);
    } else if (!record.order_queue.empty()) {
        record.idle_when_drained = 1;
    } else if (record.idle_deferred != 0) {
        record.idle_pending = 1;
    } else {
        startIdleAnim(world, object);
    }
}

// The bone transform's translation: the root position of a record.
std::array<float, 3> rootPosition(const std::array<float, 12>& transform) {
    // Entries 0 to 8 are the 3x3 matrix by rows, as meshmorphPointPosition applies them.
    return {transform[9], transform[10], transform[11]};
}

}  // namespace

float angleValueOf(ScriptObject& object) {
    const VarSlot* slot = script::runtime::angleSlot(object);
    return slot != nullptr ? script::runtime::valueAsFloat(slot->value) : 0.0f;
}

WorldShift turnModelShift(float x, float y, float z, float t) {
    // Rotates model x and z in the ground plane and makes model y the world height. Callers pass
    // the angle minus pi/2, so at angle 0 the model shift (0, 0, 1) becomes (1, 0, 0): model z
    // points along the facing.
    const float c = std::cos(t), s = std::sin(t);
    return {x * c - z * s, x * s + z * c, y};
}

void playActorAnim(state::World&, ScriptObject& actor, std::string_view animation, std::int32_t loop,
                   std::int32_t blocking) {
    state::WorldObject* record = actor.engine;
    if (record == nullptr) return;
    state::WorldObject& r = *record;
    r.idle_after_turn = 0;
    if (r.fade_mode != 0) {
        // Compared before current_animation is replaced below. Restarting "chod" while it plays,
        // or starting a name that begins with "atak", leaves the fade as it is.
        const bool chodPlays = text::equalsNoCase(r.current_animation, "chod");
        const bool chod = text::equalsNoCase(animation, "chod");
        if (text::equalsNoCase(animation, "sm") || text::equalsNoCase(animation, "traf") || (chod && !chodPlays)) {
            r.fade_ticks = 0;
            r.alpha = 255;
            r.fade_state = 2;
            r.fade_name = "in_fadein";
        } else if (chod || (animation.size() >= 4 && text::startsWithNoCase(animation, "atak"))) {
        } else if (r.fade_state != 2 && r.fade_state != 3 && r.alpha > 0) {
            // Reached when no fade of state 2 or 3 runs and the actor is still visible;
            // animateActor drops alpha to 0 when the count ends.
            r.fade_ticks = 0;
            r.alpha = 255;
            r.fade_state = 3;
            r.fade_name = "in_fadeout";
        }
    }
    r.moved = 0;
    r.idle_when_drained = 0;
    bool restart = true;
    bool newCrossfade = false;
    // A new name restarts the clock and crossfades. The same name restarts without a crossfade,
    // except that a loop already looping carries on, unless it was still crossfading.
    if (!text::equalsNoCase(animation, r.current_animation)) {
        newCrossfade = true;
    } else if (loop != 0 && r.anim_loops != 0) {
        restart = r.crossfade_ticks > 0;
    }
    if (restart) {
        r.anim_clock = 0.0f;
        r.anim_restarted = 1;
    }
    if (!text::equalsNoCase(animation, r.current_animation)) r.previous_animation = r.current_animation;
    r.current_animation.assign(animation);
    ++r.anim_changes;
    // Must read crossfade_ticks before it is set again below: it records that this switch
    // interrupts a running crossfade.
    r.mid_crossfade = restart && r.crossfade_ticks > 0 ? 1 : 0;
    for (state::AnimChannel& channel : r.channels) {
        if (channel.enabled == 0 || channel.frozen != 0) continue;
        ++channel.counter;
        channel.blend = r.mid_crossfade;
        channel.previous_time = channel.time;
    }
    // The skip flag serves one call and is cleared even when no crossfade was due.
    r.crossfade_ticks = newCrossfade && r.skip_next_crossfade == 0 ? kCrossfadeTicks : 0;
    r.skip_next_crossfade = 0;
    // The pose left behind is saved before it is reset; justifyOnModel needs both values to work
    // out where the root was.
    r.previous_frame = r.current_frame;
    r.previous_root_motion = r.root_motion;
    r.root_motion = {};
    r.anim_loops = loop != 0 ? 1 : 0;
    r.anim_blocking = blocking != 0 ? 1 : 0;
    r.hold = 0;
    r.anim_repeats = 0;
    r.anim_done = 0;
    r.anim_async = 0;
    r.idle_pending = 0;
    r.clip_sound_restart = 0;
}

std::string resolveAnimName(const state::WorldObject& actor, std::string_view name) {
    std::uint8_t number = 0;
    // 0 stands for no classic id. Outside project mode names are compared by id, so different
    // names sharing one match; without an id the comparison falls back to the text.
    if (!rules::projectMode()) number = classicAnimationId(name).value_or(0);
    if (actor.anim_slots.empty()) return std::string(name);
    const auto matches = [&](const state::AnimSlot& slot) {
        if (number != 0) return classicAnimationId(slot.slot).value_or(0) == number;
        return text::equalsNoCase(slot.slot, name);
    };
    // A slot of the current stance wins; the second loop accepts any stance, in slot order.
    for (const state::AnimSlot& slot : actor.anim_slots)
        if (slot.stance == actor.stance && matches(slot)) return std::string(slot.animation);
    for (const state::AnimSlot& slot : actor.anim_slots)
        if (matches(slot)) return std::string(slot.animation);
    return std::string(name);
}

void resetActorRoute(state::World& world, ScriptObject& actor) {
    state::WorldObject* record = actor.engine;
    if (record == nullptr) return;
    state::WorldObject& r = *record;
    bool idle = false;
    // Decided before endRoute, which empties the route and puts walkAnim back to "walk". A
    // finished route whose walk loop still plays also needs an idle.
    if (walking(r)) {
        idle = true;
    } else if (r.anim_loops != 0) {
        idle = resolveAnimName(r, r.walk_route.walkAnim) == r.current_animation;
    }
    endRoute(r.walk_route);
    if (idle && r.anim_blocking == 0 && r.dead == 0) startIdleAnim(world, actor);
}

void startIdleAnim(state::World& world, ScriptObject& actor) {
    state::WorldObject* record = actor.engine;
    if (record == nullptr) return;
    state::WorldObject& r = *record;
    r.idle_when_drained = 0;
    // While idles are deferred nothing starts, though the drained flag has already been cleared.
    if (r.idle_deferred != 0) return;
    if (!r.idle_override.empty()) {
        const std::string forced = r.idle_override;
        // The forced idle loops, while a table idle plays once, so that endAnimation comes back
        // here to draw another.
        playActorAnim(world, actor, forced, 1, 0);
        return;
    }
    const std::size_t count =
        r.stance < state::kStances ? std::min<std::size_t>(r.idle_counts[r.stance], state::kIdlesPerStance) : 0;
    if (count == 0) {
        // Without idles a non-blocking animation is left as it is; otherwise the empty name
        // replaces it.
        if (!r.current_animation.empty() && r.anim_blocking == 0) return;
        playActorAnim(world, actor, "", 1, 0);
        return;
    }
    const auto& idles = r.idles[r.stance];
    // Weights below 0 count as 0, so the walk stays inside the table.
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += std::max(idles[i].weight, 0);
    // With no positive weight there is nothing to draw, and the modulo below would divide by zero.
    if (sum == 0) return;
    std::uint32_t& generator = programRandomState();
    std::uint32_t x = generator;
    for (int attempt = 0; attempt < 16; ++attempt) {
        x = randomStep(x);
        // Walks the weights until the draw falls inside one. With weights 3 and 1 the sum is 4: a
        // draw of 2 picks entry 0, while 3 is reduced to 0 and picks entry 1.
        std::int64_t e = randomValue(x) % sum;
        std::size_t pick = 0;
        for (; pick < count; ++pick) {
            const std::int64_t weight = std::max(idles[pick].weight, 0);
            if (e < weight) break;
            e -= weight;
        }
        // Entries marked long_name are drawn again, and the attempt limit stops the loop if they
        // hold all the weight. The shared generator is written back on either exit.
        if (pick >= count || idles[pick].long_name != 0) continue;
        generator = x;
        const std::string name(idles[pick].animation);
        playActorAnim(world, actor, name, 0, 0);
        return;
    }
    generator = x;
}

float turnTowards(ScriptObject& object, float target) {
    const float step = turnSpeedOf(object);
    float current = angleValueOf(object);
    finiteOr(current);
    finiteOr(target);
    // Wrapping picks the shorter way round. From 3.0 to -3.0 the difference is 0.283, so a step of
    // 0.1 writes 3.1 and returns 0.183; the stored angle itself is not wrapped.
    const float d = wrapAngle(target - current);
    if (std::fabs(d) <= step) {
        writeAngle(object, target);
        return 0.0f;
    }
    writeAngle(object, current + (d > 0.0f ? step : -step));
    return std::fabs(d) - step;
}

void animateActor(state::World& world, ScriptObject& object, const data::Model* model, float scale) {
    state::WorldObject* record = object.engine;
    if (record == nullptr) return;
    state::WorldObject& r = *record;
    if (model != nullptr && !model->clips.empty() && findClip(model->clips, r.current_animation) == nullptr)
        r.crossfade_ticks = 0;
    // The clock stands still during a crossfade, so the first frame is held until the count
    // reaches 0; frozen stops both.
    if (r.frozen == 0) {
        if (r.crossfade_ticks > 0)
            --r.crossfade_ticks;
        else
            r.anim_clock += 1.0f;
    }
    // Cleared before walkRoute runs, so the walk can resume on the tick the crossfade ends.
    if (r.crossfade_ticks <= 0) r.crossfade_wait = 0;
    if (r.fade_away != 0 && r.anim_blocking == 0) {
        static const config::TunableKey delayKey{"actor_fade_delay"};
        static const config::TunableKey speedKey{"fighter_fade_speed"};
        // With the defaults, 30 ticks pass and then alpha drops by 3 a tick. From 255 it reaches 0
        // after 85 ticks, and the next one sets faded_out; a speed of 0 never gets there.
        if (r.fade_away_delay < config::tunableInt(delayKey, 30)) {
            ++r.fade_away_delay;
        } else {
            if (r.fade_mode != 0) r.fade_state = 0;
            const std::int32_t speed = std::clamp(config::tunableInt(speedKey, 3), 0, 255);
            if (r.alpha < speed) {
                r.alpha = 0;
                r.faded_out = 1;
            } else {
                r.alpha = static_cast<std::uint8_t>(r.alpha - speed);
            }
        }
    }
    if (r.morph_ticks > 0) {
        static const config::TunableKey morphKey{"morf_add"};
        --r.morph_ticks;
        // At the default of 14, alpha falls from 255 to 0 in 19 ticks; when the morph count ends,
        // full alpha returns.
        const std::int32_t drop = std::clamp(config::tunableInt(morphKey, 14), 0, 255);
        r.alpha = static_cast<std::uint8_t>(std::max<std::int32_t>(r.alpha - drop, 0));
        if (r.morph_ticks == 0) {
            r.alpha = 255;
            r.morph_finished = 1;
        }
    }
    if (r.fade_state == 2 || r.fade_state == 3) {
        ++r.fade_ticks;
        // True from the 17th tick, as 16 * 0.06 is 0.96 and 17 * 0.06 is 1.02.
        if (static_cast<float>(r.fade_ticks) * 0.06f >= 1.0f) {
            if (r.fade_state == 3) r.alpha = 0;
            r.fade_state = 0;
        }
    } else if (r.fade_state != 0) {
        // Other nonzero states count fade_ticks down instead of up.
        if (--r.fade_ticks <= 0) {
            r.fade_ticks = 0;
            r.fade_state = 0;
        }
    }
    // turnTowards moves the angle as it is tested, so it must stay last; while a route is live the
    // walk does the turning.
    if (r.turning != 0 && !walking(r) && turnTowards(object, r.turn_target) == 0.0f) {
        r.turning = 0;
        r.turn_target = 0.0f;
        // playActorAnim clears this flag, so an animation started during the turn cancels the
        // idle.
        if (r.idle_after_turn != 0) {
            r.idle_after_turn = 0;
            if (r.anim_blocking == 0) startIdleAnim(world, object);
        }
    }
    // Runs before the frame is taken, so an animation the walk starts is shown this tick.
    walkRoute(world, object, r);
    if (model != nullptr) {
        r.current_frame = static_cast<std::int32_t>(modelClipFrame(r, *model));
        r.draw_frame = rules::projectMode() ? pickModelClip(r, *model) : static_cast<std::uint32_t>(r.current_frame);
        if (lookSlotClip(r, *model) != nullptr) r.last_clip = {r.current_animation, r.anim_clock, r.anim_loops, r.hold};
    }
    if (r.anim_loops != 0 || r.frozen != 0 || r.idle_pending != 0 || model == nullptr || model->clips.empty()) return;
    // A dead actor whose blocking clip has ended stays on its final pose.
    if (r.dead != 0 && r.anim_blocking == 0) return;
    endAnimation(world, object, r, *model, scale);
}

bool isAnimInList(const std::vector<std::string_view>& names, std::string_view name) {
    for (std::string_view entry : names)
        if (text::equalsNoCase(entry, name)) return true;
    return false;
}

const data::ModelClip* findClip(const std::vector<data::ModelClip>& clips, std::string_view name) {
    for (const data::ModelClip& clip : clips)
        if (text::equalsNoCase(clip.name, name)) return &clip;
    return nullptr;
}

std::int32_t clipFrameOf(const state::WorldObject& actor, const data::Model& model) {
    const data::ModelClip* clip = findClip(model.clips, actor.current_animation);
    if (clip == nullptr || clip->lastFrame < clip->firstFrame) return -1;
    const std::int64_t first = clip->firstFrame, last = clip->lastFrame;
    const std::int64_t length = last - first + 1;
    float time = actor.anim_clock;
    // Written as a negation so that NaN becomes 0 too; the cap below keeps the conversion to an
    // integer in range.
    if (!(time >= 0.0f)) time = 0.0f;
    const std::int64_t ticks = static_cast<std::int64_t>(std::min(time, 1e9f));
    // For frames 10 to 14 at clock 8, a loop gives 10 + 8 % 5 = 13 and a single run stops at 14.
    // With hold set these mirror to 11 and 10.
    std::int64_t frame = actor.anim_loops != 0 ? first + ticks % length : first + std::min(ticks, last - first);
    if (actor.hold != 0) frame = first + last - frame;
    return static_cast<std::int32_t>(frame);
}

void applyRootMotion(state::WorldObject& actor, ScriptObject& object, const data::Model& model, std::uint32_t firstFrame,
                     std::uint32_t lastFrame, float scale) {
    const std::uint64_t k = model.boneCount;
    // Transforms lie frame by frame, so this is bone 0 of a frame: with 20 bones, frame 3 starts
    // at record 60.
    const std::uint64_t a = k * firstFrame, b = k * lastFrame;
    if (k == 0 || a >= model.boneTransforms.size() || b >= model.boneTransforms.size()) return;
    const auto& from = model.boneTransforms[a];
    const auto& to = model.boneTransforms[b];
    // The turn is the angle between the first matrix rows of the two frames, signed by the y part
    // of their cross product.
    const double dot = double(from[0]) * to[0] + double(from[1]) * to[1] + double(from[2]) * to[2];
    const double lengths = std::sqrt(double(from[0]) * from[0] + double(from[1]) * from[1] + double(from[2]) * from[2]) *
                           std::sqrt(double(to[0]) * to[0] + double(to[1]) * to[1] + double(to[2]) * to[2]);
    // Rounding can push the ratio just past 1, where acos gives NaN, hence the clamp; a
    // zero-length row gives no turn.
    float turn = lengths > 0.0 ? static_cast<float>(std::acos(std::clamp(dot / lengths, -1.0, 1.0))) : 0.0f;
    const double crossY = double(from[2]) * to[0] - double(from[0]) * to[2];
    if (crossY < 0.0) turn = -turn;
    const std::array<float, 3> p0 = rootPosition(from), p1 = rootPosition(to);
    float sx = p1[0] - p0[0], sy = p1[1] - p0[1], sz = p1[2] - p0[2];
    // A clip played backwards moves and turns the other way.
    if (actor.hold != 0) {
        sx = -sx;
        sy = -sy;
        sz = -sz;
        turn = -turn;
    }
    const float angle = angleValueOf(object);
    // The shift uses the angle from before the turn, which is written afterwards.
    const WorldShift shift = turnModelShift(sx * scale, sy * scale, sz * scale, angle - kPi / 2.0f + actor.angle);
    script::runtime::Point3 at = script::runtime::positionOf(object);
    at.x += shift.x;
    at.y += shift.y;
    at.z += shift.z;
    script::runtime::setPosition(object, at);
    writeAngle(object, angle + turn);
    // Kept in model units, before scaling, because justifyOnModel subtracts it from unscaled root
    // positions.
    actor.root_motion = {sx, sy, sz, turn};
}

std::uint32_t levelSpriteId(state::World& world, std::string_view name) {
    if (name.size() > 256) return 0;
    std::string key(name);
    for (char& c : key) c = text::lowerAscii(c);
    if (auto found = world.sprite_ids.find(key); found != world.sprite_ids.end()) return found->second;
    const std::uint32_t id =
        world.sprite_resolver != nullptr ? world.sprite_resolver(world.sprite_resolver_context, key) : 0;
    // The result is cached even when it is 0, so a name that failed is not resolved again while
    // its entry stands.
    world.sprite_ids.emplace(std::move(key), id);
    return id;
}

PointPosition meshmorphPointPosition(const state::World& world, ScriptObject& object, std::string_view name) {
    const data::Model* model = actorModel(world, object);
    if (model == nullptr || object.engine == nullptr) return {};
    const data::ModelPoint* point = findModelPoint(*model, name);
    if (point == nullptr) return {};
    float px = point->x, py = point->y, pz = point->z;
    // The point follows its bone in the actor's current frame.
    const std::uint64_t record =
        std::uint64_t(model->boneCount) * std::uint64_t(std::max(object.engine->current_frame, 0)) + point->bone;
    // A point whose bone or record is out of range keeps its untransformed model position and is
    // still reported as valid.
    if (point->bone < model->boneCount && record < model->boneTransforms.size()) {
        const auto& m = model->boneTransforms[record];
        const float x = m[0] * px + m[1] * py + m[2] * pz + m[9];
        const float y = m[3] * px + m[4] * py + m[5] * pz + m[10];
        const float z = m[6] * px + m[7] * py + m[8] * pz + m[11];
        px = x;
        py = y;
        pz = z;
    }
    const float scale = modelSize(*model) * levelActorScale(world) * object.engine->scale;
    const VarSlot* angleSlot = script::runtime::angleSlot(object);
    const float angle = angleSlot != nullptr ? script::runtime::valueAsFloat(angleSlot->value) : 0.0f;
    const WorldShift shift = turnModelShift(px * scale, py * scale, pz * scale, angle - kPi / 2.0f + object.engine->angle);
    const script::runtime::Point3 at = script::runtime::positionOf(object);
    return {at.x + shift.x, at.y + shift.y, at.z + shift.z, true};
}

}  // namespace halvren::world
