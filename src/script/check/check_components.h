#pragma once

// Checks of one component declaration and the layout the runtime reads.

#include <string_view>

#include "script/check/check_context.h"

namespace halvren::script::runtime {

// Validates the for and injects lists, the closure, the methods, required
// members and defaults, merges the parameters, stores the ComponentLayout in
// the registry, then checks the fields and method bodies.
Status checkComponent(CheckContext& context, const ComponentDecl& component);

// "<C> for <X>: no such host kind"
Error noHostKindMessage(ScriptDiagnostic& out, std::string_view file, std::uint32_t line, std::string_view component,
                        std::string_view entry);

// The layout stored for the declaration; none before its check passed.
const ComponentLayout* findComponentLayout(const PackageRegistry& registry, const ComponentDecl* component);

}  // namespace halvren::script::runtime
