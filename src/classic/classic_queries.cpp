/*
 * Answers two questions about compiled statement trees: which classic names a tree reads or
 * writes, and whether a statement gives a declared class variable a constant. The name walks go
 * down through statements and expressions, adding symbols to the caller's set, and pass up a flag
 * that says the walk met something it doesn't cover. The initializer query checks the statement's
 * shape first, then compares its target symbol with the class's declarations.
 */
#include "classic/classic_queries.h"

#include <new>

#include "base/memory_boundary.h"
#include "classic/class_loading.h"
#include "classic/field_names.h"
#include "script/symbols.h"

namespace halvren::classic {

using namespace script;
using namespace script::runtime;

namespace {

// True means the walk gave up and the set may be incomplete; false means the whole expression was
// covered. A null expression counts as giving up. Names are inserted as they are met, so those
// found before a stop or an error remain in the set.
Result<bool> exprNames(NameSet& set, const ExprNode* e) {
    if (e == nullptr) return true;
    switch (e->kind) {
        case ExprKind::literal:
        case ExprKind::local: return false;
        case ExprKind::classicName: set.insert(e->ops.classicName.symbol); return false;
        case ExprKind::classicOp:
            for (const ExprNode* arg : e->ops.classicOp.args) {
                HV_TRY_ASSIGN(bool stop, exprNames(set, arg));
                if (stop) return true;
            }
            return false;
        case ExprKind::unary: return exprNames(set, e->ops.unary.operand);
        case ExprKind::binary:
        // The two kinds keep their operands in different members of ops, so the kind decides which
        // one may be read. Both sides of a logical expression are walked, even though a run may
        // skip the right one.
        case ExprKind::logical: {
            const ExprNode* left = e->kind == ExprKind::binary ? e->ops.binary.left : e->ops.logical.left;
            const ExprNode* right = e->kind == ExprKind::binary ? e->ops.binary.right : e->ops.logical.right;
            HV_TRY_ASSIGN(bool stop, exprNames(set, left));
            if (stop) return true;
            return exprNames(set, right);
        }
        case ExprKind::assign: {
            const auto& assign = *static_cast<const AssignOps*>(e->ops.assign);
            // A written name is collected just like a read one. A local target adds nothing, and
            // any other target ends the walk before its value is looked at.
            if (assign.targetKind == AssignTarget::classicName) set.insert(assign.target.classicName.symbol);
            else if (assign.targetKind != AssignTarget::local) return true;
            return exprNames(set, assign.value);
        }
        // Kinds not listed must answer true: with false, a caller would take a set with missing
        // names for a complete one.
        default: return true;
    }
}

// Uses the same answer as exprNames, with an empty list counting as fully covered. Both branches
// of an if go into the one set, so it holds what may be touched, not what a given run touches.
Result<bool> bodyNames(NameSet& set, StatementList statements) {
    for (const ScriptStatement& s : statements) {
        bool stop = false;
        switch (s.kind) {
            case StatementKind::expressionStatement: {
                HV_TRY_ASSIGN(stop, exprNames(set, s.ops.expr));
                break;
            }
            case StatementKind::localDeclaration: break;
            case StatementKind::assignment: {
                if (s.ops.assign.targetKind == AssignTarget::classicName) {
                    set.insert(s.ops.assign.target.classicName.symbol);
                } else if (s.ops.assign.targetKind != AssignTarget::local) {
                    return true;
                }
                HV_TRY_ASSIGN(stop, exprNames(set, s.ops.assign.value));
                break;
            }
            case StatementKind::ifStatement: {
                HV_TRY_ASSIGN(stop, exprNames(set, s.ops.ifStmt.condition));
                // Each walk overwrites stop, so without these checks a false from a later part
                // would hide a true from an earlier one.
                if (!stop) {
                    HV_TRY_ASSIGN(stop, bodyNames(set, s.ops.ifStmt.thenBody));
                }
                if (!stop) {
                    HV_TRY_ASSIGN(stop, bodyNames(set, s.ops.ifStmt.elseBody));
                }
                break;
            }
            default: return true;
        }
        if (stop) return true;
    }
    return false;
}

}  // namespace

// Each walk is an entry of its own; out of memory in it is OutOfMemory.
Result<bool> collectExprNames(NameSet& set, const ExprNode* expression) {
    return withMemoryBoundary([&] { return exprNames(set, expression); });
}

Result<bool> collectBodyNames(NameSet& set, StatementList statements) {
    return withMemoryBoundary([&] { return bodyNames(set, statements); });
}

namespace {

// The constant of a literal or of a numeric negate of one.
std::optional<ScriptValue> constantOf(const ExprNode* e) {
    // Just one negate is unwrapped: -5 is a constant, but -(-5) is not, because the operand is
    // again a unary node.
    bool negate = false;
    if (e->kind == ExprKind::unary && e->ops.unary.op == UnaryOp::negate) {
        negate = true;
        e = e->ops.unary.operand;
    }
    if (e->kind != ExprKind::literal) return std::nullopt;
    const ScriptValue& v = e->ops.literal;
    if (v.kind == ValueKind::int_) {
        if (!negate) return v;
        // Negating in unsigned arithmetic avoids signed overflow: the lowest int, 0x80000000,
        // comes out as itself.
        return ScriptValue::ofInt(static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v.payload.i)));
    }
    if (v.kind == ValueKind::float_) return negate ? ScriptValue::ofFloat(-v.payload.f) : v;
    // A string counts only when it stands without a negate.
    if (v.kind == ValueKind::string && !negate) return v;
    return std::nullopt;
}

}  // namespace

// There are three outcomes: present is 1 on a match, error is set when a name couldn't be
// interned, and otherwise the result is returned as default-constructed.
ClassVarInitializer findClassVarInitializer(const ScriptStatement& statement, const ScriptClass& cls,
                                            std::uint32_t tag) {
    ClassVarInitializer out;
    // Only a plain set of a classic name with no local qualifies; compound assignments and other
    // targets are turned down here. The null check must come before constantOf, which reads
    // through the pointer at once.
    if (statement.kind != StatementKind::assignment || statement.ops.assign.targetKind != AssignTarget::classicName ||
        statement.ops.assign.op != AssignOp::set || statement.ops.assign.target.classicName.hasLocal ||
        statement.ops.assign.value == nullptr)
        return out;
    const auto value = constantOf(statement.ops.assign.value);
    if (!value) return out;
    const ClassicNameOps& target = statement.ops.assign.target.classicName;
    const auto group = classGroup(cls);
    for (const ClassicDeclaration& declaration : cls.declaredVars) {
        const std::string_view translated = translateClassicName(group, declaration.name);
        SymbolId symbol = 0;
        // The stored symbol goes with the name as declared, so it can stand in for interning only
        // when translation left that name unchanged. Symbol 0 is treated as none.
        if (translated == declaration.name && declaration.symbolPresent && declaration.symbol != 0) {
            symbol = declaration.symbol;
        } else {
            auto interned = internName(translated);
            if (!interned) {
                ClassVarInitializer failed;
                failed.error = static_cast<std::uint16_t>(interned.error());
                return failed;
            }
            symbol = *interned;
        }
        // The first declaration whose symbol matches decides; later duplicates are never reached.
        if (symbol != target.symbol) continue;
        out.symbol = symbol;
        // The spelling used in the statement is kept only if it looks up to this very symbol.
        // Otherwise, as when translation changed the name, the symbol's own name is given.
        const auto written = lookupSymbol(target.name);
        out.name = written && *written == symbol ? target.name : symbolName(symbol);
        out.value = *value;
        // A statement without a site falls back to a default one, so the fields below can be read
        // either way.
        const StatementSite site = statement.site != nullptr ? *statement.site : StatementSite{};
        out.sourceFile = site.sourceFile;
        // 2 when the statement comes from the class's own source file, 1 when it comes from
        // another.
        out.fileKind = site.sourceFile == cls.sourcePath ? 2 : 1;
        out.valueSpan = site.valueSpan;
        out.tag = tag;
        out.present = 1;
        return out;
    }
    return out;
}

}  // namespace halvren::classic
