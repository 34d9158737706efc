#pragma once

// Tests of a script object by its engine record, shared by the world and battle floors.

#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::world::state {

// An object with an engine record of the actor kind.
inline bool isActor(const script::runtime::ScriptObject* object) {
    return object != nullptr && object->engine != nullptr && object->engine->kind == ObjectKind::actor;
}

// An actor fading in or out keeps off other effects until the fade ends.
inline bool isAppearingOrVanishing(const WorldObject& record) { return record.fade_state == 2 || record.fade_state == 3; }

}  // namespace halvren::world::state
