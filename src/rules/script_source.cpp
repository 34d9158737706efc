/*
 * Turns an expression tree back into source text by recursive descent, appending to one string.
 * formatScriptSource() decides on parentheses by comparing a node's precedence with the minimum
 * its parent asks for, and writeNode() prints the node and calls back with a minimum for each
 * child. The leaf helpers write literals, quoted texts and argument lists. An error stops the walk
 * at once and travels up through the calls, leaving the partial text in the sink.
 */
#include "rules/script_source.h"

#include <new>

#include "rules/rows/row_spec.h"
#include "script/lexer.h"

namespace halvren::rules {

using script::BinaryOp;
using script::ExprKind;
using script::ExprNode;
using script::ValueKind;

namespace {

// Higher numbers bind tighter. Below these come `or` 1, `and` 2, equality 3, ordering and `is` 4,
// sums 5 and products 6. The values matter only relative to each other, but callers rely on
// neighbouring levels being one apart when they pass own + 1.
constexpr int kUnaryPrecedence = 7;
constexpr int kPostfixPrecedence = 8;
constexpr int kAtomPrecedence = 9;

int binaryPrecedence(BinaryOp op) {
    switch (op) {
        case BinaryOp::eq:
        case BinaryOp::ne: return 3;
        case BinaryOp::lt:
        case BinaryOp::le:
        case BinaryOp::gt:
        case BinaryOp::ge: return 4;
        case BinaryOp::add:
        case BinaryOp::sub: return 5;
        case BinaryOp::mul:
        case BinaryOp::div:
        case BinaryOp::mod: return 6;
    }
    return kAtomPrecedence;
}

// The table is indexed by the enumerator's numeric value, so its order must match the declaration
// of BinaryOp; a new operator needs its text at the same position.
std::string_view binaryText(BinaryOp op) {
    static constexpr std::string_view kTexts[] = {"+", "-", "*", "/", "==", "!=", "<", "<=", ">", ">=", "%"};
    return kTexts[static_cast<std::size_t>(op)];
}

int precedenceOf(const ExprNode& node) {
    switch (node.kind) {
        case ExprKind::logical: return node.ops.logical.mode == script::LogicalMode::or_ ? 1 : 2;
        case ExprKind::binary: return binaryPrecedence(node.ops.binary.op);
        case ExprKind::traitTest: return node.ops.traitTest->mode == script::TraitTestMode::is ? 4 : kAtomPrecedence;
        case ExprKind::unary: return kUnaryPrecedence;
        default: return kAtomPrecedence;
    }
}

// Tells whether a name can stand without quotes: ASCII letters, digits and underscores, no leading
// digit, not empty and not a keyword.
bool isPlainName(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9') || script::isKeyword(name)) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Checks each part between "::" on its own. "a::b" passes; "a::" fails because its last part is
// empty, and "a:b" fails on the single colon.
bool isPlainPath(std::string_view name) {
    std::size_t pos = 0;
    for (;;) {
        std::size_t sep = name.find("::", pos);
        std::string_view part = name.substr(pos, sep == std::string_view::npos ? std::string_view::npos : sep - pos);
        if (!isPlainName(part)) return false;
        if (sep == std::string_view::npos) return true;
        pos = sep + 2;
    }
}

Status writeLiteral(std::string& sink, const ExprNode& node) {
    static constexpr char kSigils[] = "-ledsatciwk";
    auto sigil = static_cast<std::size_t>(node.sigil);
    if (sigil != 0) {
        // Index 0 means no sigil, so the first character of the table only fills that place.
        // sizeof counts the terminating zero, hence the - 1: indexes 1 to 10 print and 11 or more
        // is refused.
        if (sigil >= sizeof kSigils - 1) return Error::Unprintable;
        sink += '~';
        sink += kSigils[sigil];
    }
    const script::ScriptValue& v = node.ops.literal;
    switch (v.kind) {
        case ValueKind::int_: sink += std::to_string(v.payload.i); return {};
        case ValueKind::float_:
            if (!writeFloatLiteral(sink, v.payload.f)) return Error::Unprintable;
            return {};
        case ValueKind::string: return writeQuotedText(sink, v.payload.s);
        case ValueKind::nil: sink += "nil"; return {};
        case ValueKind::bool_: sink += v.payload.b ? "true" : "false"; return {};
        default: return Error::Unprintable;
    }
}

// Items are written with minimum 0 because the commas and the enclosing brackets already delimit
// them.
Status writeItems(std::string& sink, script::Span<ExprNode*> items) {
    for (std::uint32_t i = 0; i < items.count; ++i) {
        if (i) sink += ", ";
        HV_TRY(formatScriptSource(sink, *items[i], 0));
    }
    return {};
}

Status writeNode(std::string& sink, const ExprNode& node) {
    switch (node.kind) {
        case ExprKind::literal: return writeLiteral(sink, node);
        case ExprKind::classicName:
            sink += node.ops.classicName.hasLocal ? "classic::maybe(" : "classic::name(";
            HV_TRY(writeQuotedText(sink, node.ops.classicName.name));
            sink += ")";
            return {};
        case ExprKind::call:
            if (node.ops.call->isSuper) sink += "super.";
            sink += node.ops.call->name;
            return writeCallArguments(sink, node.ops.call->args, node.ops.call->named);
        case ExprKind::classicOp:
            sink += "classic::";
            sink += script::classicOpName(node.ops.classicOp.op);
            return writeCallArguments(sink, node.ops.classicOp.args, {});
        case ExprKind::unary:
            sink += node.ops.unary.op == script::UnaryOp::negate ? "-" : "!";
            // An operand that is itself unary stays bare, since 7 is not below 7, but a sum is
            // wrapped: 5 < 7 gives -(a + b).
            return formatScriptSource(sink, *node.ops.unary.operand, kUnaryPrecedence);
        case ExprKind::binary: {
            // The right side asks for one level more than the left, which keeps the grouping of
            // the tree. (a - b) - c prints as a - b - c, since 5 is not below 5; a - (b - c) keeps
            // its parentheses, since 5 < 6. The same holds for a + (b + c), so differently shaped
            // trees print differently.
            const int own = binaryPrecedence(node.ops.binary.op);
            HV_TRY(formatScriptSource(sink, *node.ops.binary.left, own));
            sink += ' ';
            sink += binaryText(node.ops.binary.op);
            sink += ' ';
            return formatScriptSource(sink, *node.ops.binary.right, own + 1);
        }
        case ExprKind::logical: {
            // With `or` at 1 and `and` at 2, a or (b and c) prints without parentheses, while (a
            // or b) and c keeps them because 1 < 2.
            const int own = precedenceOf(node);
            HV_TRY(formatScriptSource(sink, *node.ops.logical.left, own));
            sink += node.ops.logical.mode == script::LogicalMode::or_ ? " or " : " and ";
            return formatScriptSource(sink, *node.ops.logical.right, own + 1);
        }
        case ExprKind::name: sink += node.ops.name.name; return {};
        case ExprKind::qualifiedName: sink += node.ops.text.name; return {};
        case ExprKind::host: sink += "host"; return {};
        case ExprKind::self: sink += "self"; return {};
        case ExprKind::field:
            // Anything looser than a postfix form is wrapped, so a field of a negation prints as
            // (-a).x and not as -a.x, which would negate the field.
            HV_TRY(formatScriptSource(sink, *node.ops.field.receiver, kPostfixPrecedence));
            return writeFieldName(sink, node.ops.field.name);
        case ExprKind::index:
            HV_TRY(formatScriptSource(sink, *node.ops.index.container, kPostfixPrecedence));
            sink += "[";
            HV_TRY(formatScriptSource(sink, *node.ops.index.index, 0));
            sink += "]";
            return {};
        case ExprKind::listLiteral:
            sink += "[";
            HV_TRY(writeItems(sink, node.ops.list.items));
            sink += "]";
            return {};
        case ExprKind::mapLiteral: {
            const script::MapOps& map = node.ops.map;
            sink += "{";
            // Keys and values are parallel lists paired by index.
            for (std::uint32_t i = 0; i < map.keys.count && i < map.values.count; ++i) {
                if (i) sink += ", ";
                HV_TRY(formatScriptSource(sink, *map.keys[i], 0));
                sink += ": ";
                HV_TRY(formatScriptSource(sink, *map.values[i], 0));
            }
            sink += "}";
            return {};
        }
        case ExprKind::objectRef: {
            sink += "@";
            std::string_view name = node.ops.text.name;
            // A name that is not a plain path, such as one with a space or a keyword as a part, is
            // quoted after the @.
            if (isPlainPath(name)) {
                sink += name;
                return {};
            }
            return writeQuotedText(sink, name);
        }
        case ExprKind::methodCall: {
            const script::MethodCall& call = *node.ops.methodCall;
            HV_TRY(formatScriptSource(sink, *call.receiver, kPostfixPrecedence));
            HV_TRY(writeFieldName(sink, call.name));
            return writeCallArguments(sink, call.args, call.named);
        }
        case ExprKind::traitTest: {
            const script::TraitTestOps& test = *node.ops.traitTest;
            if (test.mode == script::TraitTestMode::is) {
                // The minimum is one above the level of `is`: a + b is T stays bare, while (a < b)
                // is T is wrapped because 4 < 5.
                HV_TRY(formatScriptSource(sink, *test.operand, 5));
                return writeIsName(sink, test.trait);
            }
            HV_TRY(formatScriptSource(sink, *test.operand, kPostfixPrecedence));
            sink += test.mode == script::TraitTestMode::as ? ".as(" : test.mode == script::TraitTestMode::get ? ".get(" : ".all(";
            sink += test.trait;
            sink += ")";
            return {};
        }
        default: return Error::Unprintable;
    }
}

}  // namespace

Status formatScriptSource(std::string& sink, const ExprNode& node, int parentPrecedence) {
    // The comparison is strict, so equal precedence stays bare; a caller that needs parentheses at
    // its own level passes one more.
    const bool wrap = precedenceOf(node) < parentPrecedence;
    if (wrap) sink += "(";
    HV_TRY(writeNode(sink, node));
    if (wrap) sink += ")";
    return {};
}

// Works byte by byte and copies everything but the four escaped characters unchanged, so multibyte
// text passes through intact.
Status writeQuotedText(std::string& sink, std::string_view text) {
    sink += '"';
    for (char c : text) {
        switch (c) {
            case '\t': sink += "\\t"; break;
            case '\n': sink += "\\n"; break;
            case '"': sink += "\\\""; break;
            case '\\': sink += "\\\\"; break;
            default: sink += c;
        }
    }
    sink += '"';
    return {};
}

Status writeIsName(std::string& sink, std::string_view name) {
    sink += " is ";
    sink += name;
    return {};
}

Status writeFieldName(std::string& sink, std::string_view name) {
    sink += ".";
    sink += name;
    return {};
}

Status writeCallArguments(std::string& sink, script::Span<ExprNode*> args, script::Span<script::NamedArg> named) {
    sink += "(";
    HV_TRY(writeItems(sink, args));
    for (std::uint32_t i = 0; i < named.count; ++i) {
        // The first named argument needs a comma only after positional ones: f(a, k = 1) but f(k =
        // 1).
        if (i || args.count) sink += ", ";
        sink += named[i].name;
        sink += " = ";
        HV_TRY(formatScriptSource(sink, *named[i].value, 0));
    }
    sink += ")";
    return {};
}

}  // namespace halvren::rules
