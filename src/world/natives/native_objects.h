#pragma once

// What the link and item natives share: their World, and the objects they act on by kind and name.

#include <cstdint>
#include <string_view>

#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "script/symbols.h"
#include "world/natives/actor_native_args.h"
#include "world/state/world.h"

namespace halvren::world {

inline state::World& worldOfNative(void* context) { return *static_cast<state::World*>(context); }

inline bool isKind(const script::runtime::ScriptObject* object, state::ObjectKind kind) {
    return object != nullptr && object->engine != nullptr && object->engine->kind == kind;
}
// An item or a weapon, deleted or not: only the ammunition search leaves
// disabled ones out.
inline bool isItemObject(const script::runtime::ScriptObject* object) {
    return isKind(object, state::ObjectKind::item) || isKind(object, state::ObjectKind::weapon);
}

// The object named by the text of an argument, or none; a miss is not counted.
inline script::runtime::ScriptObject* namedObject(script::runtime::ScriptRuntime& runtime, const script::ScriptValue* args,
                                                  std::uint32_t count, std::uint32_t index) {
    if (!argIs(args, count, index, script::ValueKind::string)) return nullptr;
    return script::runtime::objectByName(runtime, args[index].payload.s);
}
inline script::runtime::ScriptObject* namedActor(script::runtime::ScriptRuntime& runtime, const script::ScriptValue* args,
                                                 std::uint32_t count, std::uint32_t index) {
    script::runtime::ScriptObject* object = namedObject(runtime, args, count, index);
    return isActor(object) ? object : nullptr;
}

inline script::runtime::VarSlot* variableNamed(script::runtime::ScriptObject& object, std::string_view lowered) {
    const auto id = script::lookupSymbol(lowered);
    return id ? script::runtime::findObjectVariable(object, *id) : nullptr;
}

}  // namespace halvren::world
