#pragma once

// The HUD's item lookup, and the start-up step that gives the runtime's
// hooks the services of every floor.

#include <cstdint>

#include "script/runtime/runtime.h"

namespace halvren::ui {

// The first item or weapon the owner holds at the place (owner compared
// ignoring ASCII case).
script::ScriptObject* findItemAt(script::ScriptRuntime& runtime, script::ScriptObject& owner, std::int32_t place);

void installEngineServices();

}  // namespace halvren::ui
