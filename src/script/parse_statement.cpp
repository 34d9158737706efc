/*
 * Turns the statements of a body into ScriptStatement records appended to a caller's list.
 * parseStatement chooses a parser by the first word, and what matches no word is read as an
 * expression or an assignment. parseBlock and parseBody gather a body on a StackedList and copy it
 * to the arena. Inner and outer lists can lie on the same per-thread vector, so a statement is
 * appended after its bodies and expressions are parsed, and its operands are filled before
 * anything else is appended.
 */
#include "base/error.h"
#include "script/parse_lists.h"
#include "script/parser.h"

namespace halvren::script {

namespace {

// Limits scripts to the errors listed here: the name of any other Error value gives nullopt, which
// the caller reports as an unknown error.
std::optional<Error> classicFaultError(std::string_view name) {
    static constexpr Error kErrors[] = {Error::UnexpectedChar,     Error::OutOfMemory, Error::UnterminatedString,
                                        Error::UnterminatedComment, Error::ParseError, Error::ScriptNotFound,
                                        Error::IncludeCycle,       Error::UnknownDirective};
    for (Error error : kErrors)
        if (errorName(error) == name) return error;
    return std::nullopt;
}

bool isStringLiteral(const ExprNode* node) {
    return node->kind == ExprKind::literal && node->ops.literal.kind == ValueKind::string;
}

// classic::fail(error, file, line, message); gives false (state restored)
// when the statement is no such form.
Result<bool> tryClassicFail(ParserState& s, std::vector<ScriptStatement>& list) {
    // Covers the lexer position and the tokens but not the list or the arena, so nothing may be
    // emitted until the form is certain.
    SavedState saved = saveState(s);
    HV_TRY(advanceToken(s));  // classic
    bool matches = false;
    if (s.current.kind == TokenKind::coloncolon) {
        HV_TRY_ASSIGN(Token next, peekToken(s));
        matches = next.kind == TokenKind::name && next.text == "fail";
    }
    if (!matches) {
        restoreState(s, saved);
        return false;
    }
    const std::uint32_t line = s.current.line;
    HV_TRY(advanceToken(s));  // ::
    HV_TRY(advanceToken(s));  // fail
    HV_TRY_ASSIGN(CallArgs args, parseCallArgs(s));
    const char* usage = "classic::fail(error, file, line, message)";
    // From here on there is no way back: classic::fail has been recognized, so wrong arguments are
    // a parse error and not a reason to return false.
    if (args.args.count != 4) return parseFail(s, usage);
    for (ExprNode* arg : args.args)
        if (arg->kind != ExprKind::literal) return parseFail(s, usage);
    // ops.literal may be read only because the loop above has shown that all four arguments are
    // literals.
    const ScriptValue& lineValue = args.args[2]->ops.literal;
    // The line must not be negative because it is cast to unsigned below, where -1 would become
    // 4294967295.
    if (!isStringLiteral(args.args[0]) || !isStringLiteral(args.args[1]) || !isStringLiteral(args.args[3]) ||
        lineValue.kind != ValueKind::int_ || lineValue.payload.i < 0)
        return parseFail(s, usage);
    auto error = classicFaultError(args.args[0]->ops.literal.payload.s);
    if (!error) return parseFail(s, "unknown error");
    ClassicFault* fault = s.arena.make<ClassicFault>(args.args[1]->ops.literal.payload.s,
                                                     args.args[3]->ops.literal.payload.s,
                                                     static_cast<std::uint32_t>(lineValue.payload.i),
                                                     static_cast<std::uint16_t>(*error));
    HV_TRY(expectToken(s, TokenKind::semicolon, "expected ;"));
    ScriptStatement& statement = emitStatement(s, list, StatementKind::failStatement, line);
    statement.ops.fault = fault;
    return true;
}

// Takes both var hp = 5; and var int hp = 5;. The first name counts as a type only if a second
// name follows it.
Status parseVar(ParserState& s, std::vector<ScriptStatement>& list, std::uint32_t line) {
    HV_TRY(advanceToken(s));
    HV_TRY_ASSIGN(std::string_view name, expectName(s, "variable name"));
    VarKind kind = VarKind::any;
    if (s.current.kind == TokenKind::name) {
        // Must run before the next line, which overwrites the type's text with the variable's
        // name.
        kind = varKindOfType(name);
        HV_TRY_ASSIGN(name, expectName(s, "variable name"));
    }
    // Declared before the initial value is parsed, so the name is already among the locals while
    // that expression is read.
    HV_TRY_ASSIGN(std::uint16_t slot, declareLocal(s, name));
    ScriptStatement& decl = emitStatement(s, list, StatementKind::localDeclaration, line);
    decl.ops.localDecl = {slot, kind};
    // A variable with an initial value becomes two statements, the declaration and then a plain
    // assignment to the same slot; without one, only the declaration is emitted.
    if (s.current.kind == TokenKind::assign) {
        HV_TRY(advanceToken(s));
        HV_TRY_ASSIGN(ExprNode* value, parseExpression(s));
        ScriptStatement& assign = emitStatement(s, list, StatementKind::assignment, line);
        assign.ops.assign.target.local.slot = slot;
        assign.ops.assign.value = value;
        assign.ops.assign.targetKind = AssignTarget::local;
        assign.ops.assign.op = AssignOp::set;
    }
    HV_TRY(expectToken(s, TokenKind::semicolon, "expected ; after the variable"));
    return {};
}

// Takes for x in list and for x in a .. b, with or without parentheses around the head.
Status parseFor(ParserState& s, std::vector<ScriptStatement>& list, std::uint32_t line) {
    HV_TRY(advanceToken(s));
    HV_TRY_ASSIGN(bool paren, acceptToken(s, TokenKind::lparen));
    HV_TRY_ASSIGN(std::string_view name, expectName(s, "loop variable"));
    HV_TRY_ASSIGN(bool in, acceptWord(s, "in"));
    if (!in) return parseFail(s, "expected in");
    HV_TRY_ASSIGN(ExprNode* first, parseExpression(s));
    // Stays null when there is no .., which is how the finished statement tells a single value
    // from a range.
    ExprNode* end = nullptr;
    HV_TRY_ASSIGN(bool range, acceptToken(s, TokenKind::dotdot));
    if (range) {
        HV_TRY_ASSIGN(end, parseExpression(s));
    }
    if (paren) HV_TRY(expectToken(s, TokenKind::rparen, "expected )"));
    // Declared after the bounds, so they are parsed before a new loop variable exists, and before
    // the body, which uses it. An existing local of the same name is reused as the loop variable.
    HV_TRY_ASSIGN(std::uint16_t slot, declareLocal(s, name));
    HV_TRY_ASSIGN(StatementList body, parseBody(s));
    // Emitted only now because parsing the body may grow the same vector, which would leave an
    // earlier reference dangling.
    ScriptStatement& statement = emitStatement(s, list, StatementKind::forStatement, line);
    statement.ops.forStmt = {first, end, body, slot};
    return {};
}

// An else goes to the nearest if, since the inner statement is parsed first and takes it: in if
// (a) if (b) x(); else y(); it belongs to b. An else if needs no code of its own; it is an if
// statement inside elseBody.
Status parseConditional(ParserState& s, std::vector<ScriptStatement>& list, std::uint32_t line, bool isIf) {
    HV_TRY(advanceToken(s));
    HV_TRY(expectToken(s, TokenKind::lparen, isIf ? "expected ( after if" : "expected ( after while"));
    HV_TRY_ASSIGN(ExprNode* condition, parseExpression(s));
    HV_TRY(expectToken(s, TokenKind::rparen, "expected )"));
    HV_TRY_ASSIGN(StatementList body, parseBody(s));
    if (!isIf) {
        ScriptStatement& statement = emitStatement(s, list, StatementKind::whileStatement, line);
        statement.ops.whileStmt = {condition, body};
        return {};
    }
    StatementList elseBody;
    HV_TRY_ASSIGN(bool hasElse, acceptWord(s, "else"));
    if (hasElse) {
        HV_TRY_ASSIGN(elseBody, parseBody(s));
    }
    ScriptStatement& statement = emitStatement(s, list, StatementKind::ifStatement, line);
    statement.ops.ifStmt = {condition, body, elseBody};
    return {};
}

// The left side is parsed as an ordinary expression first; only the token after it shows whether
// it was the target of an assignment.
Status parseExpressionStatement(ParserState& s, std::vector<ScriptStatement>& list, std::uint32_t line) {
    HV_TRY_ASSIGN(ExprNode* expr, parseExpression(s));
    TokenKind k = s.current.kind;
    if (k == TokenKind::assign || k == TokenKind::plusAssign || k == TokenKind::minusAssign) {
        AssignOp op = k == TokenKind::assign ? AssignOp::set : k == TokenKind::plusAssign ? AssignOp::add : AssignOp::sub;
        AssignTarget target;
        switch (expr->kind) {
            case ExprKind::local: target = AssignTarget::local; break;
            case ExprKind::classicName: target = AssignTarget::classicName; break;
            case ExprKind::name: target = AssignTarget::name; break;
            case ExprKind::field: target = AssignTarget::field; break;
            case ExprKind::index: return parseFail(s, "lists and maps are read-only (v1)");
            default: return parseFail(s, "cannot assign to this");
        }
        // The statement keeps the target's operands: its node goes back.
        const ExprNode::Operands targetOps = expr->ops;
        // Has to follow both the switch and the copy of the operands: the right side parsed below
        // may take this memory, so expr must not be read from here on.
        s.arena.giveBack(expr, sizeof(ExprNode));
        HV_TRY(advanceToken(s));
        HV_TRY_ASSIGN(ExprNode* value, parseExpression(s));
        ScriptStatement& statement = emitStatement(s, list, StatementKind::assignment, line);
        statement.ops.assign.target = targetOps;
        statement.ops.assign.value = value;
        statement.ops.assign.targetKind = target;
        statement.ops.assign.op = op;
    } else {
        ScriptStatement& statement = emitStatement(s, list, StatementKind::expressionStatement, line);
        statement.ops.expr = expr;
    }
    HV_TRY(expectToken(s, TokenKind::semicolon, "expected ;"));
    return {};
}

// Expects { as the current token and consumes the matching }. Statements go straight into the
// given list, so a bare block inside a body leaves no record of its own and its statements join
// those around it.
Status parseStatements(ParserState& s, std::vector<ScriptStatement>& list) {
    HV_TRY(advanceToken(s));  // {
    while (s.current.kind != TokenKind::rbrace) {
        if (s.current.kind == TokenKind::end) return parseFail(s, "expected }");
        HV_TRY(parseStatement(s, list));
    }
    HV_TRY(advanceToken(s));
    return {};
}

}  // namespace

ScriptStatement& emitStatement(ParserState&, std::vector<ScriptStatement>& list, StatementKind kind, std::uint32_t line) {
    // The reference holds until the next append to this vector, which may move its elements.
    ScriptStatement& statement = list.emplace_back();
    statement.kind = kind;
    statement.line = line;
    return statement;
}

// Gives the slot of a name, adding it if it is new. A name declared twice in one function shares
// one slot, even across separate blocks. Outside a function there are no locals and the
// declaration is refused.
Result<std::uint16_t> declareLocal(ParserState& s, std::string_view name) {
    if (s.locals == nullptr) return parseFail(s, "unexpected var");
    if (auto slot = s.locals->find(name)) return *slot;
    // Checked after the lookup, so known names still resolve when the table is full. The last slot
    // given is 65534, so the 16-bit cast in LocalNames::add cannot wrap.
    if (s.locals->size() >= kMaxLocals) return parseFail(s, "too many locals");
    return s.locals->add(name);
}

Status parseStatement(ParserState& s, std::vector<ScriptStatement>& list) {
    // A braced body costs two levels for each statement around it, one here and one in parseBlock,
    // so nested braced ifs use up kMaxNesting twice as fast as the source suggests.
    NestingGuard guard(s);
    if (!guard.ok()) return nestingFail(s);
    const std::uint32_t line = s.current.line;
    if (s.current.kind == TokenKind::lbrace) return parseStatements(s, list);
    if (s.current.kind == TokenKind::semicolon) return advanceToken(s);
    if (s.current.kind == TokenKind::name) {
        std::string_view word = s.current.text;
        if (word == "var") return parseVar(s, list, line);
        if (word == "if") return parseConditional(s, list, line, true);
        if (word == "while") return parseConditional(s, list, line, false);
        if (word == "for") return parseFor(s, list, line);
        if (word == "break" || word == "continue") {
            HV_TRY(advanceToken(s));
            HV_TRY(expectToken(s, TokenKind::semicolon, "expected ;"));
            emitStatement(s, list, word == "break" ? StatementKind::breakStatement : StatementKind::continueStatement, line);
            return {};
        }
        if (word == "return") {
            HV_TRY(advanceToken(s));
            ExprNode* value;
            if (s.current.kind == TokenKind::semicolon) {
                // A bare return gets a nil literal, so a return statement has an expression node
                // in either form.
                value = s.arena.make<ExprNode>();
                value->kind = ExprKind::literal;
                value->ops.literal = ScriptValue::nil();
                value->line = line;
            } else {
                HV_TRY_ASSIGN(value, parseExpression(s));
            }
            HV_TRY(expectToken(s, TokenKind::semicolon, "expected ; after return"));
            ScriptStatement& statement = emitStatement(s, list, StatementKind::returnStatement, line);
            statement.ops.expr = value;
            return {};
        }
        if (word == "classic") {
            HV_TRY_ASSIGN(bool done, tryClassicFail(s, list));
            // When it was no such form, the state is back at the word classic and the statement is
            // parsed below as an expression.
            if (done) return {};
        }
    }
    return parseExpressionStatement(s, list, line);
}

Result<StatementList> parseBlock(ParserState& s) {
    if (s.current.kind != TokenKind::lbrace) return parseFail(s, "expected {");
    NestingGuard guard(s);
    if (!guard.ok()) return nestingFail(s);
    StackedList<ScriptStatement> list;
    HV_TRY(parseStatements(s, list.stack()));
    return list.copyTo(s.arena);
}

// Accepts a single statement as well as a block. The result can hold none or several records: a
// lone ; gives an empty list, and var x = 1; gives two.
Result<StatementList> parseBody(ParserState& s) {
    if (s.current.kind == TokenKind::lbrace) return parseBlock(s);
    StackedList<ScriptStatement> list;
    HV_TRY(parseStatement(s, list.stack()));
    return list.copyTo(s.arena);
}

}  // namespace halvren::script
