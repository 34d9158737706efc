#pragma once

// The HUD's item lookup, and the start-up step that gives the runtime's
// hooks the services of every floor.

#include <cstdint>

#include "script/runtime/runtime.h"

namespace halvren::ui {

// The first item or weapon the owner holds at the place (owner compared
// ignoring ASCII case).
script::runtime::ScriptObject* findItemAt(script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject& owner, std::int32_t place);

void installEngineServices();

}  // namespace halvren::ui
