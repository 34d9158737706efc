#pragma once

// The expression checks of function bodies. For now every body passes; the
// passes call these at every place a body, statement list or expression is
// to be checked.

#include "script/check/check_context.h"

namespace halvren::script {

// Parameter defaults and types, then the statements; sets and clears the
// context's function.
Status checkFunction(CheckContext& context, ScriptFunction& function);
Status checkStatements(CheckContext& context, StatementList statements);
Status checkExpression(CheckContext& context, ExprNode* expression);

}  // namespace halvren::script
