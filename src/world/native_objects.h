#pragma once

// What the world's natives share: their World, and the objects they act on by kind.

#include <cstdint>
#include <string_view>

#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "script/symbols.h"
#include "world/state/world.h"

namespace halvren::world {

inline state::World& worldOfNative(void* context) { return *static_cast<state::World*>(context); }

inline bool isKind(const script::runtime::ScriptObject* object, state::ObjectKind kind) {
    return object != nullptr && object->engine != nullptr && object->engine->kind == kind;
}
inline bool isActorObject(const script::runtime::ScriptObject* object) { return isKind(object, state::ObjectKind::actor); }
// An item or a weapon that has not left play.
inline bool isItemObject(const script::runtime::ScriptObject* object) {
    return (isKind(object, state::ObjectKind::item) || isKind(object, state::ObjectKind::weapon)) &&
           object->engine->disabled == 0;
}

inline bool isKindArg(const script::ScriptValue* args, std::uint32_t count, std::uint32_t index, script::ValueKind kind) {
    return index < count && args[index].kind == kind;
}

// The object named by the text of an argument, or none; a miss is not counted.
inline script::runtime::ScriptObject* namedObject(script::runtime::ScriptRuntime& runtime, const script::ScriptValue* args,
                                                  std::uint32_t count, std::uint32_t index) {
    if (!isKindArg(args, count, index, script::ValueKind::string)) return nullptr;
    return script::runtime::objectByName(runtime, args[index].payload.s);
}
inline script::runtime::ScriptObject* namedActor(script::runtime::ScriptRuntime& runtime, const script::ScriptValue* args,
                                                 std::uint32_t count, std::uint32_t index) {
    script::runtime::ScriptObject* object = namedObject(runtime, args, count, index);
    return isActorObject(object) ? object : nullptr;
}

inline script::runtime::VarSlot* variableNamed(script::runtime::ScriptObject& object, std::string_view lowered) {
    const auto id = script::lookupSymbol(lowered);
    return id ? script::runtime::findObjectVariable(object, *id) : nullptr;
}

}  // namespace halvren::world
