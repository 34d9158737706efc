#pragma once

// Lookups over the declarations of the loaded project.

#include <initializer_list>
#include <optional>
#include <string_view>

#include "script/declarations.h"

namespace halvren::rules {

struct FoundDeclaration {
    const script::ScriptModule* module = nullptr;
    const script::DataBlock* declaration = nullptr;
};

// The first declaration, walking the source files, their modules and their
// declarations in order, whose kind equals one of `kinds` exactly and whose
// name equals `name` ignoring ASCII case. Nothing without a loaded project.
std::optional<FoundDeclaration> findDeclaration(std::initializer_list<std::string_view> kinds, std::string_view name);

// Whether the loaded project declares a `battle` of that name.
bool hasProjectBattle(std::string_view name);

}  // namespace halvren::rules
