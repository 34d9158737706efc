// Level loads and their deferral, the level's progress value, its name and walking in areas.
#include <new>
#include <string>

#include "base/log.h"
#include "base/memory_boundary.h"
#include "core/natives/native_args.h"
#include "data/archive/safe_path.h"
#include "script/runtime/native_bodies.h"
#include "world/tick/area_walk.h"
#include "world/natives/level_deferral.h"
#include "world/natives/native_families.h"
#include "world/natives/native_values.h"

namespace halvren::world {

using script::ScriptValue;
using script::ValueKind;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;

namespace {

// Makes a call that can outlast the script values it was given. The arguments keep their number
// and order, so the native finds each one at the same index when the call is replayed.
Result<state::DeferredLevelCall> copyCall(state::DeferredKind kind, const ScriptValue* args, std::uint32_t count) {
    return withMemoryBoundary([&]() -> Result<state::DeferredLevelCall> {
        state::DeferredLevelCall call;
        call.kind = kind;
        // Reserved whole, so that the values can point at the copies.
        call.texts.reserve(count);
        call.args.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const ScriptValue& arg = args[i];
            switch (arg.kind) {
                case ValueKind::string:
                    call.texts.emplace_back(arg.payload.s);
                    call.args.push_back(ScriptValue::ofString(call.texts.back()));
                    break;
                // The object may not outlive this level: its name travels instead.
                case ValueKind::object:
                    // A null object becomes an empty text instead of being skipped, so later
                    // arguments do not shift.
                    call.texts.emplace_back(arg.payload.object != nullptr ? arg.payload.object->name : std::string_view());
                    call.args.push_back(ScriptValue::ofString(call.texts.back()));
                    break;
                // Lists and maps are not carried over; nil holds their position.
                case ValueKind::list:
                case ValueKind::map: call.args.push_back(ScriptValue::nil()); break;
                default: call.args.push_back(arg); break;
            }
        }
        // Has to leave by move: the buffer of texts changes hands with its addresses intact, while
        // a copy would leave the values pointing at the old strings.
        return call;
    });
}

// Requests a level; the load itself does not happen here. The answer is 0 whether the request was
// taken, kept, dropped or refused, so a caller that needs to know must look at level_to_load.
Result<ScriptValue> loadLevel(state::World& world, ScriptRuntime& runtime, std::string_view native, const ScriptValue* args,
                              std::uint32_t count) {
    HV_TRY_ASSIGN(bool deferred, deferLevelCall(world, state::DeferredKind::level_load, args, count));
    if (deferred) return ScriptValue::ofInt(0);
    // Marks which script call asked for the load. deferLevelCall compares it later to tell whether
    // that call is still the latest one.
    world.load_request_serial = runtime.callSerial;
    if (count == 0 || args[0].kind != ValueKind::string || args[0].payload.s.empty()) return ScriptValue::ofInt(0);
    const std::string_view level = args[0].payload.s;
    // The name becomes a path.
    if (!data::isSafePathComponent(level)) {
        logWarningf("builtin ", native, ": level ", level, " refused");
        return ScriptValue::ofInt(0);
    }
    // Copying the name can allocate, so a failure comes back as an error result instead of an
    // exception.
    HV_TRY(withMemoryBoundary([&]() -> Status {
        world.level_to_load = std::string(level);
        return {};
    }));
    return ScriptValue::ofInt(0);
}

Result<ScriptValue> nativeLevelLoad(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                    std::uint32_t count) {
    return loadLevel(nativeWorld(context), runtime, "LEVEL_Load", args, count);
}

Result<ScriptValue> nativeLevelLoadAB(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                      std::uint32_t count) {
    state::World& world = nativeWorld(context);
    // Taken before the load, since afterwards a request made by this call would look the same as
    // an older one.
    const bool wasPending = !world.level_to_load.empty();
    HV_TRY_ASSIGN(ScriptValue answer, loadLevel(world, runtime, "LEVEL_LoadAB", args, count));
    // Only a change from no request to a request sets the hint. A refused name, or a call kept or
    // dropped because a load was already pending, leaves it alone.
    if (!wasPending && !world.level_to_load.empty()) world.after_battle_hint = 1;
    return answer;
}

script::runtime::VarSlot* progressSlot(state::World& world) {
    // Null when there is no level object, which progressValue turns into 0.
    return world.level_object != nullptr ? namedVariable(*world.level_object, "progress") : nullptr;
}

std::int32_t progressValue(state::World& world) {
    const script::runtime::VarSlot* slot = progressSlot(world);
    return slot != nullptr ? script::valueAsInt(slot->value) : 0;
}

Result<ScriptValue> nativeGetAdvVar(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue*, std::uint32_t) {
    return ScriptValue::ofInt(progressValue(nativeWorld(context)));
}

Result<ScriptValue> nativeSetAdvVar(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args,
                                    std::uint32_t count) {
    if (count > 0) storeIntKeepingKind(progressSlot(nativeWorld(context)), core::argInt(args, count, 0));
    return ScriptValue::ofInt(0);
}

Result<ScriptValue> nativeIncAdvVar(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue*, std::uint32_t) {
    state::World& world = nativeWorld(context);
    // The progress is read as an int and stored back as one step more, so 4 becomes 5. There is no
    // upper or lower limit here or in nativeDecAdvVar.
    storeIntKeepingKind(progressSlot(world), progressValue(world) + 1);
    return ScriptValue::ofInt(0);
}

Result<ScriptValue> nativeDecAdvVar(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue*, std::uint32_t) {
    state::World& world = nativeWorld(context);
    storeIntKeepingKind(progressSlot(world), progressValue(world) - 1);
    return ScriptValue::ofInt(0);
}

Result<ScriptValue> nativeGetLevel(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue*, std::uint32_t) {
    // Answers the current level's name; a pending request in level_to_load does not show.
    return ScriptValue::ofString(nativeWorld(context).level_name);
}

// Allowing and forbidding take the same arguments and differ only in the flag, so both natives
// share this body. An error from the area change is passed on to the script runtime.
Result<ScriptValue> walkInArea(void* context, const ScriptValue* args, std::uint32_t count, bool allowed) {
    HV_TRY(setAreaWalkable(nativeWorld(context), core::argText(args, count, 0), allowed, core::argInt(args, count, 1)));
    return ScriptValue::ofInt(0);
}

Result<ScriptValue> nativeAllowWalk(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args,
                                    std::uint32_t count) {
    return walkInArea(context, args, count, true);
}

Result<ScriptValue> nativeForbidWalk(void* context, ScriptRuntime&, ScriptObject*, const ScriptValue* args,
                                     std::uint32_t count) {
    return walkInArea(context, args, count, false);
}

Result<ScriptValue> nativeSetGlobalString(void*, ScriptRuntime&, ScriptObject*, const ScriptValue*, std::uint32_t) {
    return ScriptValue::ofInt(0);
}

}  // namespace

// True tells the caller to stop, because the call was either kept or dropped; false tells it to
// act now.
Result<bool> deferLevelCall(state::World& world, state::DeferredKind kind, const ScriptValue* args, std::uint32_t count) {
    if (world.level_to_load.empty()) return false;
    const ScriptRuntime* runtime = world.runtime.get();
    // The serial alone is not enough: at call depth 0 no script function is running, so an equal
    // serial would not mean the asking call is still at work.
    const bool sameCall =
        runtime != nullptr && runtime->callDepth != 0 && runtime->callSerial == world.load_request_serial;
    // Say the load was asked for at serial 12. While the serial is still 12, PlaceHeroes is kept
    // for the next level; once another function has started and it is 13, PlaceHeroes acts at once
    // and a second load is dropped. The first request therefore stands.
    if (world.replaying_natives == 0 && !sameCall) return kind == state::DeferredKind::level_load;
    HV_TRY_ASSIGN(state::DeferredLevelCall call, copyCall(kind, args, count));
    // Runs after the copy is complete, so a failed copy leaves the list as it was.
    HV_TRY(withMemoryBoundary([&]() -> Status {
        std::vector<state::DeferredLevelCall>& list = world.deferred_natives;
        // Grows by half plus 5, asking for capacities of 5, 12 and 23 in turn; the constant gets
        // an empty list started.
        if (list.size() == list.capacity()) list.reserve(list.capacity() + list.capacity() / 2 + 5);
        list.push_back(std::move(call));
        return {};
    }));
    return true;
}

// Of these natives, only the two loads go through deferLevelCall. The others act at once on the
// current level, even with a load pending.
void registerLevelNatives() {
    script::runtime::addNativeBodies({
        {"LEVEL_Load", needsWorld<nativeLevelLoad>},
        {"LEVEL_LoadAB", needsWorld<nativeLevelLoadAB>},
        {"LEVEL_GetAdvVar", needsWorld<nativeGetAdvVar>},
        {"LEVEL_SetAdvVar", needsWorld<nativeSetAdvVar>},
        {"LEVEL_IncAdvVar", needsWorld<nativeIncAdvVar>},
        {"LEVEL_DecAdvVar", needsWorld<nativeDecAdvVar>},
        {"GetLevel", needsWorld<nativeGetLevel>},
        {"AllowWalkInArea", needsWorld<nativeAllowWalk>},
        {"ForbidWalkInArea", needsWorld<nativeForbidWalk>},
        {"SetGlobalStringVariable", needsWorld<nativeSetGlobalString>},
    });
}

}  // namespace halvren::world
