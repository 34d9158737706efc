/*
 * Lets the script response of a path node direct the actor that reached it: play or queue
 * animations, change its walk look and speed, turn it or make it wait. The actor is not an
 * argument but comes from the World's node_actor, so outside a response the calls change nothing
 * and answer 0. A queued walk animation takes two calls: one stores the name and its flags in the
 * record, a later one plays and clears it. With nothing queued, the second call plays the standing
 * walk animation.
 */
#include <algorithm>
#include <string>
#include <string_view>

#include "core/natives/native_args.h"
#include "script/runtime/native_bodies.h"
#include "world/tick/actor_anim.h"
#include "world/natives/actor_native_args.h"
#include "world/natives/actor_natives.h"
#include "world/tick/actor_orders.h"
#include "world/tick/placement.h"
#include "world/state/effects/recorded_effects.h"

namespace halvren::world {

namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;
using NativeResult = Result<ScriptValue>;

// The actor whose path-node response is running; none outside one.
ScriptObject* nodeActor(void* context) {
    // The context is used without a null test, so these natives need a World.
    ScriptObject* actor = static_cast<state::World*>(context)->node_actor;
    return isActor(actor) ? actor : nullptr;
}

// Played once, holding its last frame; resolving reads the look and changes nothing.
void playOnceHeld(state::World& world, ScriptObject& actor, std::string_view animation) {
    playActorAnim(world, actor, resolveAnimName(*actor.engine, animation), 0, 1);
}

// Argument 0 names the animation, 1 and 2 mark the pose before and after it starts, and 3 sets the
// hold.
NativeResult nodeAnimation(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    ScriptObject* actor = nodeActor(context);
    if (actor == nullptr) return answerZero();
    state::WorldObject& record = *actor->engine;
    if (isIntOne(args, count, 1)) record.pose_dirty = 1;
    playOnceHeld(*static_cast<state::World*>(context), *actor, core::argText(args, count, 0));
    if (isIntOne(args, count, 2)) record.pose_dirty = 1;
    // Written on each call, after the animation starts, so leaving out argument 3 clears a hold
    // set earlier.
    record.hold = isIntOne(args, count, 3) ? 1 : 0;
    return answerZero();
}

// Only stores; asyncWalkAnimation does the playing. There is room for one name, so a second call
// before that replaces the first together with its flags.
NativeResult queueWalkAnimation(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    ScriptObject* actor = nodeActor(context);
    if (actor == nullptr) return answerZero();
    state::WorldObject& record = *actor->engine;
    record.queued_walk_animation.assign(core::argText(args, count, 0));
    record.pose_on_start = isIntOne(args, count, 1) ? 1 : 0;
    record.hold_on_start = isIntOne(args, count, 3) ? 1 : 0;
    return answerZero();
}

NativeResult asyncWalkAnimation(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    ScriptObject* actor = nodeActor(context);
    if (actor == nullptr) return answerZero();
    state::World& world = *static_cast<state::World*>(context);
    state::WorldObject& record = *actor->engine;
    if (isIntOne(args, count, 0)) record.pose_dirty = 1;
    if (!record.queued_walk_animation.empty()) {
        // The name is moved into a local and the field emptied before playing, so it plays once.
        // The clear is needed because a moved-from string may hold anything, and the next call
        // tests it for being empty.
        const std::string queued = std::move(record.queued_walk_animation);
        record.queued_walk_animation.clear();
        if (record.pose_on_start == 1) record.pose_dirty = 1;
        playOnceHeld(world, *actor, queued);
        record.hold = record.hold_on_start;
    } else {
        // The walk animation is started with 1, 0 where playOnceHeld passes 0, 1: it is not the
        // once-and-held form.
        playActorAnim(world, *actor, record.walk_animation, 1, 0);
        record.hold = record.walk_loop;
    }
    if (isIntOne(args, count, 1)) record.pose_dirty = 1;
    return answerZero();
}

NativeResult setWalkAnimation(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    ScriptObject* actor = nodeActor(context);
    if (actor == nullptr) return answerZero();
    state::World& world = *static_cast<state::World*>(context);
    state::WorldObject& record = *actor->engine;
    record.walk_animation.assign(core::argText(args, count, 0));
    // Any number but 0 turns this on, whereas the flags of the other natives here must be exactly
    // 1.
    record.walk_loop = count >= 2 && core::argInt(args, count, 1) != 0 ? 1 : 0;
    // The level's speed scale is multiplied in when the animation is set, so a look speed of 2 at
    // scale 1.5 is stored as 3. A later change of scale does not reach the stored speed by itself.
    const float levelScale = world.level_object != nullptr ? script::runtime::speedScaleValue(*world.level_object) : 1.0f;
    record.walk_speed = lookWalkSpeed(record, record.walk_animation) * levelScale;
    // An actor that is already walking gets the new name and speed without a restart here; for one
    // that is not, the animation starts at once.
    if (record.walking != 1) {
        playActorAnim(world, *actor, record.walk_animation, 1, 0);
        record.hold = record.walk_loop;
    }
    return answerZero();
}

NativeResult pathAdjustAngle(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue*, std::uint32_t) {
    ScriptObject* actor = nodeActor(context);
    const state::World& world = *static_cast<state::World*>(context);
    // The node's path index means something only while in_node is set, and it is checked against
    // the level's paths before use.
    if (actor == nullptr || world.in_node == 0 || world.node_path >= world.geometry.paths.size()) return answerZero();
    const data::LevelPath& path = world.geometry.paths[world.node_path];
    if (path.points.empty()) return answerZero();
    // A point number past the end is held to the last point: 6 on a path of 4 points gives index
    // 3. The test for an empty path must come first, or size() - 1 would wrap around.
    const std::size_t at = std::min<std::size_t>(world.node_point, path.points.size() - 1);
    setAngleValue(*actor, path.points[at].angle);
    return answerZero();
}

NativeResult enableRotation(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    ScriptObject* actor = nodeActor(context);
    // The field has the opposite sense of the argument: 0 stores 1 and blocks rotation, any other
    // int stores 0.
    if (actor != nullptr && isIntArg(args, count, 0)) actor->engine->rotation_disabled = args[0].payload.i == 0 ? 1 : 0;
    return answerZero();
}

NativeResult disableInterpolation(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue*, std::uint32_t) {
    // Sets the same mark that the pose flags of the animation natives set.
    if (ScriptObject* actor = nodeActor(context)) actor->engine->pose_dirty = 1;
    return answerZero();
}

// Lets scripts call the two waiting natives without any effect.
NativeResult acceptedOnly(void*, ScriptRuntime&, ScriptObject*, const ScriptValue*, std::uint32_t) { return answerZero(); }

NativeResult delay(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    ScriptObject* actor = nodeActor(context);
    if (actor != nullptr && isIntArg(args, count, 0))
        actor->engine->order_wait = static_cast<std::uint32_t>(std::max(args[0].payload.i, 0));
    return answerZero();
}

}  // namespace

// Some names share a body: the plain and the async animation act alike, and both delays set the
// same wait at once.
void registerPathNodeNatives() {
    script::runtime::addNativeBodies({
        {"ActorAnimation", nodeAnimation},
        {"ActorAsyncAnimation", nodeAnimation},
        {"ActorQueueWalkAnimation", queueWalkAnimation},
        {"ActorAsyncWalkAnimation", asyncWalkAnimation},
        {"ActorSetWalkAnimation", setWalkAnimation},
        {"ActorAdjustAngle", pathAdjustAngle},
        {"ActorEnableRotation", enableRotation},
        {"ActorDisableInterpolation", disableInterpolation},
        {"ActorQueueWaitForAnimation", acceptedOnly},
        {"ActorQueueWaitForInterpolation", acceptedOnly},
        {"ActorDelay", delay},
        {"ActorQueueDelay", delay},
    });
}

}  // namespace halvren::world
