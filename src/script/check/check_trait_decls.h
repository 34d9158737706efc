#pragma once

// Checks of one trait declaration: supertraits, cycles, members and bodies.

#include <string_view>
#include <vector>

#include "script/check/check_context.h"

namespace halvren::script::runtime {

Status checkTrait(CheckContext& context, const TraitDecl& trait);
// Walks the project supertraits of `current`; reaching `start` again fails
// with the path from `start`.
Status checkSupertraitCycle(CheckContext& context, const TraitDecl& start, const TraitDecl& current,
                            std::vector<std::string_view>& path);
// "<R> is a role the engine grants: write for <R>"
Error roleGrantedMessage(ScriptDiagnostic& out, std::string_view file, std::uint32_t line, std::string_view role);

}  // namespace halvren::script::runtime
