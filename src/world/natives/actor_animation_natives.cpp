/*
 * Natives with which an actor, as the calling object, fills the animation data of its own engine
 * record. They check the number and kinds of the arguments first and answer 0 both when something
 * was stored and when the call was ignored, so a script can't tell the two apart. Texts that the
 * record keeps as views go through keepText first, because the script's own text may be gone
 * before the actor is. A failure to get memory is passed on as an error instead of a 0.
 */
#include <algorithm>
#include <string_view>

#include "base/memory_boundary.h"
#include "core/natives/native_args.h"
#include "script/runtime/native_bodies.h"
#include "world/natives/actor_native_args.h"
#include "world/natives/actor_natives.h"
#include "world/objects/block_appliers.h"

namespace halvren::world {

namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;
using NativeResult = Result<ScriptValue>;

state::World& worldOf(void* context) { return *static_cast<state::World*>(context); }

// The kind is tested before the payload is read, and the range 0 to kStances - 1 is what lets
// callers cast the value and use it as an array index.
bool isStanceArg(const ScriptValue* args, std::uint32_t count, std::uint32_t index) {
    return isIntArg(args, count, index) && args[index].payload.i >= 0 &&
           args[index].payload.i < static_cast<std::int32_t>(state::kStances);
}

NativeResult registerAnimation(void* context, ScriptRuntime&, ScriptObject* self, const ScriptValue* args,
                               std::uint32_t count) {
    if (!isActor(self) || count < 3 || !isStanceArg(args, count, 0) || !isTextArg(args, count, 1) ||
        !isTextArg(args, count, 2))
        return answerZero();
    state::World& world = worldOf(context);
    // Both copies are made before the slot is registered, so a failure here leaves the actor's
    // slots as they were.
    HV_TRY_ASSIGN(const std::string_view slot, keepText(world, args[1].payload.s));
    HV_TRY_ASSIGN(const std::string_view animation, keepText(world, args[2].payload.s));
    HV_TRY(registerClassicAnimation(self->engine->anim_slots, static_cast<std::uint8_t>(args[0].payload.i), slot, animation));
    return answerZero();
}

NativeResult registerIdleAnimation(void* context, ScriptRuntime&, ScriptObject* self, const ScriptValue* args,
                                   std::uint32_t count) {
    if (!isActor(self) || count < 3 || !isStanceArg(args, count, 0) || !isTextArg(args, count, 1) ||
        !isIntArg(args, count, 2))
        return answerZero();
    state::WorldObject& record = *self->engine;
    const auto stance = static_cast<std::size_t>(args[0].payload.i);
    // A reference, so the increment at the end changes the count in the record itself.
    std::uint8_t& held = record.idle_counts[stance];
    // A full stance ignores further idles; testing this before keepText avoids leaving an unused
    // copy in the arena.
    if (held >= state::kIdlesPerStance) return answerZero();
    HV_TRY_ASSIGN(const std::string_view animation, keepText(worldOf(context), args[1].payload.s));
    // The new entry goes at the current count, and the count rises afterwards. A negative third
    // argument is stored as 0, so -5 becomes 0. The last field is 1 for names longer than 15
    // bytes: a name of 15 bytes gets 0, one of 16 gets 1.
    record.idles[stance][held] = {animation, std::max(args[2].payload.i, 0), std::uint8_t(animation.size() > 15 ? 1 : 0)};
    ++held;
    return answerZero();
}

NativeResult notInPlaceAnimation(void* context, ScriptRuntime&, ScriptObject* self, const ScriptValue* args,
                                 std::uint32_t count) {
    if (!isActor(self) || !isTextArg(args, count, 0)) return answerZero();
    HV_TRY_ASSIGN(const std::string_view animation, keepText(worldOf(context), args[0].payload.s));
    // Growing the list can run out of memory, so the append sits inside the boundary that turns
    // this into a Status. A name given twice is stored twice.
    HV_TRY(withMemoryBoundary([&]() -> Status {
        self->engine->not_in_place.push_back(animation);
        return {};
    }));
    return answerZero();
}

NativeResult referenceAnimation(void* context, ScriptRuntime&, ScriptObject* self, const ScriptValue* args,
                                std::uint32_t count) {
    if (!isActor(self) || !isTextArg(args, count, 0)) return answerZero();
    // There is one reference per actor, so a later call replaces the earlier one.
    HV_TRY_ASSIGN(self->engine->reference, keepText(worldOf(context), args[0].payload.s));
    return answerZero();
}

// The speed must be a float value: an int such as 2 is ignored rather than converted, since the
// payload is read as the float member.
NativeResult setWalkSpeed(void*, ScriptRuntime&, ScriptObject* self, const ScriptValue* args, std::uint32_t count) {
    if (!isActor(self) || count < 2 || !isTextArg(args, count, 0) || !argIs(args, count, 1, script::ValueKind::float_))
        return answerZero();
    setLookWalkSpeed(*self->engine, args[0].payload.s, args[1].payload.f);
    return answerZero();
}

NativeResult registerExtraBody(void*, ScriptRuntime&, ScriptObject* self, const ScriptValue* args, std::uint32_t count) {
    if (!isActor(self) || count < 3 || !isIntArg(args, count, 0) || !isIntArg(args, count, 1) || !isTextArg(args, count, 2))
        return answerZero();
    const std::int32_t slot = args[0].payload.i;
    // Compared while still signed, so a negative slot is refused before the cast could turn it
    // into a huge index.
    if (slot < 0 || slot >= static_cast<std::int32_t>(self->engine->extra_bodies.size())) return answerZero();
    state::ExtraBody& body = self->engine->extra_bodies[static_cast<std::size_t>(slot)];
    // The step that can fail comes first; if it does, the slot's values, flag and present mark
    // stay as they were. Registering a slot again overwrites its mesh and resets its values.
    HV_TRY(withMemoryBoundary([&]() -> Status {
        body.mesh.assign(args[2].payload.s);
        return {};
    }));
    body.values = {};
    body.flag = args[1].payload.i != 0 ? 1 : 0;
    body.present = 1;
    return answerZero();
}

}  // namespace

void registerActorAnimationNatives() {
    script::runtime::addNativeBodies({
        {"RegisterAnimation", registerAnimation},
        {"RegisterIdleAnimation", registerIdleAnimation},
        {"NotInPlaceAnimation", notInPlaceAnimation},
        {"ReferenceAnimation", referenceAnimation},
        {"ActorSetWalkSpeed", setWalkSpeed},
        {"RegisterExtraBody", registerExtraBody},
    });
}

}  // namespace halvren::world
