/*
 * Writes parse trees as S-expression text and runs the parser on given texts, so that tests can
 * compare strings. The writers append to one output string and recurse: statements hold blocks and
 * expressions, and expressions hold further expressions. Small tables indexed by enum value supply
 * operator and kind names, so their order must match the enums. parseExprTree and parseBodyTree
 * parse into a local arena and turn the tree into text before it goes, while parseScript returns
 * the arena and the text together with the parsed file.
 */
#include "support/script_tree.h"

#include <vector>

#include "script/parser.h"

namespace halvren::test {

using namespace script;

namespace {

// The enum's number is the index, with no range check: 4 gives "==" and 10 gives "%". An operator
// added in the middle of the enum shifts each later name unless the table gets its entry at the
// same place.
const char* binaryName(BinaryOp op) {
    static const char* kNames[] = {"+", "-", "*", "/", "==", "!=", "<", "<=", ">", ">=", "%"};
    return kNames[static_cast<int>(op)];
}

const char* modeName(TraitTestMode mode) {
    static const char* kNames[] = {"is", "as", "get", "all"};
    return kNames[static_cast<int>(mode)];
}

// Declared ahead because write, writeArgs and writeTarget call one another.
void write(std::string& out, const ExprNode* node);
void writeTarget(std::string& out, const AssignOps& assign);

// The translated name shows only where it differs from the written one.
void writeClassicName(std::string& out, const ClassicNameOps& name) {
    out += "(classic-name \"";
    out += name.name;
    out += '"';
    const std::string_view interned = symbolName(name.symbol);
    // The comparison uses a lowered copy, so a difference in letter case alone adds no arrow:
    // "Foo" with symbol "foo" gives (classic-name "Foo"), but with symbol "bar" it gives
    // (classic-name "Foo" -> bar).
    std::string lowered(name.name);
    for (char& ch : lowered)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    // Symbol 0 counts as no symbol, so it adds no arrow whatever its text is.
    if (name.symbol != 0 && interned != lowered) {
        out += " -> ";
        out += interned;
    }
    // The slot is shown only under hasLocal, so a name without a local does not print a slot
    // number that means nothing.
    if (name.hasLocal) out += " $" + std::to_string(name.slot);
    if (name.isThis) out += " this";
    out += ')';
}

// Each argument brings its own leading space, so an empty list adds nothing and the caller can
// close at once, as in (call f). One positional and one named argument give (call f $0 (: x $1)).
void writeArgs(std::string& out, Span<ExprNode*> args, Span<NamedArg> named) {
    for (ExprNode* arg : args) {
        out += ' ';
        write(out, arg);
    }
    for (const NamedArg& arg : named) {
        out += " (: ";
        out += arg.name;
        out += ' ';
        write(out, arg.value);
        out += ')';
    }
}

void write(std::string& out, const ExprNode* node) {
    if (node == nullptr) {
        out += "<none>";
        return;
    }
    const auto& ops = node->ops;
    switch (node->kind) {
        case ExprKind::literal:
            if (node->sigil != SigilKind::none) {
                out += '~';
                // The enum's number picks the letter: 1 gives 'l' and 3 gives 'd'. The space only
                // fills index 0, so that the letters start at 1.
                out += " ledsatciwk"[static_cast<int>(node->sigil)];
            }
            writeValue(out, ops.literal);
            // The suffix keeps a float literal apart from an integer that could be written with
            // the same digits.
            if (ops.literal.kind == ValueKind::float_) out += 'f';
            break;
        // Locals appear by slot and not by name, so an expected tree depends on the order in which
        // slots were given out.
        case ExprKind::local: out += "$" + std::to_string(ops.local.slot); break;
        case ExprKind::classicName: writeClassicName(out, ops.classicName); break;
        case ExprKind::call:
            out += ops.call->isSuper ? "(super-call " : "(call ";
            out += ops.call->name;
            writeArgs(out, ops.call->args, ops.call->named);
            out += ')';
            break;
        case ExprKind::classicOp:
            out += "(classic ";
            out += script::classicOpName(ops.classicOp.op);
            writeArgs(out, ops.classicOp.args, {});
            out += ')';
            break;
        case ExprKind::unary:
            out += ops.unary.op == UnaryOp::negate ? "(neg " : "(not ";
            write(out, ops.unary.operand);
            out += ')';
            break;
        case ExprKind::binary:
            out += '(';
            out += binaryName(ops.binary.op);
            out += ' ';
            write(out, ops.binary.left);
            out += ' ';
            write(out, ops.binary.right);
            out += ')';
            break;
        case ExprKind::logical:
            out += ops.logical.mode == LogicalMode::and_ ? "(and " : "(or ";
            write(out, ops.logical.left);
            out += ' ';
            write(out, ops.logical.right);
            out += ')';
            break;
        case ExprKind::assign: {
            // An assignment used as an expression reads (assign $0 $1), while the statement form
            // starts with its operator, as in (= $0 $1).
            const auto& assign = *static_cast<const AssignOps*>(ops.assign);
            out += "(assign ";
            writeTarget(out, assign);
            out += ' ';
            write(out, assign.value);
            out += ')';
            break;
        }
        case ExprKind::name: out += ops.name.name; break;
        case ExprKind::host: out += "host"; break;
        case ExprKind::self: out += "self"; break;
        case ExprKind::field:
            out += "(. ";
            write(out, ops.field.receiver);
            out += ' ';
            out += ops.field.name;
            out += ')';
            break;
        case ExprKind::index:
            out += "([] ";
            write(out, ops.index.container);
            out += ' ';
            write(out, ops.index.index);
            out += ')';
            break;
        case ExprKind::listLiteral:
            out += "(list";
            writeArgs(out, ops.list.items, {});
            out += ')';
            break;
        case ExprKind::mapLiteral:
            out += "(map";
            // Keys and values are parallel lists and the key count drives the loop, so values must
            // hold at least as many entries. Two pairs give (map ($0 $1) ($2 $3)).
            for (std::uint32_t i = 0; i < ops.map.keys.count; ++i) {
                out += " (";
                write(out, ops.map.keys[i]);
                out += ' ';
                write(out, ops.map.values[i]);
                out += ')';
            }
            out += ')';
            break;
        case ExprKind::objectRef:
            // The mark keeps an object reference apart from a plain name with the same text;
            // qualified names get a quote mark for the same reason.
            out += '@';
            out += ops.text.name;
            break;
        case ExprKind::methodCall:
            out += "(method ";
            write(out, ops.methodCall->receiver);
            out += ' ';
            out += ops.methodCall->name;
            writeArgs(out, ops.methodCall->args, ops.methodCall->named);
            out += ')';
            break;
        case ExprKind::qualifiedName:
            out += '\'';
            out += ops.text.name;
            break;
        case ExprKind::traitTest:
            out += '(';
            out += modeName(ops.traitTest->mode);
            out += ' ';
            write(out, ops.traitTest->operand);
            out += ' ';
            out += ops.traitTest->trait;
            out += ')';
            break;
    }
}

// Declared ahead because a statement can hold blocks, whose statements are written by
// writeStatement again.
void writeStatements(std::string& out, StatementList list);

// Serves both forms of assignment and writes a target just as write shows the same thing when it
// is read, such as $2 or (. host x).
void writeTarget(std::string& out, const AssignOps& assign) {
    const auto& t = assign.target;
    switch (assign.targetKind) {
        case AssignTarget::local: out += "$" + std::to_string(t.local.slot); break;
        case AssignTarget::classicName: writeClassicName(out, t.classicName); break;
        case AssignTarget::name: out += t.name.name; break;
        case AssignTarget::field:
            out += "(. ";
            write(out, t.field.receiver);
            out += ' ';
            out += t.field.name;
            out += ')';
            break;
    }
}

void writeStatement(std::string& out, const ScriptStatement& st) {
    // Both tables are indexed by enum value: local kind 0 is "int", and assignment operator 2 is
    // "-=".
    static const char* kKinds[] = {"int", "float", "string", "object", "bool", "any"};
    static const char* kOps[] = {"=", "+=", "-="};
    switch (st.kind) {
        case StatementKind::expressionStatement:
            out += "(expr ";
            write(out, st.ops.expr);
            out += ')';
            break;
        case StatementKind::localDeclaration:
            out += "(var $" + std::to_string(st.ops.localDecl.slot) + " " + kKinds[static_cast<int>(st.ops.localDecl.kind)] + ")";
            break;
        case StatementKind::assignment:
            out += '(';
            out += kOps[static_cast<int>(st.ops.assign.op)];
            out += ' ';
            writeTarget(out, st.ops.assign);
            out += ' ';
            write(out, st.ops.assign.value);
            out += ')';
            break;
        case StatementKind::ifStatement:
            // Both branches get their parentheses even when empty, so a missing else shows as ():
            // (if $0 ((break)) ()).
            out += "(if ";
            write(out, st.ops.ifStmt.condition);
            out += " (";
            writeStatements(out, st.ops.ifStmt.thenBody);
            out += ") (";
            writeStatements(out, st.ops.ifStmt.elseBody);
            out += "))";
            break;
        case StatementKind::returnStatement:
            out += "(return ";
            write(out, st.ops.expr);
            out += ')';
            break;
        case StatementKind::whileStatement:
            out += "(while ";
            write(out, st.ops.whileStmt.condition);
            out += " (";
            writeStatements(out, st.ops.whileStmt.body);
            out += "))";
            break;
        case StatementKind::forStatement:
            out += "(for $" + std::to_string(st.ops.forStmt.slot) + " ";
            write(out, st.ops.forStmt.first);
            // The end is optional. With it a loop reads (for $1 $0 .. $2 ((break))), without it
            // (for $1 $0 ((break))).
            if (st.ops.forStmt.end != nullptr) {
                out += " .. ";
                write(out, st.ops.forStmt.end);
            }
            out += " (";
            writeStatements(out, st.ops.forStmt.body);
            out += "))";
            break;
        case StatementKind::breakStatement: out += "(break)"; break;
        case StatementKind::continueStatement: out += "(continue)"; break;
        case StatementKind::failStatement: {
            const ClassicFault* f = st.ops.fault;
            out += "(fail ";
            // The fault keeps its error in another type, so it is cast back to Error to get the
            // name. File and message go in unescaped, so a quote inside them appears as it is.
            out += errorName(static_cast<Error>(f->error));
            out += " \"";
            out += f->file;
            out += "\" " + std::to_string(f->line) + " \"";
            out += f->message;
            out += "\")";
            break;
        }
    }
}

void writeStatements(std::string& out, StatementList list) {
    for (std::uint32_t i = 0; i < list.count; ++i) {
        // The space goes between statements only, so an empty block adds nothing between its
        // parentheses.
        if (i > 0) out += ' ';
        writeStatement(out, list[i]);
    }
}

std::string errorText(const ParseDiagnostic& d) { return "error " + std::to_string(d.line) + ": " + d.message; }

}  // namespace

std::string exprTree(const ExprNode* node) {
    std::string out;
    write(out, node);
    return out;
}

std::string statementsTree(StatementList list) {
    std::string out;
    writeStatements(out, list);
    return out;
}

// The tree lives in the local arena, so only its text may leave this function. A failure in
// beginParse or in parseExpression is reported from the same diagnostic.
std::string parseExprTree(std::string_view text, bool component, std::initializer_list<std::string_view> locals) {
    Arena arena;
    ParserState s(arena);
    ParseDiagnostic d;
    LocalNames names(locals);
    auto begun = beginParse(s, text, "test.hvs", &d);
    if (!begun) return errorText(d);
    s.inComponentBody = component;
    // The state holds a pointer to names, which must outlive the parse. With no locals it gets
    // null here, while parseBodyTree passes the list even when it is empty.
    s.locals = locals.size() ? &names : nullptr;
    auto expr = parseExpression(s);
    if (!expr) return errorText(d);
    // An expression can end before the text does. The first token left over is reported, so that a
    // tree of the front part alone does not pass as success.
    if (s.current.kind != TokenKind::end) return "trailing " + std::string(s.current.text);
    return exprTree(*expr);
}

std::string parseBodyTree(std::string_view text, bool component, std::initializer_list<std::string_view> locals) {
    Arena arena;
    ParserState s(arena);
    ParseDiagnostic d;
    LocalNames names(locals);
    auto begun = beginParse(s, text, "test.hvs", &d);
    if (!begun) return errorText(d);
    s.inComponentBody = component;
    s.locals = &names;
    auto body = parseBlock(s);
    if (!body) return errorText(d);
    return statementsTree(*body);
}

std::unique_ptr<ParsedScript> parseScript(std::string_view text, std::string_view fileName, bool foundation) {
    auto p = std::make_unique<ParsedScript>();
    p->text = text;
    // Parses the copy in p->text and not the caller's view, since the result points into the text
    // and must not depend on the caller's buffer. The object is on the heap, so handing over the
    // unique_ptr moves neither the text nor the arena.
    p->file = parseScriptFile(p->arena, p->text, fileName, p->diagnostic, foundation);
    return p;
}

std::string parseOutcome(std::string_view text, std::string_view fileName, bool foundation) {
    auto p = parseScript(text, fileName, foundation);
    return p->file ? "ok" : errorText(p->diagnostic);
}

}  // namespace halvren::test
