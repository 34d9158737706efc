/*
 * Walks the statement and expression trees of script code by recursion and stops at the first
 * fault. Along the way it writes what it resolves back into the tree: type references of
 * parameters, trait references of tests and targets of calls. checkFunction sets the function that
 * slot lookups depend on, checkStatements hands each statement's expressions to checkExpression,
 * and that picks the rule for the node's kind. Order matters, because the enum and string tests
 * read call targets that exist only once the operand calls have been checked.
 */
#include "script/check/check_expressions.h"

#include "base/text.h"
#include "script/check/check_blocks.h"
#include "script/check/check_calls.h"
#include "script/check/check_components.h"
#include "script/check/check_traits.h"
#include "script/check/check_types.h"
#include "script/check/check_values.h"
#include "script/traits.h"

namespace halvren::script::runtime {

namespace {

// Recursion below is bounded by the parser's cap on expression depth and on
// statement nesting.

const EnumDecl* enumNamed(const CheckContext& context, std::string_view type) {
    if (type.empty()) return nullptr;
    auto found = findTypeDeclaration(*context.registry, context.module, type);
    // Tag 1 is the alternative that carries an enumeration. A name that resolves to another kind
    // of type ends like one that isn't found: no enum.
    if (!found || found->tag != 1) return nullptr;
    return found->enumeration;
}

// Finds only parameters. A slot that belongs to another local gives null, as does any slot while
// no function is being checked, so the enum and string tests treat such an operand as of unknown
// type.
const ScriptParam* parameterAtSlot(const CheckContext& context, std::uint16_t slot) {
    if (context.function == nullptr) return nullptr;
    for (const ScriptParam& param : context.function->params)
        if (param.slot == slot) return &param;
    return nullptr;
}

// The component field a bare name reads, letter case ignored.
const FieldDecl* componentField(const CheckContext& context, std::string_view name) {
    if (context.component == nullptr) return nullptr;
    const ComponentLayout* layout = findComponentLayout(*context.registry, context.component);
    // The stored layout holds the merged parameters, those of the traits included. Until it is
    // stored, only the fields written in the component itself can be found.
    const Span<FieldDecl> fields = layout != nullptr ? layout->params : context.component->fields;
    for (const FieldDecl& field : fields)
        if (text::equalsNoCase(field.name, name)) return &field;
    return nullptr;
}

// True only where the node itself shows a string: a string literal, a parameter or field of string
// kind, or a call of the native `str`. False therefore means "not known to be a string", and
// callers must not read it as proof of another type.
bool isStringOperand(const CheckContext& context, const ExprNode& node) {
    switch (node.kind) {
    case ExprKind::literal: return node.ops.literal.kind == ValueKind::string;
    case ExprKind::local: {
        const ScriptParam* param = parameterAtSlot(context, node.ops.local.slot);
        return param != nullptr && param->kind == VarKind::string;
    }
    case ExprKind::call: {
        // The name alone isn't enough, since a script function may also be called `str`; the
        // target must have resolved to a native. Before the call is checked this answers false.
        const CallTarget* target = node.ops.call->target;
        return target != nullptr && target->kind == CallTargetKind::native && node.ops.call->name == "str";
    }
    case ExprKind::name: {
        const FieldDecl* field = componentField(context, node.ops.name.name);
        return field != nullptr && field->kind == VarKind::string;
    }
    default: return false;
    }
}

bool isNumberLiteral(const ExprNode& node) {
    return node.kind == ExprKind::literal &&
           (node.ops.literal.kind == ValueKind::int_ || node.ops.literal.kind == ValueKind::float_);
}

// Runs for every binary node, but has a rule only when at least one side yields an enum. An other
// side of unknown type passes.
Status checkEnumComparison(CheckContext& context, const ExprNode& node) {
    const BinaryOps& ops = node.ops.binary;
    const EnumDecl* left = enumTypeOf(context, *ops.left);
    const EnumDecl* right = enumTypeOf(context, *ops.right);
    if (left == nullptr && right == nullptr) return {};
    const EnumDecl* e = left != nullptr ? left : right;
    // The operator is judged before the operands, so an enum value `< 3` is reported for its
    // operator and not for the number.
    if (ops.op != BinaryOp::eq && ops.op != BinaryOp::ne)
        return checkFault(context, node.line, text::cat(e->name, ": an enum compares with == and != only"));
    // Declarations are compared by address, so two enums that share a name but are declared apart
    // still count as different.
    if (left != nullptr && right != nullptr && left != right)
        return checkFault(context, node.line, text::cat("comparing ", left->name, " with ", right->name));
    // With one enum side, this is the side that gave none. With two sides of the same enum it is
    // the right one, which is neither a number literal nor a string, and the comparison passes.
    const ExprNode& other = left != nullptr ? *ops.right : *ops.left;
    if (isNumberLiteral(other)) return checkFault(context, node.line, text::cat("comparing ", e->name, " with a number"));
    if (isStringOperand(context, other))
        return checkFault(context, node.line, text::cat("comparing ", e->name, " with a string"));
    return {};
}

bool closureNames(const CheckContext& context, std::string_view trait) {
    for (const TraitRef& ref : context.namedClosure)
        if (ref.name == trait) return true;
    return false;
}

Status checkHostMethod(CheckContext& context, const ExprNode& node) {
    const MethodCall& call = *node.ops.methodCall;
    // Only a call written directly on `host` is judged, and only when the host kind is known;
    // without one there is nothing to hold the method against.
    if (call.receiver == nullptr || call.receiver->kind != ExprKind::host || context.hostKind.empty()) return {};
    for (const TraitRecord& trait : loadFoundation().traits) {
        for (const TraitMethod& method : trait.methods) {
            // Event methods are skipped, as only native ones are the engine's to call on a host.
            // The name must match exactly, letter case included.
            if (!method.native || method.name != call.name) continue;
            if (closureNames(context, trait.name)) continue;
            const std::string_view m = call.name;
            return checkFault(context, node.line,
                              text::cat("host.", m, "(): host is ", context.hostKind, ", ", m, " is ", trait.name,
                                        "'s (if (host is foundation::", trait.name, ") host.as(foundation::",
                                        trait.name, ").", m, "())"));
        }
    }
    return {};
}

Status checkQualifiedValue(CheckContext& context, const ExprNode& node) {
    const std::string_view q = node.ops.text.name;
    // The last separator splits the name, so that the enum may itself be qualified: in
    // `a::Color::red` it is found at 8, which gives the prefix `a::Color` and the member `red`.
    const std::size_t at = q.size() < 2 ? std::string_view::npos : q.rfind("::");
    if (at == std::string_view::npos)
        return checkFault(context, node.line, std::string(unknownNameDiagnostic(*context.allocator, q)));
    const std::string_view prefix = q.substr(0, at);
    const std::string_view member = q.substr(at + 2);
    auto found = findTypeDeclaration(*context.registry, context.module, prefix);
    if (found && found->tag == 1 && found->enumeration != nullptr) {
        for (const EnumValue& value : found->enumeration->values)
            if (value.name == member) return {};
        return noEnumValueMessage(context, node.line, found->enumeration->name, member);
    }
    // The prefix names no enum. A hint from the foundation is preferred; without one the message
    // proposes the call form, because a qualified name that isn't an enum value makes sense only
    // with parentheses.
    const std::string hint = foundationHint(*context.registry, prefix);
    if (!hint.empty()) return checkFault(context, node.line, text::cat("no enum ", prefix, hint));
    return checkFault(context, node.line, text::cat("no enum ", prefix, " (write ", q, "(\u2026) to call)"));
}

std::string_view modeWord(TraitTestMode mode) {
    switch (mode) {
    case TraitTestMode::as: return "as";
    case TraitTestMode::get: return "get";
    case TraitTestMode::all: return "all";
    // `is` has no word of its own: the empty result makes checkTraitTest leave out the
    // "word(trait): " prefix.
    case TraitTestMode::is: break;
    }
    return {};
}

Status checkTraitTest(CheckContext& context, const ExprNode& node) {
    const TraitTestOps& ops = *node.ops.traitTest;
    const std::string_view t = ops.trait;
    TraitRef result;
    const ScriptModule* module = context.module;
    auto found = lookupTrait(context, moduleName(context), module != nullptr ? module->uses : Span<std::string_view>{}, t);
    bool nativeComponent = false;
    // Native components are tried only after the ordinary lookup fails, so a declared trait hides
    // a native component of the same name.
    if (!found && context.hooks != nullptr) {
        for (std::string_view row : context.hooks->nativeComponents) {
            if (row != t) continue;
            result = TraitRef{row, TraitRefKind::component, nullptr};
            nativeComponent = true;
            break;
        }
    }
    if (!nativeComponent) {
        const std::string_view word = modeWord(ops.mode);
        const std::string prefix = word.empty() ? std::string() : text::cat(word, "(", t, "): ");
        // Also runs when the lookup above failed and no native component matched: it then produces
        // the fault, with a prefix such as "get(T): " for a `get` test of T.
        HV_TRY_ASSIGN(result, resolveTraitName(context, prefix, t, node.line));
        // `get` and `all` ask for components, so of the foundation's traits only marks are
        // accepted. Roles and host kinds remain open to `is` and `as`, which is why the message
        // points to host.as.
        if ((ops.mode == TraitTestMode::get || ops.mode == TraitTestMode::all) && result.kind == TraitRefKind::named) {
            const TraitRecord* record = findFoundationTrait(result.name);
            if (record != nullptr && record->kind != TraitKind::mark)
                return checkFault(context, node.line,
                                  text::cat(word, "(", t, "): a ", record->kind == TraitKind::role ? "role" : "host kind",
                                            " is not a component trait (host.as(", t, "))"));
        }
    }
    // Written last, so a failed test leaves the node's reference as it was.
    if (ops.ref != nullptr) *ops.ref = result;
    return {};
}

Status checkCallNode(CheckContext& context, ExprNode& node) {
    const CallOps& ops = *node.ops.call;
    // Arguments come first, so that calls nested in them already have their targets when checkCall
    // looks at this one.
    for (ExprNode* arg : ops.args) HV_TRY(checkExpression(context, arg));
    for (const NamedArg& arg : ops.named) HV_TRY(checkExpression(context, arg.value));
    // Without a place to store the target the call itself isn't resolved; its arguments have still
    // been checked.
    if (ops.target == nullptr) return {};
    // The result goes through a local, so a failing checkCall leaves the stored target untouched.
    HV_TRY_ASSIGN(CallTarget target, checkCall(context, node.line, node));
    *ops.target = target;
    return {};
}

}  // namespace

std::string_view unknownNameDiagnostic(Arena& allocator, std::string_view name) {
    return allocator.copyText(text::cat("unknown name ", name));
}

const EnumDecl* enumTypeOf(const CheckContext& context, const ExprNode& node) {
    switch (node.kind) {
    case ExprKind::local: {
        const ScriptParam* param = parameterAtSlot(context, node.ops.local.slot);
        return param == nullptr ? nullptr : enumNamed(context, param->typeText);
    }
    case ExprKind::call: {
        const CallTarget* target = node.ops.call->target;
        // Only a call that resolved to an enum value counts. A call of any other kind gives null,
        // whatever it may return.
        return target != nullptr && target->kind == CallTargetKind::enumValue ? target->enumDecl : nullptr;
    }
    case ExprKind::name: {
        const FieldDecl* field = componentField(context, node.ops.name.name);
        return field == nullptr ? nullptr : enumNamed(context, field->typeText);
    }
    case ExprKind::qualifiedName: {
        const std::string_view q = node.ops.text.name;
        const std::size_t at = q.size() < 2 ? std::string_view::npos : q.rfind("::");
        // Looks only at the prefix and doesn't ask whether the member exists; checkQualifiedValue
        // does that when the operand is checked, ahead of the comparison.
        return at == std::string_view::npos ? nullptr : enumNamed(context, q.substr(0, at));
    }
    default: return nullptr;
    }
}

Status checkTraitFieldName(CheckContext& context, std::uint32_t line, std::string_view name) {
    if (context.trait == nullptr) return {};
    // Asks traitClosure instead of reading context.closure, which may still be unfilled while a
    // trait is pending. Foundation entries have no declaration and so no parameters to offer.
    for (const TraitRef& ref : traitClosure(context)) {
        if (ref.kind != TraitRefKind::declaration || ref.declaration == nullptr) continue;
        for (const FieldDecl& param : ref.declaration->params)
            if (text::equalsNoCase(param.name, name)) return {};
    }
    return checkFault(context, line,
                      text::cat("a trait has no fields: ", name, " (add fn ", name, "(); and define it in the component)"));
}

Status checkFunction(CheckContext& context, ScriptFunction& function) {
    // The file stays set after the return; only the function is cleared. Faults in a method taken
    // from another source are thereby placed in that source.
    if (!function.sourceFile.empty()) context.file = function.sourceFile;
    context.function = &function;
    // The lambda catches the early returns of HV_TRY, so that a fault also reaches the reset
    // below. A function left in the context would let parameterAtSlot match slots against the
    // wrong parameters.
    Status status = [&]() -> Status {
        for (ScriptParam& param : function.params) {
            if (param.defaultValue != nullptr) {
                // The default is checked as an expression before its type is compared, so any call
                // in it has been resolved by then.
                HV_TRY(checkExpression(context, param.defaultValue));
                HV_TRY(checkValueType(context, parameterType(param), param.name, param.defaultValue, false));
            }
            if (param.typeRef != nullptr) {
                // A type that can't be resolved is reported at the function's line. The reference
                // is stored only on success.
                HV_TRY_ASSIGN(TraitRef ref, resolveTypeName(context, param.typeText, function.line));
                *param.typeRef = TypeRef{ref.name, static_cast<std::uint8_t>(ref.kind), ref.declaration};
            }
        }
        return checkStatements(context, function.body);
    }();
    context.function = nullptr;
    return status;
}

Status checkStatements(CheckContext& context, StatementList statements) {
    for (ScriptStatement& statement : statements) {
        switch (statement.kind) {
        case StatementKind::expressionStatement:
        case StatementKind::returnStatement: HV_TRY(checkExpression(context, statement.ops.expr)); break;
        case StatementKind::assignment: {
            AssignOps& ops = statement.ops.assign;
            // A bare name as target follows the same trait rule as one that is read. For a field
            // target only the receiver is checked here, not the field's name.
            if (ops.targetKind == AssignTarget::name)
                HV_TRY(checkTraitFieldName(context, statement.line, ops.target.name.name));
            else if (ops.targetKind == AssignTarget::field)
                HV_TRY(checkExpression(context, ops.target.field.receiver));
            HV_TRY(checkExpression(context, ops.value));
            break;
        }
        case StatementKind::ifStatement:
            HV_TRY(checkExpression(context, statement.ops.ifStmt.condition));
            HV_TRY(checkStatements(context, statement.ops.ifStmt.thenBody));
            HV_TRY(checkStatements(context, statement.ops.ifStmt.elseBody));
            break;
        case StatementKind::whileStatement:
            HV_TRY(checkExpression(context, statement.ops.whileStmt.condition));
            HV_TRY(checkStatements(context, statement.ops.whileStmt.body));
            break;
        case StatementKind::forStatement:
            HV_TRY(checkExpression(context, statement.ops.forStmt.first));
            HV_TRY(checkExpression(context, statement.ops.forStmt.end));
            HV_TRY(checkStatements(context, statement.ops.forStmt.body));
            break;
        // These four pass without a check of their own.
        case StatementKind::localDeclaration:
        case StatementKind::breakStatement:
        case StatementKind::continueStatement:
        case StatementKind::failStatement: break;
        }
    }
    return {};
}

Status checkExpression(CheckContext& context, ExprNode* expression) {
    // An absent expression passes, so callers hand over optional parts without testing them first.
    if (expression == nullptr) return {};
    ExprNode& node = *expression;
    // Must precede the switch, which returns at once for literals and would never get to the
    // reference.
    if (node.sigil != SigilKind::none) HV_TRY(checkReferenceLiteral(context, node));
    switch (node.kind) {
    case ExprKind::literal:
    case ExprKind::local:
    case ExprKind::classicName:
    case ExprKind::host:
    case ExprKind::self:
    case ExprKind::objectRef: return {};
    case ExprKind::assign:
        if (node.ops.assign == nullptr) return {};
        return checkExpression(context, static_cast<const AssignOps*>(node.ops.assign)->value);
    case ExprKind::call: return checkCallNode(context, node);
    case ExprKind::classicOp:
        for (ExprNode* arg : node.ops.classicOp.args) HV_TRY(checkExpression(context, arg));
        return {};
    case ExprKind::unary: return checkExpression(context, node.ops.unary.operand);
    case ExprKind::field: return checkExpression(context, node.ops.field.receiver);
    case ExprKind::logical:
        HV_TRY(checkExpression(context, node.ops.logical.left));
        return checkExpression(context, node.ops.logical.right);
    case ExprKind::index:
        HV_TRY(checkExpression(context, node.ops.index.container));
        return checkExpression(context, node.ops.index.index);
    case ExprKind::name: return checkTraitFieldName(context, node.line, node.ops.name.name);
    case ExprKind::listLiteral:
        for (ExprNode* item : node.ops.list.items) HV_TRY(checkExpression(context, item));
        return {};
    case ExprKind::mapLiteral:
        // All keys are checked before the first value, so a fault in a late key is reported ahead
        // of one in an early value.
        for (ExprNode* key : node.ops.map.keys) HV_TRY(checkExpression(context, key));
        for (ExprNode* value : node.ops.map.values) HV_TRY(checkExpression(context, value));
        return {};
    case ExprKind::binary:
        HV_TRY(checkExpression(context, node.ops.binary.left));
        HV_TRY(checkExpression(context, node.ops.binary.right));
        // Relies on the two checks above: enumTypeOf and isStringOperand read the targets that
        // those have filled in.
        return checkEnumComparison(context, node);
    case ExprKind::methodCall: {
        // Needs only the method's name and the receiver's kind, so it can run before the children;
        // a wrong host kind is reported ahead of any fault in the arguments.
        HV_TRY(checkHostMethod(context, node));
        MethodCall& call = *node.ops.methodCall;
        HV_TRY(checkExpression(context, call.receiver));
        for (ExprNode* arg : call.args) HV_TRY(checkExpression(context, arg));
        for (const NamedArg& arg : call.named) HV_TRY(checkExpression(context, arg.value));
        return {};
    }
    case ExprKind::qualifiedName: return checkQualifiedValue(context, node);
    case ExprKind::traitTest:
        HV_TRY(checkExpression(context, node.ops.traitTest->operand));
        return checkTraitTest(context, node);
    }
    // The switch has no default, which lets a compiler warn about an ExprKind it doesn't list;
    // such a kind would pass unchecked here.
    return {};
}

}  // namespace halvren::script::runtime
