/*
 * Parses a script text, attaches its components to one host object in a fresh runtime, and runs
 * its functions by name, with the outcome as text. The constructor does the parse and the
 * attachments and leaves a failure in error, which outcome returns instead of running anything.
 * linkCalls and makeClassic change the parsed tree in place, so they need a successful parse and
 * must come before the run they are to affect. The lookup by name is shared by linking and
 * running, so both settle on the same function.
 */
#include "support/script_rig.h"

#include "classic/components.h"

namespace halvren::test {

using namespace script;
using namespace script::runtime;

std::string valueString(const ScriptValue& value) {
    std::string out;
    writeValue(out, value);
    return out;
}

namespace {

// Links calls as the checker would: to the text's function of the name, else
// to a native of the name; names starting with byName stay calls by name.
struct LinkContext {
    ScriptRig& rig;
    std::string_view byName;
};

// Declared ahead because linkExprs and linkExpr call each other.
void linkExpr(LinkContext& rig, ExprNode* node);

void linkExprs(LinkContext& rig, Span<ExprNode*> nodes) {
    for (ExprNode* node : nodes) linkExpr(rig, node);
}

void linkExpr(LinkContext& rig, ExprNode* node) {
    // Null stands for an absent part, such as the end of a for loop without a range, so callers
    // pass optional children unchecked.
    if (node == nullptr) return;
    switch (node->kind) {
        case ExprKind::call: {
            CallOps& call = *node->ops.call;
            // Arguments are linked before the call itself, so in f(g(1)) the inner g is reached
            // whatever becomes of f.
            linkExprs(rig, call.args);
            for (NamedArg& arg : call.named) linkExpr(rig, arg.value);
            // The prefix rule goes first, so it wins even where the text declares a function of
            // that name. rfind at position 0 matches only at the start: with byName "ab", "abc"
            // matches and "cab" does not. An empty prefix would match each name, hence the test
            // for empty.
            if (!rig.byName.empty() && call.name.rfind(rig.byName, 0) == 0) {
                call.target = nullptr;
            } else if (ScriptFunction* function = rig.rig.function(call.name)) {
                // Fills in the target the call already has instead of making one, so it must not
                // be null here.
                call.target->kind = CallTargetKind::function;
                call.target->function = function;
            } else if (rig.rig.runtime->natives.find(call.symbol) != nullptr) {
                call.target->kind = CallTargetKind::native;
                call.target->native = call.symbol;
            }
            break;
        }
        case ExprKind::unary: linkExpr(rig, node->ops.unary.operand); break;
        case ExprKind::binary:
            linkExpr(rig, node->ops.binary.left);
            linkExpr(rig, node->ops.binary.right);
            break;
        case ExprKind::logical:
            linkExpr(rig, node->ops.logical.left);
            linkExpr(rig, node->ops.logical.right);
            break;
        case ExprKind::field: linkExpr(rig, node->ops.field.receiver); break;
        case ExprKind::index:
            linkExpr(rig, node->ops.index.container);
            linkExpr(rig, node->ops.index.index);
            break;
        case ExprKind::listLiteral: linkExprs(rig, node->ops.list.items); break;
        case ExprKind::mapLiteral:
            linkExprs(rig, node->ops.map.keys);
            linkExprs(rig, node->ops.map.values);
            break;
        case ExprKind::methodCall:
            linkExpr(rig, node->ops.methodCall->receiver);
            linkExprs(rig, node->ops.methodCall->args);
            for (NamedArg& arg : node->ops.methodCall->named) linkExpr(rig, arg.value);
            break;
        case ExprKind::traitTest: linkExpr(rig, node->ops.traitTest->operand); break;
        // Nothing below a kind without a case is visited, so a new kind with child expressions
        // needs its own case.
        default: break;
    }
}

void linkBlock(LinkContext& rig, StatementList statements) {
    for (ScriptStatement& statement : statements) {
        switch (statement.kind) {
            case StatementKind::expressionStatement:
            case StatementKind::returnStatement: linkExpr(rig, statement.ops.expr); break;
            case StatementKind::assignment:
                linkExpr(rig, statement.ops.assign.value);
                // A field target holds an expression of its own, the receiver, so a call in f().x
                // on the left side needs linking too.
                if (statement.ops.assign.targetKind == AssignTarget::field)
                    linkExpr(rig, statement.ops.assign.target.field.receiver);
                break;
            case StatementKind::ifStatement:
                linkExpr(rig, statement.ops.ifStmt.condition);
                linkBlock(rig, statement.ops.ifStmt.thenBody);
                linkBlock(rig, statement.ops.ifStmt.elseBody);
                break;
            case StatementKind::whileStatement:
                linkExpr(rig, statement.ops.whileStmt.condition);
                linkBlock(rig, statement.ops.whileStmt.body);
                break;
            case StatementKind::forStatement:
                linkExpr(rig, statement.ops.forStmt.first);
                linkExpr(rig, statement.ops.forStmt.end);
                linkBlock(rig, statement.ops.forStmt.body);
                break;
            default: break;
        }
    }
}

}  // namespace

void ScriptRig::linkCalls(std::string_view byName) {
    LinkContext context{*this, byName};
    LinkContext& rig = context;
    for (ScriptModule* module : parsed->file->modules) {
        for (ComponentDecl* decl : module->components)
            for (ScriptFunction* function : decl->functions) {
                linkBlock(rig, function->body);
                // Default values are expressions outside the body, so linkBlock does not reach
                // them.
                for (ScriptParam& param : function->params) linkExpr(rig, param.defaultValue);
            }
        for (ScriptFunction* function : module->functions) linkBlock(rig, function->body);
    }
}


// The parse comes first because parsed is declared before runtime. For the same reason the runtime
// is destroyed first, while the tree its components were attached from still exists.
ScriptRig::ScriptRig(std::string_view text, std::string_view fileName)
    : parsed(parseScript(text, fileName)), runtime(std::make_unique<ScriptRuntime>()) {
    if (!parsed->file) {
        error = "parse " + std::to_string(parsed->diagnostic.line) + ": " + parsed->diagnostic.message;
        // host stays null and components stays empty after a failed parse.
        return;
    }
    host = *runtime->createObject("host", nullptr);
    for (ScriptModule* module : parsed->file->modules)
        for (ComponentDecl* decl : module->components) {
            auto attached = classic::attachComponent(*runtime, *host, *decl, nullptr, 0);
            if (!attached) {
                error = "attach " + std::string(errorName(attached.error())) + ": " + runtime->fault.message;
                // Components attached before the failure stay in the list, but the filled error
                // makes ok() false.
                return;
            }
            components.push_back(*attached);
        }
}

ComponentDecl* ScriptRig::component(std::string_view name) const {
    if (!parsed->file) return nullptr;
    for (ScriptModule* module : parsed->file->modules)
        for (ComponentDecl* decl : module->components)
            if (decl->name == name) return decl;
    return nullptr;
}

ScriptObject* ScriptRig::componentObject(std::string_view name) const {
    for (ScriptObject* object : components)
        if (object->name == name) return object;
    return nullptr;
}

// The first match in file order wins, and a module's component functions come before its free
// functions. Null means no match or a failed parse.
ScriptFunction* ScriptRig::function(std::string_view name) const {
    if (!parsed->file) return nullptr;
    for (ScriptModule* module : parsed->file->modules) {
        for (ComponentDecl* decl : module->components)
            for (ScriptFunction* f : decl->functions)
                if (f->name == name) return f;
        for (ScriptFunction* f : module->functions)
            if (f->name == name) return f;
    }
    return nullptr;
}

void ScriptRig::makeClassic() {
    for (ScriptModule* module : parsed->file->modules) {
        for (ComponentDecl* decl : module->components)
            for (ScriptFunction* f : decl->functions) f->script = 0;
        for (ScriptFunction* f : module->functions) f->script = 0;
    }
}

Result<CallResult> ScriptRig::run(std::string_view name, std::vector<ScriptValue> args) {
    ScriptFunction* f = function(name);
    // An unknown name is not an error here: the caller gets a default CallResult, which describe
    // writes like any other value.
    if (f == nullptr) return CallResult{};
    // The host is the fallback, for a function whose owner matches no attached component.
    ScriptObject* self = host;
    for (ScriptObject* object : components)
        if (object->cls != nullptr && object->cls->component == f->owner) self = object;
    return invokeFunction(*runtime, self, *f, args.data(), static_cast<std::uint32_t>(args.size()));
}

std::string ScriptRig::describe(const Result<CallResult>& result) const {
    if (!result) {
        // The line and message come from the runtime's current fault, not from the result, so
        // describe a fault before running anything else on this rig.
        if (result.error() == Error::ScriptFault)
            return "fault " + std::to_string(runtime->fault.line) + ": " + runtime->fault.message;
        return std::string(errorName(result.error()));
    }
    return valueString(result->value);
}

std::string ScriptRig::outcome(std::string_view name, std::vector<ScriptValue> args) {
    if (!ok()) return error;
    return describe(run(name, std::move(args)));
}

std::string evalOutcome(std::string_view expression, bool classic, std::string_view fields) {
    std::string text = "component T {\n";
    text += fields;
    text += "\nfn f() {\nreturn ";
    text += expression;
    text += ";\n}\n}\n";
    ScriptRig rig(text);
    if (!rig.ok()) return rig.error;
    // Comes after the ok() test because makeClassic walks the parsed file without checking it.
    if (classic) rig.makeClassic();
    return rig.outcome("f");
}

}  // namespace halvren::test
