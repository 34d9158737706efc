#pragma once

// The HUD's item lookup.

#include <cstdint>

#include "script/runtime/runtime.h"

namespace halvren::ui {

// The first item or weapon the owner holds at the place (owner compared
// ignoring ASCII case).
script::runtime::ScriptObject* findItemAt(script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject& owner, std::int32_t place);

}  // namespace halvren::ui
