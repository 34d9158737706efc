#pragma once

// Tests of a script object by its engine record, shared by the world and battle floors.

#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::world::state {

// An object with an engine record of the actor kind.
inline bool isActor(const script::runtime::ScriptObject* object) {
    return object != nullptr && object->engine != nullptr && object->engine->kind == ObjectKind::actor;
}

}  // namespace halvren::world::state
