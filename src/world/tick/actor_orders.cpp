/*
 * Runs an actor's queue of orders, such as animations, waits, script calls and walks, taking them
 * from the front until one has to play out. runActorOrders is the driver: it stops at a live route
 * or a blocking animation, and starts the idle once nothing is left. Orders work largely by
 * setting fields of the WorldObject, which the animator and walker then act on. The remaining
 * functions place an actor on a path, shift it to match a changed pose, and point the camera at a
 * fighter.
 */
#include "world/tick/actor_orders.h"

#include <algorithm>
#include <string>

#include <cmath>
#include <numbers>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "battle/state/battle_state.h"
#include "core/hooks/engine_services.h"
#include "core/names/tuning_override.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/music_rows.h"
#include "rules/rows/ui_rows.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/tick/actor_anim.h"
#include "world/tick/area_outline.h"
#include "world/objects/block_appliers.h"
#include "world/view/model_services.h"
#include "world/tick/placement.h"
#include "world/tick/walk_route.h"
#include "core/item_queries.h"
#include "script/runtime/item_places.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;
using state::ActorOrder;
using state::ActorOrderKind;

bool isWalking(const state::WorldObject& record) { return record.walk_route.nextPoint < record.walk_route.points.size(); }

// Async clips and clips already marked done do not hold the queue, even while the blocking flag is
// still set.
bool blockingPlays(const state::WorldObject& record) {
    return record.anim_blocking != 0 && record.anim_async == 0 && record.anim_done == 0;
}

// Keeps an empty name empty, so an idle order without a name removes the forced idle.
std::string resolvedOrEmpty(const state::WorldObject& record, std::string_view name) {
    return name.empty() ? std::string() : resolveAnimName(record, name);
}

void setModelLink(state::WorldObject& record, std::string_view point, std::string_view model) {
    // Points are unique regardless of case: an existing link only gets a new mesh and keeps its
    // other fields.
    for (state::ActorLink& link : record.links) {
        if (text::equalsNoCase(link.link, point)) {
            link.mesh.assign(model);
            return;
        }
    }
    record.links.push_back({std::string(point), std::string(model), std::string(), {}});
}

// endsPass stops the queue for this tick, whether the order succeeded or not.
struct OrderOutcome {
    Status status;
    bool endsPass = false;
};

OrderOutcome runOrder(state::World& world, ScriptObject& actor, state::WorldObject& record, ActorOrder& order) {
    switch (order.kind) {
        case ActorOrderKind::animation:
            playActorAnim(world, actor, resolveAnimName(record, order.name), 0, 1);
            return {{}, true};
        case ActorOrderKind::clear_idle:
            record.idle_override.clear();
            startIdleAnim(world, actor);
            return {};
        case ActorOrderKind::wait:
            // runActorOrders counts this down before it takes anything: 3 ticks mean three calls
            // that do nothing else, and the fourth runs orders. The walk pauses too while it is
            // nonzero.
            record.order_wait = order.ticks;
            return {{}, true};
        case ActorOrderKind::call: {
            // Without a runtime, or an object of that name, the order is skipped and the queue
            // goes on.
            if (!world.runtime) return {};
            ScriptObject* object = script::runtime::objectByName(*world.runtime, order.name);
            if (object == nullptr) return {};
            const script::ScriptValue name = script::ScriptValue::ofString(actor.name);
            Result<script::runtime::CallResult> called =
                script::runtime::callObjectFunction(*world.runtime, *object, order.second, &name, 1);
            // A failed script call ends the pass and hands its error to the caller.
            if (!called) return {called.error(), true};
            return {};
        }
        case ActorOrderKind::async_animation:
            playActorAnim(world, actor, resolveAnimName(record, order.name), 0, 1);
            record.hold = order.reverse;
            // With this set blockingPlays is false, so the following orders run in the same pass
            // while the clip plays.
            record.anim_async = 1;
            return {};
        case ActorOrderKind::animation_ex:
            playActorAnim(world, actor, order.resolve != 0 ? resolveAnimName(record, order.name) : order.name, 0, 1);
            record.hold = order.reverse;
            // Counts the extra runs: an order for 3 stores 2, and endAnimation restarts the clip
            // twice. Zero or less plays it once.
            record.anim_repeats = order.repeats > 0 ? static_cast<std::uint8_t>(order.repeats - 1) : 0;
            return {{}, true};
        case ActorOrderKind::idle:
            record.idle_override = resolvedOrEmpty(record, order.name);
            // While a blocking clip plays, the new idle is only stored and is used the next time
            // an idle starts.
            if (record.anim_blocking == 0) startIdleAnim(world, actor);
            return {};
        case ActorOrderKind::walk_animation:
            // An empty name removes the walk override.
            if (order.name.empty())
                record.walk_route.walkOverride = {};
            else
                record.walk_route.walkOverride = {order.name, order.speed, order.speedGiven, 1};
            return {};
        case ActorOrderKind::walk: {
            const Status walked = findWalkRoute(world, actor, {order.x, order.y});
            // Ends the pass even when no route was made, so a following order waits for the next
            // call.
            return {walked, true};
        }
        case ActorOrderKind::angle:
            setAngleValue(actor, order.angle);
            return {};
        case ActorOrderKind::mark_moved:
            record.moved = 1;
            return {};
        case ActorOrderKind::justify:
            justify(world, actor);
            record.moved = 1;
            return {};
        case ActorOrderKind::place:
            placeActorAtNamedPoint(world, actor, order.name, order.pointIndex, 0);
            record.moved = 1;
            return {};
        case ActorOrderKind::stance:
            // Stance 4 drops the model links and starts an idle at once; other stances change
            // neither links nor animation.
            if (order.stance == 4) {
                record.links.clear();
                record.links_changed = 1;
                record.stance = 4;
                startIdleAnim(world, actor);
            } else {
                const bool combat =
                    world.level_object != nullptr && script::runtime::isCombatLevel(world.level_object->cls);
                // On a combat level stances 0 and 1 become 7 and 8; higher numbers are stored as
                // given.
                record.stance = static_cast<std::uint8_t>(order.stance + (order.stance <= 1 && combat ? 7 : 0));
            }
            return {};
        case ActorOrderKind::clear_links:
            record.links.clear();
            record.links_changed = 1;
            return {};
        case ActorOrderKind::link:
            setModelLink(record, order.name, order.second);
            return {};
        case ActorOrderKind::wait_crossfade:
            if (record.crossfade_ticks == 0) return {};
            // The order was already taken off the queue, so it goes back to the front and is
            // tested again on the next call.
            return {pushActorOrderFront(record.order_queue, std::move(order)), true};
        case ActorOrderKind::idle_defer:
            // The flag is inverted: nonzero allows idles again, zero defers them.
            record.idle_deferred = order.flag != 0 ? 0 : 1;
            return {};
    }
    return {};
}

// The root position of a record: its transform's translation.
std::array<float, 3> rootAt(const data::Model& model, std::uint64_t record) {
    const auto& t = model.boneTransforms[static_cast<std::size_t>(record)];
    return {t[9], t[10], t[11]};
}

}  // namespace

Status appendActorOrder(std::vector<state::ActorOrder>& queue, state::ActorOrder order) {
    return withMemoryBoundary([&]() -> Status {
        queue.push_back(std::move(order));
        return {};
    });
}

Status pushActorOrderFront(std::vector<state::ActorOrder>& queue, state::ActorOrder order) {
    return withMemoryBoundary([&]() -> Status {
        queue.insert(queue.begin(), std::move(order));
        return {};
    });
}

Status runActorOrders(state::World& world, ScriptObject& actor) {
    state::WorldObject* found = actor.engine;
    if (found == nullptr) return {};
    state::WorldObject& record = *found;
    // The call that brings the wait to 0 still returns; orders resume on the one after.
    if (record.order_wait > 0) {
        --record.order_wait;
        return {};
    }
    Status failure;
    bool settle = false;
    while (!record.order_queue.empty()) {
        // Tested before each order, since the one just run may have started a walk or a blocking
        // clip.
        if (isWalking(record) || blockingPlays(record)) break;
        // Taken off first: the order may queue orders or run the queue again.
        ActorOrder order = std::move(record.order_queue.front());
        record.order_queue.erase(record.order_queue.begin());
        OrderOutcome outcome = runOrder(world, actor, record, order);
        // The order kinds that can fail also end the pass, so this holds at most one error.
        if (!outcome.status) failure = outcome.status;
        if (outcome.endsPass) {
            settle = true;
            break;
        }
        if (record.order_queue.empty()) settle = true;
    }
    // Applies to a clip that is still blocking but already marked done, the state focusFighter
    // leaves: when this pass takes the last order, the idle replaces the clip.
    if (settle && record.anim_done != 0 && record.anim_blocking != 0 && record.order_wait == 0 &&
        record.order_queue.empty() && !isWalking(record))
        startIdleAnim(world, actor);
    // A frozen clip does not advance, so waiting for its end would hold the idle back for as long
    // as it stays frozen.
    const bool mustFinish = blockingPlays(record) && record.frozen == 0;
    // endAnimation sets idle_when_drained when a clip ends with orders still waiting; the idle it
    // held back starts here once the queue, waits, walk and turn are done.
    if (record.idle_when_drained != 0 && !mustFinish && !isWalking(record) && record.order_queue.empty() && record.order_wait == 0 && record.turning == 0) {
        if (record.idle_deferred != 0)
            record.idle_pending = 1;
        else
            startIdleAnim(world, actor);
    }
    return failure;
}

// The order goes behind those already queued, so it need not run in this call.
Status tickActorOrders(state::World& world, ScriptObject& actor, state::ActorOrder order) {
    if (actor.engine == nullptr) return {};
    HV_TRY(appendActorOrder(actor.engine->order_queue, std::move(order)));
    return runActorOrders(world, actor);
}

void dropActorOrders(state::World& world, ScriptObject& actor) {
    state::WorldObject* record = actor.engine;
    if (record == nullptr) return;
    record->order_queue.clear();
    record->order_wait = 0;
    // Rewinding makes a route that still has points count as live, so resetActorRoute starts an
    // idle even if the last point was already reached.
    record->walk_route.nextPoint = 0;
    resetActorRoute(world, actor);
    if (record->walking == 1) record->stop = 1;
}

bool isActorIdle(const state::WorldObject& actor) {
    // These conditions mirror the drained test in runActorOrders and should change with it.
    const bool mustFinish =
        actor.anim_blocking != 0 && actor.anim_done == 0 && actor.anim_async == 0 && actor.frozen == 0;
    return !mustFinish && actor.walk_route.nextPoint >= actor.walk_route.points.size() && actor.order_queue.empty() &&
           actor.order_wait == 0 && actor.turning == 0;
}

float lookWalkSpeed(const state::WorldObject& actor) { return lookWalkSpeed(actor, "walk"); }

float lookWalkSpeed(const state::WorldObject& actor, std::string_view animation) {
    // Outside project mode speeds are indexed by classic animation id, otherwise they are searched
    // by name; an unknown animation gets 1.
    if (!rules::projectMode()) {
        const std::optional<std::uint8_t> id = classicAnimationId(animation);
        return id ? actor.walk_speed_by_anim[*id] : 1.0f;
    }
    for (const state::WalkSpeedByName& entry : actor.walk_speed_by_name) {
        // The name is a fixed array with its own length, clamped so the view cannot run past the
        // array.
        const std::string_view name(entry.name.data(), std::min<std::size_t>(entry.length, entry.name.size()));
        if (text::equalsNoCase(name, animation)) return entry.speed;
    }
    return 1.0f;
}

Status putActorOnPath(state::World& world, ScriptObject& actor, std::string_view area, float height, std::int64_t start) {
    state::WorldObject* record = actor.engine;
    if (record == nullptr) return {};
    const data::LevelArea* outline = findAreaOutline(world.geometry.areas, area);
    // An unknown or empty area leaves the actor where it is and counts as success.
    if (outline == nullptr || outline->points.empty()) return {};
    return withMemoryBoundary([&]() -> Status {
        state::WalkRoute& route = record->walk_route;
        clearRouteForWalk(route);
        const std::size_t last = outline->points.size() - 1;
        // The start is clamped to the outline. With 4 points, start 1 places the actor on point 1
        // and routes it through 2 and 3; start 9 places it on point 3 with an empty route.
        const std::size_t first = start < 0 ? 0 : std::min<std::uint64_t>(static_cast<std::uint64_t>(start), last);
        const auto& point = outline->points[first];
        const state::Vec3 at = state::backgroundToWorldAt(world.projection, point[0], point[1], height);
        script::runtime::setPosition(actor, {at.x, at.y, at.z});
        // The third value of an outline point is the angle the actor takes there.
        setAngleValue(actor, point[2]);
        route.points.reserve(last - first);
        for (std::size_t i = first + 1; i <= last; ++i) {
            const state::Vec3 next =
                state::backgroundToWorldAt(world.projection, outline->points[i][0], outline->points[i][1], height);
            route.points.push_back({next.x, next.y});
        }
        const float levelScale = world.level_object != nullptr ? script::runtime::speedScaleValue(*world.level_object) : 1.0f;
        route.walkSpeed = lookWalkSpeed(*record) * levelScale;
        // Holds both the walk and the queue until the next runActorOrders call counts it down.
        record->order_wait = 1;
        route.pathWalk = 1;
        record->placed = 1;
        return {};
    });
}

void justify(state::World& world, ScriptObject& actor) {
    if (const data::Model* model = actorModel(world, actor)) justifyOnModel(world, actor, *model);
}

void justifyOnModel(const state::World& world, ScriptObject& actor, const data::Model& shown) {
    state::WorldObject* found = actor.engine;
    if (found == nullptr) return;
    state::WorldObject& record = *found;
    const data::Model* model = &shown;
    if (model->frameCount == 0 || model->boneCount == 0 || model->clips.empty()) return;
    const data::ModelClip* clip = findClip(model->clips, record.current_animation);
    // If the new name has no clip in this model, the previous animation's clip serves instead.
    if (clip == nullptr) clip = findClip(model->clips, record.previous_animation);
    if (clip == nullptr) return;
    const std::uint64_t records = model->boneTransforms.size();
    const std::uint64_t u = clip->lastFrame;
    const std::uint64_t last = model->frameCount - 1u;
    const std::uint64_t k = model->boneCount;
    // Clamps a frame to the model and returns its root record: with 30 frames and 20 bones, frame
    // 45 becomes 29 and gives record 580.
    const auto frameRecord = [&](std::int64_t frame) {
        return k * std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max<std::int64_t>(frame, 0)), last);
    };
    const std::int32_t current = clipFrameOf(record, *model);
    const std::uint64_t a = frameRecord(record.previous_frame);
    // clipFrameOf gives the frame of an animation started since the last tick; the stored
    // current_frame may still belong to the old one and is used only when there is no clip.
    const std::uint64_t b = frameRecord(current >= 0 ? current : record.current_frame);
    // Every record index is checked: one out of range moves nothing.
    if (u >= records || a >= records || b >= records) return;
    const std::array<float, 3> ra = rootAt(*model, a), rb = rootAt(*model, b), ru = rootAt(*model, u);
    const std::array<float, 4>& prev = record.previous_root_motion;
    // Takes the old clip's root motion out of its last root position: the translation is
    // subtracted first, then the rest is rotated about y by the stored turn. With no stored motion
    // the position stays the same.
    const float ax = ra[0] - prev[0], ay = ra[1] - prev[1], az = ra[2] - prev[2];
    const float ca = std::cos(prev[3]), sa = std::sin(prev[3]);
    const float tx = ca * ax + sa * az, ty = ay, tz = ca * az - sa * ax;
    float w = 1.0f;
    // The weight of the new pose: 10 ticks left give 0, 5 give 5/9, and 1 or 0 give 1.
    if (record.crossfade_ticks != 0)
        w = std::min(1.0f, static_cast<float>(std::max(10 - record.crossfade_ticks, 0)) / 9.0f);
    const float scale = modelSize(*model) * levelActorScale(world);
    const float dx = ((1.0f - w) * tx + w * rb[0] - ru[0]) * scale;
    const float dy = ((1.0f - w) * ty + w * rb[1] - ru[1]) * scale;
    const float dz = ((1.0f - w) * tz + w * rb[2] - ru[2]) * scale;
    // The same rotation as in applyRootMotion, so both move the actor along its facing.
    const float t = angleValueOf(actor) + record.angle - std::numbers::pi_v<float> / 2.0f;
    const WorldShift shift = turnModelShift(dx, dy, dz, t);
    script::runtime::Point3 at = script::runtime::positionOf(actor);
    at.x += shift.x;
    at.y += shift.y;
    at.z += shift.z;
    script::runtime::setPosition(actor, at);
}

void setActorStateForMode(ScriptObject& actor, std::int32_t mode) {
    const std::int32_t state = core::actorState(actor);
    std::int32_t next = state;
    // Mode 2 settles on state 1 or 2 and mode 1 on 0 or 3; any other mode switches between the two
    // pairs, 1 or 2 becoming 3 and 0 or 3 becoming 1. States outside 0 to 3 stay as they are.
    if (state == 1 || state == 2) {
        if (mode != 2) next = 3;
    } else if (state == 0 || state == 3) {
        if (mode != 1) next = 1;
    }
    if (next == state) return;
    script::runtime::VarSlot* slot = script::runtime::stateSlot(actor);
    if (slot == nullptr) return;
    // The slot keeps its declared kind; one that is neither int nor float is not written.
    if (slot->kind == script::VarKind::int_)
        slot->value = script::ScriptValue::ofInt(next);
    else if (slot->kind == script::VarKind::float_)
        slot->value = script::ScriptValue::ofFloat(static_cast<float>(next));
}

void focusFighter(battle::state::BattleState& battle, state::World& world, std::uint16_t index, bool sound) {
    if (index >= battle.fighters.size()) return;
    const battle::state::FighterSlot& slot = battle.fighters[index];
    ScriptObject* fighter = slot.object;
    if (fighter == nullptr) return;
    // The camera and the sound come before the checks below, so a defending or walking fighter
    // still gets both and only the look is skipped.
    world.camera_focus = fighter;
    if (sound) {
        const rules::UiSoundsRow* row = rules::currentExtraRow<rules::UiSoundsRow>();
        const std::string_view name = row != nullptr && !row->selectHero.empty() ? row->selectHero : "selecthero";
        // Sounds are best effort: a failed append drops the sound.
        (void)withMemoryBoundary([&]() -> Status {
            world.sound_queue.push_back({std::string(name)});
            return {};
        });
    }
    if (slot.defend != 0 || fighter->engine == nullptr || isWalking(*fighter->engine)) return;
    ScriptObject* weapon = nullptr;
    if (world.runtime) weapon = core::findItemAt(world.runtime->objects, *fighter, script::runtime::kHandPlace);
    bool twoHanded = false;
    if (weapon != nullptr) {
        static script::runtime::VarNameCache cache;
        const script::runtime::VarSlot* value = script::runtime::cachedObjectVariable(*weapon, cache, "two_handed");
        twoHanded = value != nullptr && script::valueAsInt(value->value) == 1;
    }
    const rules::ExeAnimsRow* anims = rules::currentExtraRow<rules::ExeAnimsRow>();
    std::string_view look = twoHanded ? "g_fightlook" : "fightlook";
    if (anims != nullptr) {
        // The row replaces the default look only where its field for this grip is not empty.
        const std::string_view own = twoHanded ? anims->fightLookTwoHanded : anims->fightLook;
        if (!own.empty()) look = own;
    }
    playActorAnim(world, *fighter, look, 0, 1);
    // Marks the look as done while it still plays, so blockingPlays and isActorIdle do not wait
    // for it and a new order can replace it.
    fighter->engine->anim_done = 1;
}

}  // namespace halvren::world
