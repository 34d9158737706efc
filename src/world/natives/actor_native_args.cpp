/*
 * Turns a native's first argument into an actor and copies script text into the World's arena. The
 * two lookups search differently, one by text alone and the other through core::argToObject, but
 * both give null for an object that is not an actor, so callers need just one null test.
 */
#include "world/natives/actor_native_args.h"

#include "base/memory_boundary.h"
#include "core/natives/native_args.h"
#include "script/runtime/runtime.h"

namespace halvren::world {

using script::runtime::ScriptObject;

ScriptObject* namedActor(script::runtime::ScriptRuntime& runtime, const script::ScriptValue* args, std::uint32_t count) {
    if (!isTextArg(args, count, 0)) return nullptr;
    ScriptObject* object = script::runtime::objectByName(runtime, args[0].payload.s);
    return isActor(object) ? object : nullptr;
}

ScriptObject* argActor(state::World& world, script::runtime::ScriptRuntime& runtime, const script::ScriptValue* args,
                       std::uint32_t count) {
    ScriptObject* object = core::argToObject(&world, runtime, args, count);
    return isActor(object) ? object : nullptr;
}

Result<std::string_view> keepText(state::World& world, std::string_view text) {
    return withMemoryBoundary([&]() -> Result<std::string_view> { return world.arena->copyText(text); });
}

}  // namespace halvren::world
