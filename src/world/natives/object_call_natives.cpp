// Calls of functions of named objects, in this level or in a kept one.
#include "base/memory_boundary.h"
#include "core/natives/native_args.h"
#include "script/runtime/native_bodies.h"
#include "script/runtime/runtime.h"
#include "script/runtime/script_call_boundary.h"
#include "script/runtime/trait_calls.h"
#include "world/tick/actor_orders.h"
#include "world/natives/native_families.h"
#include "world/natives/native_values.h"

namespace halvren::world {

using script::ScriptValue;
using script::runtime::CallResult;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;

namespace {

// A call that gave no answer counts as 0, so the script receives a number in that case.
ScriptValue answerOf(const CallResult& result) { return result.answered ? result.value : ScriptValue::ofInt(0); }

// Calls a function of a named object and returns its answer. This level is searched first and a
// kept level only after a miss, so a local object hides one of the same name elsewhere.
Result<ScriptValue> nativeRunFun(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                 std::uint32_t count) {
    state::World& world = nativeWorld(context);
    const std::string_view name = core::argText(args, count, 0);
    const std::string_view function = core::argText(args, count, 1);
    // Arguments after the two names are passed on in place: of 5, the function gets 3, starting at
    // args[2]. Below 3 the count is set to 0 outright, because count - 2 would wrap around as an
    // unsigned number.
    const ScriptValue* rest = count >= 3 ? args + 2 : nullptr;
    const std::uint32_t restCount = count >= 3 ? count - 2 : 0;
    if (ScriptObject* object = script::runtime::objectByName(runtime, name)) {
        HV_TRY_ASSIGN(CallResult result, script::runtime::callObjectFunction(runtime, *object, function, rest, restCount));
        return answerOf(result);
    }
    if (world.other_world_lookup == nullptr) return ScriptValue::ofInt(0);
    HV_TRY_ASSIGN(state::World* other, world.other_world_lookup(world.other_world_view, name, world.other_world_flag));
    // The lookup may return this very World, which was already searched above.
    if (other == nullptr || other == &world || !other->runtime) return ScriptValue::ofInt(0);
    ScriptObject* object = script::runtime::objectByName(*other->runtime, name);
    if (object == nullptr) return ScriptValue::ofInt(0);
    // Requests the called level makes go to this one while the call runs.
    script::runtime::ScopedValue<state::World*> calling(other->calling_world, &world);
    // The call runs in the other level's runtime, where the object was found, and not in the
    // caller's.
    HV_TRY_ASSIGN(CallResult result, script::runtime::callObjectFunction(*other->runtime, *object, function, rest, restCount));
    return answerOf(result);
}

// Arguments are actor, object and function. The actor is not looked up: its name is handed over as
// the function's single argument, and the function's answer is dropped.
Result<ScriptValue> nativeActorRunFun(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                      std::uint32_t count) {
    if (count < 3) return ScriptValue::ofInt(0);
    ScriptObject* object = script::runtime::objectByName(runtime, core::argText(args, count, 1));
    if (object == nullptr) return ScriptValue::ofInt(0);
    const ScriptValue actor = ScriptValue::ofString(core::argText(args, count, 0));
    HV_TRY(script::runtime::callObjectFunction(runtime, *object, core::argText(args, count, 2), &actor, 1));
    return ScriptValue::ofInt(0);
}

// Puts the call into the actor's order queue instead of making it here.
Result<ScriptValue> nativeQueueScriptFunc(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                          std::uint32_t count) {
    ScriptObject* actor = script::runtime::objectByName(runtime, core::argText(args, count, 0));
    if (actor == nullptr || actor->engine == nullptr || actor->engine->kind != state::ObjectKind::actor)
        return ScriptValue::ofInt(0);
    const std::string_view objectName = core::argText(args, count, 1);
    // The object must exist at queueing time, but the order is built from its name. The function's
    // name is not checked here.
    if (script::runtime::objectByName(runtime, objectName) == nullptr) return ScriptValue::ofInt(0);
    HV_TRY(withMemoryBoundary([&]() -> Status {
        return appendActorOrder(actor->engine->order_queue,
                                state::ActorOrder::call(objectName, core::argText(args, count, 2)));
    }));
    // The queue is worked right after the append, and a failure in it becomes this native's
    // failure.
    HV_TRY(runActorOrders(nativeWorld(context), *actor));
    return ScriptValue::ofInt(0);
}

}  // namespace

// The needsWorld wrapper answers 0 without a World, which lets the bodies use nativeWorld without
// a null test.
void registerObjectCallNatives() {
    script::runtime::addNativeBodies({
        {"GO_RunFun", needsWorld<nativeRunFun>},
        {"Actor_GORunFun", needsWorld<nativeActorRunFun>},
        {"Actor_QueueGOScriptFunc", needsWorld<nativeQueueScriptFunc>},
    });
}

}  // namespace halvren::world
