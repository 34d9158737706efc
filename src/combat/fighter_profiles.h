#pragma once

// The AI profile and the Abilities row that apply to a fighter.

#include <string_view>

#include "rules/rows/ability_rows.h"
#include "script/runtime/runtime.h"

namespace halvren::combat {

// The best row naming the fighter (its name, its class name or an alias,
// its classic id); else the first class row of its battle class; else,
// with Vardun's data, the stationary row for a stationary generic fighter;
// else a row of defaults.
const rules::AbilitiesRow& fighterAiProfile(script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject& fighter);
// The name of the fighter's AI profile row (empty when none names it).
std::string_view aiProfileByName(script::runtime::ScriptObject& fighter);

}  // namespace halvren::combat
