#include "script/check/check_expressions.h"

namespace halvren::script {

Status checkFunction(CheckContext& context, ScriptFunction& function) {
    context.function = &function;
    Status status = checkStatements(context, function.body);
    context.function = nullptr;
    return status;
}

Status checkStatements(CheckContext&, StatementList) { return {}; }

Status checkExpression(CheckContext&, ExprNode*) { return {}; }

}  // namespace halvren::script
