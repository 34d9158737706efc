#pragma once

// The AI profile and the Abilities row that apply to a fighter.

#include <cstdint>
#include <optional>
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

// The id of an AI profile name: "generic" 100; in project mode the FNV-1a
// hash of the lower-cased name folded into 0x10000..0x3fffffff (the name is
// kept under it); with Vardun's data the battle class of the built-in
// profile row of that AI name; else none.
std::optional<std::int32_t> aiProfileId(std::string_view name);
// The name an id was registered under in project mode; empty when none.
std::string_view aiProfileNameOfId(std::int32_t id);

}  // namespace halvren::combat
