#pragma once

// Gives an object made from a data block its script side: the block's vars
// and fields as variables, its own code and its attaches as components.

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "script/registry.h"
#include "script/runtime/runtime.h"

namespace halvren::core {

// Errors: ScriptFault (message in the runtime's fault detail), OutOfMemory,
// and the errors of evaluating a value or attaching a component. What was
// declared and attached before a failure stays.
Status attachBlockComponents(const script::PackageRegistry& registry, script::runtime::ScriptRuntime& runtime,
                             script::runtime::ScriptObject& object, const script::ScriptModule* module,
                             const script::DataBlock& block);

// The class number of the first WeaponClass, then Pattern row of the name
// (ASCII case-insensitive) in the active rules.
std::optional<std::uint32_t> weaponClassId(std::string_view name);
// The classic id of the installed entity of the name (ASCII case-insensitive).
std::optional<std::uint32_t> entityClassicId(std::string_view name);

// "error: <object>: <field>: no rules WeaponClass <value>"
void logNoRulesWeaponClass(std::string_view object, std::string_view field, std::string_view value);
// "error: <object>: <field>: no rules Action <value>"
void logNoRulesAction(std::string_view object, std::string_view field, std::string_view value);
// "warning: <text>: <file>:<line>"
void warnAtPosition(std::string_view text, std::string_view file, std::uint32_t line);

}  // namespace halvren::core
