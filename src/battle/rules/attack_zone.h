#pragma once

// The attack zone a weapon strikes with: its Pattern row.

#include <cstdint>

#include "rules/rows/pattern_row.h"
#include "script/runtime/object.h"

namespace halvren::battle::immunity {

// The weapon's `class` variable read as an int; 0 without one.
std::int32_t classValue(script::runtime::ScriptObject& weapon);

// In project mode the weapon's `attack_zone` when it reads as a number
// above 0, else (always outside project mode) its class number; the first
// Pattern row of that id, or none.
const rules::PatternRow* attackZoneValue(script::runtime::ScriptObject& weapon);

}  // namespace halvren::battle::immunity
