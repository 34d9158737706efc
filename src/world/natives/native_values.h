#pragma once

// What the world floor's native bodies share: their World and variables kept in their declared kind.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime_types.h"
#include "world/state/world.h"

namespace halvren::world {

// A native's context is the World that registered it.
inline state::World& nativeWorld(void* context) { return *static_cast<state::World*>(context); }
// For natives that also serve a runtime without a World (misses then go uncounted).
inline state::World* nativeWorldOrNone(void* context) { return static_cast<state::World*>(context); }

// A body that needs its World answers 0 in a runtime registered without one
// (the class tools and checks run classic code so).
template <script::runtime::NativeFunction Body>
Result<script::ScriptValue> needsWorld(void* context, script::runtime::ScriptRuntime& runtime,
                                       script::runtime::ScriptObject* self, const script::ScriptValue* args,
                                       std::uint32_t count) {
    if (context == nullptr) return script::ScriptValue::ofInt(0);
    return Body(context, runtime, self, args, count);
}

// The object's variable of a lower-case name, never interning it; none when missing.
script::runtime::VarSlot* namedVariable(script::runtime::ScriptObject& object, std::string_view name);

// An int, float or bool variable takes the value in its kind; a variable of
// no declared kind keeps a float a float, else takes the int. Text and
// object variables, and a missing one, are left alone.
void storeIntKeepingKind(script::runtime::VarSlot* slot, std::int32_t value);

}  // namespace halvren::world
