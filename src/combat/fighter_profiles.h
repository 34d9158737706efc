#pragma once

// The AI profile and the Abilities row that apply to a fighter.

#include <string_view>

#include "rules/rows/ability_rows.h"
#include "script/runtime/runtime.h"

namespace halvren::combat {

// The best row by the fighter's name, its class name, then its classic id;
// a default row when none matches.
const rules::AbilitiesRow& fighterAiProfile(script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject& fighter);
// The name of the fighter's AI profile row (empty when none names it).
std::string_view aiProfileByName(script::runtime::ScriptObject& fighter);

}  // namespace halvren::combat
