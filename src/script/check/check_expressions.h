#pragma once

// The expression checks of function bodies, parameter defaults and field
// defaults. They stop at the first fault and fill the trait references of
// trait tests and, through the call checks, the call targets of calls.

#include <cstdint>
#include <string_view>

#include "script/check/check_context.h"

namespace halvren::script::runtime {

// Parameter defaults and types, then the statements; sets the context's file
// and function, and clears the function again also on a fault.
Status checkFunction(CheckContext& context, ScriptFunction& function);
Status checkStatements(CheckContext& context, StatementList statements);
Status checkExpression(CheckContext& context, ExprNode* expression);

// The enum whose values the expression yields; none when it is no enum. A
// call counts only once it has been checked.
const EnumDecl* enumTypeOf(const CheckContext& context, const ExprNode& node);

// A bare name in trait code must be a parameter of the trait's project
// traits (ASCII letter case ignored); outside trait code every name passes.
Status checkTraitFieldName(CheckContext& context, std::uint32_t line, std::string_view name);

// "unknown name <name>"; the caller places it.
std::string_view unknownNameDiagnostic(Arena& allocator, std::string_view name);

}  // namespace halvren::script::runtime
