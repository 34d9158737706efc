/*
 * Compiles the parsed statements of a classic function into the runtime's statements, with
 * expression nodes in its arena. beginFunction makes a CodeGen, whose localSlot reserves typed
 * names and whose compileStatement appends to the caller's list. One ClassicCompileContext runs
 * through it all, holding the slots, what is known of each local at this point, and the text that
 * spans refer to. Statements must come in source order, since a name compiles to a plain local
 * only after its declaration. Included files are expanded in place.
 */
#include "classic/classic_compiler.h"

#include <algorithm>
#include <new>

#include "base/text.h"
#include "classic/class_loading.h"
#include "classic/classic_queries.h"
#include "script/symbols.h"

namespace halvren::classic {

using namespace script;
using namespace script::runtime;

namespace {

constexpr std::uint32_t kMaxLocalSlots = 65535;
constexpr std::uint32_t kMaxTypedCallArgs = 32;

ClassicSpan packSpan(std::uint32_t start, std::uint32_t end) {
    // The start fills the high half and the end the low half: 2 to 5 gives 0x0000000200000005. The
    // cast comes before the shift because shifting a 32-bit value by 32 is undefined.
    return (static_cast<std::uint64_t>(start) << 32) | end;
}

// None when the text is empty, the end is 0 or lies past the text.
ClassicSpan plainSpan(const ClassicCompileContext& c, std::uint32_t start, std::uint32_t end) {
    if (c.text.empty() || end == 0 || end > c.text.size() || start > end) return 0;
    return packSpan(start, end);
}

std::uint16_t depthOf(std::initializer_list<const ExprNode*> children) {
    // One more than the deepest child: children of 3 and 5 give 6, and no children give 1. At
    // 65535 the count stays put, since one more would wrap to 0 in 16 bits and make a very deep
    // tree look flat.
    std::uint16_t depth = 0;
    for (const ExprNode* child : children)
        if (child != nullptr) depth = std::max(depth, child->depth);
    return depth == 0xFFFF ? depth : static_cast<std::uint16_t>(depth + 1);
}

ExprNode* newNode(ClassicCompileContext& c, ExprKind kind, const ClassicExpr& source) {
    ExprNode* node = c.arena->make<ExprNode>();
    node->kind = kind;
    node->line = source.line;
    return node;
}

// Builds a node that leaves the operator to the runtime's classicOp. The arguments are copied to
// the arena because the list here is local, and none may be null, as their depths are read.
ExprNode* wrapOp(ClassicCompileContext& c, ClassicOp op, std::initializer_list<ExprNode*> args,
                 const ClassicExpr& source) {
    ExprNode* node = newNode(c, ExprKind::classicOp, source);
    std::vector<ExprNode*> list(args);
    node->ops.classicOp.args = c.arena->copySpan(list);
    node->ops.classicOp.op = op;
    std::uint16_t depth = 0;
    for (ExprNode* arg : list) depth = std::max(depth, arg->depth);
    node->depth = depth == 0xFFFF ? depth : static_cast<std::uint16_t>(depth + 1);
    return node;
}

ExprNode* truthyOf(ClassicCompileContext& c, const CompiledExpr& e, const ClassicExpr& source) {
    if (e.type == ClassicStaticType::int_) return e.node;
    return wrapOp(c, ClassicOp::truthy, {e.node}, source);
}

bool isNumeric(ClassicStaticType t) { return t == ClassicStaticType::int_ || t == ClassicStaticType::float_; }

// Setting bit 0x20 folds ASCII case: 'T' is 0x54 and becomes 0x74, 't'. THIS and This both match.
bool equalsThis(std::string_view name) {
    return name.size() == 4 && (name[0] | 0x20) == 't' && (name[1] | 0x20) == 'h' && (name[2] | 0x20) == 'i' &&
           (name[3] | 0x20) == 's';
}

// Callers compile their operands first and fill in ops right after, because the reference returned
// lasts only until the next append to the same list. File and include site are taken from the
// context as it stands now.
ScriptStatement& emit(ClassicCompileContext& c, std::vector<ScriptStatement>& list, StatementKind kind,
                      std::uint32_t line, ClassicSpan span, ClassicSpan valueSpan = 0) {
    ScriptStatement statement;
    StatementSite* site = c.arena->make<StatementSite>();
    site->sourceFile = c.sourceFile;
    site->words[0] = span;
    site->words[1] = c.includeSite;
    site->valueSpan = valueSpan;
    statement.kind = kind;
    statement.line = line;
    statement.site = site;
    appendStatement(list, statement);
    return list.back();
}

std::uint8_t varKindByte(std::uint8_t typeCode) { return typeCode <= 3 ? typeCode : 0; }

// The offset of `inner` inside `outer`, when it is a slice of it.
std::optional<std::uint32_t> offsetIn(std::string_view outer, std::string_view inner) {
    if (outer.empty() || inner.data() < outer.data() || inner.data() + inner.size() > outer.data() + outer.size())
        return std::nullopt;
    return static_cast<std::uint32_t>(inner.data() - outer.data());
}

// From the directive's '#' to the end of its path; none when the path is no
// slice of the current text.
ClassicSpan directiveSpan(const ClassicCompileContext& c, std::string_view path) {
    auto at = offsetIn(c.text, path);
    if (!at) return 0;
    // With #include at offset 20 and a path a.c at 29, the walk back stops at 20 and the span is
    // 20 to 32. Without a '#' it stops at offset 0.
    std::uint32_t hash = *at;
    while (hash > 0 && c.text[hash] != '#') --hash;
    return plainSpan(c, hash, *at + static_cast<std::uint32_t>(path.size()));
}

}  // namespace

ClassicStaticType staticTypeOf(std::uint8_t typeCode) {
    switch (typeCode) {
        case 0: return ClassicStaticType::int_;
        case 1: return ClassicStaticType::float_;
        case 2:
        case 3: return ClassicStaticType::reference;
        default: return ClassicStaticType::unknown;
    }
}

void appendStatement(std::vector<ScriptStatement>& list, const ScriptStatement& statement) {
    // Grows by about half: the sizes asked for run 2, 5, 10, 17. The reserve may move the
    // elements, so the statement passed in must not itself be in this list.
    if (list.size() == list.capacity()) {
        const std::size_t c = list.capacity();
        list.reserve(c + 1 + (c + 1) / 2 + 1);
    }
    list.push_back(statement);
}

Result<std::uint16_t> localSlot(ClassicCompileContext& c, SymbolId symbol, std::string_view name) {
    // A symbol has one slot for the whole function, so declaring a name again returns its first
    // slot. The number indexes both states and localNames, so the two must grow together. The
    // caller marks a new slot declared.
    auto found = c.localMap.find(symbol);
    if (found != c.localMap.end()) return found->second;
    if (c.states.size() >= kMaxLocalSlots) return Error::TooManyNames;
    const auto slot = static_cast<std::uint16_t>(c.states.size());
    c.localMap.emplace(symbol, slot);
    c.states.push_back({});
    c.localNames.push_back(name);
    return slot;
}

ClassicSpan statementSpan(const ClassicCompileContext& c, std::uint32_t start, std::uint32_t end) {
    if (c.text.empty() || end == 0 || end > c.text.size()) return 0;
    // Takes in the semicolon after an expression: for "x = 1 ;" with end 5 the scan moves to 6 and
    // the span is 0 to 7. If something other than blanks comes first, the span ends with the
    // expression.
    std::uint32_t next = end;
    while (next < c.text.size() && (c.text[next] == ' ' || c.text[next] == '\t' || c.text[next] == '\r' ||
                                    c.text[next] == '\n'))
        ++next;
    if (next < c.text.size() && c.text[next] == ';') return packSpan(start, next + 1);
    return plainSpan(c, start, end);
}

Result<ResolvedName> resolveClassicName(ClassicCompileContext& c, SymbolId symbol, std::string_view name) {
    if (symbol == 0) {
        HV_TRY_ASSIGN(symbol, internName(name));
    }
    // Only the name handed to the runtime is translated. Locals are looked up by the untranslated
    // symbol, so a translation never hides a declared local.
    SymbolId translated = symbol;
    const std::string_view renamed = translateClassicName(c.group, name);
    if (!renamed.empty()) {
        HV_TRY_ASSIGN(translated, internName(renamed));
    }
    ResolvedName out;
    auto found = c.localMap.find(symbol);
    // A declared local becomes a direct slot access. One that only some paths declared stays a
    // name but carries its slot too, leaving the choice to the runtime. A name with no declaration
    // so far carries no slot.
    const LocalSlotState state = found == c.localMap.end() ? LocalSlotState{} : c.states[found->second];
    if (state.state == LocalState::declared) {
        out.kind = AssignTarget::local;
        out.target.local.slot = found->second;
        out.type = state.type;
        return out;
    }
    out.kind = AssignTarget::classicName;
    out.target.classicName = ClassicNameOps{name, translated, 0, 0, static_cast<std::uint8_t>(equalsThis(name))};
    if (state.state == LocalState::maybe) {
        out.target.classicName.slot = found->second;
        out.target.classicName.hasLocal = 1;
    }
    return out;
}

// Compiles the operands first, then picks the node from what is known of them: the static type,
// whether they are pure, and whether they are literals. These three decide between a plain node
// and wrapOp. An assignment is never pure, and neither is an operator applied to one.
Result<CompiledExpr> compileClassicExpr(ClassicCompileContext& c, const ClassicExpr& e) {
    CompiledExpr out;
    switch (e.kind) {
        case ClassicExprKind::int_:
        case ClassicExprKind::float_:
        case ClassicExprKind::string: {
            out.node = newNode(c, ExprKind::literal, e);
            if (e.kind == ClassicExprKind::int_) {
                out.node->ops.literal = ScriptValue::ofInt(e.intValue);
                out.type = ClassicStaticType::int_;
            } else if (e.kind == ClassicExprKind::float_) {
                out.node->ops.literal = ScriptValue::ofFloat(e.floatValue);
                out.type = ClassicStaticType::float_;
            } else {
                out.node->ops.literal = ScriptValue::ofString(e.text);
                out.type = ClassicStaticType::reference;
            }
            out.pure = true;
            out.literal = true;
            return out;
        }
        case ClassicExprKind::name: {
            HV_TRY_ASSIGN(ResolvedName name, resolveClassicName(c, e.symbol, e.text));
            if (name.kind == AssignTarget::local) {
                out.node = newNode(c, ExprKind::local, e);
                out.node->ops.local = name.target.local;
            } else {
                out.node = newNode(c, ExprKind::classicName, e);
                out.node->ops.classicName = name.target.classicName;
            }
            out.type = name.type;
            out.pure = true;
            return out;
        }
        case ClassicExprKind::call: {
            std::vector<ExprNode*> args;
            bool argsPure = true;
            std::uint16_t depth = 0;
            for (const ClassicExpr* arg : e.args) {
                HV_TRY_ASSIGN(CompiledExpr a, compileClassicExpr(c, *arg));
                args.push_back(a.node);
                argsPure = argsPure && a.pure;
                depth = std::max(depth, a.node->depth);
            }
            SymbolId symbol = e.symbol;
            if (symbol == 0) {
        HV_TRY_ASSIGN(symbol, internName(e.text));
    }
            out.node = newNode(c, ExprKind::call, e);
            out.node->ops.call = c.arena->make<CallOps>(CallOps{e.text, c.arena->copySpan(args), {}, nullptr, symbol, 0});
            out.node->depth = depth == 0xFFFF ? depth : static_cast<std::uint16_t>(depth + 1);
            if (args.size() <= kMaxTypedCallArgs) {
                const NativeCallInfo info = c.callInfo != nullptr ? c.callInfo(*c.runtime, symbol) : NativeCallInfo{};
                out.type = info.numeric ? ClassicStaticType::int_ : ClassicStaticType::unknown;
                out.pure = argsPure && info.query;
            } else {
                out.type = ClassicStaticType::int_;
                out.pure = true;
            }
            return out;
        }
        case ClassicExprKind::unary: {
            HV_TRY_ASSIGN(CompiledExpr operand, compileClassicExpr(c, *e.left));
            out.pure = operand.pure;
            if (e.unaryOp == ClassicUnaryOp::negate) {
                // An int or float keeps its type under a plain negate. Other operands use the
                // classic operator: negating a string or object is typed int, and negating an
                // unknown stays unknown.
                if (isNumeric(operand.type)) {
                    out.node = newNode(c, ExprKind::unary, e);
                    out.node->ops.unary = UnaryOps{operand.node, UnaryOp::negate};
                    out.node->depth = depthOf({operand.node});
                    out.type = operand.type;
                } else {
                    out.node = wrapOp(c, ClassicOp::neg, {operand.node}, e);
                    out.type = operand.type == ClassicStaticType::reference ? ClassicStaticType::int_
                                                                            : ClassicStaticType::unknown;
                }
            } else {
                if (operand.type == ClassicStaticType::int_) {
                    out.node = newNode(c, ExprKind::unary, e);
                    out.node->ops.unary = UnaryOps{operand.node, UnaryOp::not_};
                    out.node->depth = depthOf({operand.node});
                } else {
                    out.node = wrapOp(c, ClassicOp::not_, {operand.node}, e);
                }
                out.type = ClassicStaticType::int_;
            }
            return out;
        }
        case ClassicExprKind::binary: {
            HV_TRY_ASSIGN(CompiledExpr left, compileClassicExpr(c, *e.left));
            HV_TRY_ASSIGN(CompiledExpr right, compileClassicExpr(c, *e.right));
            out.pure = left.pure && right.pure;
            const ClassicOp op = e.op;
            if (op == ClassicOp::and_ || op == ClassicOp::or_) {
                out.type = ClassicStaticType::int_;
                // The logical node needs a pure right side, and a pure left side too unless the
                // right is a literal. With f() impure and x a name, f() && 1 takes it, while f()
                // && x and x && f() go to the classic operator.
                if (right.pure && (left.pure || right.literal)) {
                    out.node = newNode(c, ExprKind::logical, e);
                    ExprNode* l = truthyOf(c, left, *e.left);
                    ExprNode* r = truthyOf(c, right, *e.right);
                    out.node->ops.logical =
                        LogicalOps{l, r, op == ClassicOp::and_ ? LogicalMode::and_ : LogicalMode::or_};
                    out.node->depth = depthOf({l, r});
                } else {
                    out.node = wrapOp(c, op, {left.node, right.node}, e);
                }
                return out;
            }
            const bool comparison = op == ClassicOp::eq || op == ClassicOp::lt || op == ClassicOp::le ||
                                    op == ClassicOp::gt || op == ClassicOp::ge;
            // Comparisons are ints whatever they compare. For the other operators int with int is
            // int, and int with float is float. A reference or unknown on either side makes the
            // result unknown, which sends enclosing arithmetic to the classic operator.
            if (comparison) {
                out.type = ClassicStaticType::int_;
            } else if (!isNumeric(left.type) || !isNumeric(right.type)) {
                out.type = ClassicStaticType::unknown;
            } else if (left.type == ClassicStaticType::float_ || right.type == ClassicStaticType::float_) {
                out.type = ClassicStaticType::float_;
            } else {
                out.type = ClassicStaticType::int_;
            }
            bool numericForm = false;
            switch (op) {
                case ClassicOp::add:
                case ClassicOp::sub:
                case ClassicOp::mul:
                case ClassicOp::div:
                case ClassicOp::lt:
                case ClassicOp::gt:
                case ClassicOp::ge: numericForm = true; break;
                // Equality takes the plain node only for two ints, so 1 == 1.0 uses the classic
                // operator. So does le, which has no case here.
                case ClassicOp::eq:
                    numericForm = left.type == ClassicStaticType::int_ && right.type == ClassicStaticType::int_;
                    break;
                default: break;
            }
            // Besides numeric types, one side must be a literal or both must be pure. For an
            // impure numeric call f and a declared int x, f() + 1 gets the plain node but f() + x
            // goes to the classic operator.
            if (numericForm && isNumeric(left.type) && isNumeric(right.type) &&
                (left.literal || right.literal || (left.pure && right.pure))) {
                out.node = newNode(c, ExprKind::binary, e);
                // The cast carries the operator's number over unchanged, so ClassicOp and BinaryOp
                // must agree on the value of every operator that can set numericForm.
                out.node->ops.binary = BinaryOps{left.node, right.node, static_cast<BinaryOp>(op)};
                out.node->depth = depthOf({left.node, right.node});
            } else {
                out.node = wrapOp(c, op, {left.node, right.node}, e);
            }
            return out;
        }
        case ClassicExprKind::assign: {
            HV_TRY_ASSIGN(CompiledExpr value, compileClassicExpr(c, *e.right));
            HV_TRY_ASSIGN(ResolvedName target, resolveClassicName(c, e.symbol, e.text));
            auto* ops = c.arena->make<AssignOps>();
            ops->target = target.target;
            ops->value = value.node;
            ops->targetKind = target.kind;
            ops->op = AssignOp::set;
            out.node = newNode(c, ExprKind::assign, e);
            out.node->ops.assign = ops;
            out.node->depth = depthOf({value.node});
            // The type is the target's, not the value's: x = 1.5 with x a declared int is typed
            // int.
            out.type = target.type;
            out.pure = false;
            return out;
        }
    }
    return Error::Unexpected;
}

Status compileClassicDeclaration(ClassicCompileContext& c, std::vector<ScriptStatement>& list,
                                 const ClassicDeclaration& declaration) {
    SymbolId symbol = declaration.symbol;
    if (!declaration.symbolPresent || symbol == 0) {
        HV_TRY_ASSIGN(symbol, internName(declaration.name));
    }
    HV_TRY_ASSIGN(std::uint16_t slot, localSlot(c, symbol, declaration.name));
    // Takes effect at once, so statements compiled after this one reach the name through its slot.
    // A repeated declaration replaces the type: int x; then string x; leaves one slot, typed
    // reference.
    c.states[slot] = {LocalState::declared, staticTypeOf(declaration.typeCode)};
    ScriptStatement& statement = emit(c, list, StatementKind::localDeclaration, declaration.line,
                                      plainSpan(c, declaration.start, declaration.end));
    statement.ops.localDecl = {slot, static_cast<VarKind>(varKindByte(declaration.typeCode))};
    return {};
}

// Records a failed include as a statement in its place and returns success, so the rest of the
// function still compiles. The path and message are copied to the arena because the strings they
// come from end with the callers.
Status emitIncludeFault(ClassicCompileContext& c, std::vector<ScriptStatement>& list, Error error,
                        std::string_view path, const FaultDetail& diagnostic) {
    const std::string lowered = text::toLowerAscii(path);
    auto* fault = c.arena->make<ClassicFault>(c.arena->copyText(lowered), c.arena->copyText(diagnostic.message),
                                              diagnostic.line, static_cast<std::uint16_t>(error));
    ScriptStatement& statement = emit(c, list, StatementKind::failStatement, 0, directiveSpan(c, path));
    statement.ops.fault = fault;
    return {};
}

Status compileBodyInclude(ClassicCompileContext& c, std::vector<ScriptStatement>& list, std::string_view path,
                          std::uint32_t) {
    // A file that includes itself is not recognised by its path; it stops when one of these limits
    // is reached. The depth falls back when a file ends, but the expansion count only grows, so
    // many includes side by side can reach it as well.
    if (c.includeDepth > kMaxBodyIncludeDepth || c.includeExpansions >= kMaxIncludeExpansions)
        return emitIncludeFault(c, list, Error::IncludeCycle, path, {});
    const ParsedClassicScript* script = nullptr;
    FaultDetail diagnostic;
    Status read = c.include != nullptr ? c.include(script, *c.runtime, path, diagnostic) : Status(Error::ScriptNotFound);
    if (!read) {
        // Lack of memory ends the compile, while other errors become fault statements. A missing
        // file, or having no include hook, also sets missingInclude and so makes keepResult false;
        // a parse error does not.
        if (read.error() == Error::OutOfMemory) return Error::OutOfMemory;
        if (read.error() == Error::ScriptNotFound) c.missingInclude = true;
        return emitIncludeFault(c, list, read.error(), path, diagnostic);
    }
    ++c.includeExpansions;
    const std::uint32_t savedDepth = c.includeDepth;
    const ClassicSpan savedSite = c.includeSite;
    const std::string_view savedFile = c.sourceFile;
    const std::string_view savedText = c.text;
    ++c.includeDepth;
    // Must run before the text is replaced, as the path is a slice of the including text. A nested
    // include keeps the first directive's span, so its statements point back to the #include in
    // the outer text.
    if (c.includeSite == 0) c.includeSite = directiveSpan(c, path);
    c.sourceFile = script->path;
    c.text = script->text;
    Status status;
    // Items compile straight into the caller's list, as if the file stood at the directive.
    // Functions and #inherit lines match no case and add nothing.
    for (const ClassicItem& item : script->items) {
        if (item.kind == ClassicItemKind::include) status = compileBodyInclude(c, list, item.name, item.line);
        else if (item.kind == ClassicItemKind::declaration) status = compileClassicDeclaration(c, list, item.declaration);
        else if (item.kind == ClassicItemKind::statement && item.statement != nullptr)
            status = compileStatement(c, list, *item.statement);
        // Leaves the loop rather than the function, so the context is put back on failure too.
        if (!status) break;
    }
    c.includeDepth = savedDepth;
    c.includeSite = savedSite;
    c.sourceFile = savedFile;
    c.text = savedText;
    return status;
}

Status compileStatement(ClassicCompileContext& c, std::vector<ScriptStatement>& list,
                        const ClassicStatement& statement) {
    switch (statement.kind) {
        case ClassicStatementKind::expression: {
            const ClassicExpr& e = *statement.expr;
            const ClassicSpan span = statementSpan(c, e.start, e.end);
            if (e.kind == ClassicExprKind::assign) {
                HV_TRY_ASSIGN(ResolvedName target, resolveClassicName(c, e.symbol, e.text));
                HV_TRY_ASSIGN(CompiledExpr value, compileClassicExpr(c, *e.right));
                ScriptStatement& s = emit(c, list, StatementKind::assignment, e.line, span,
                                          plainSpan(c, e.right->start, e.right->end));
                s.ops.assign.target = target.target;
                s.ops.assign.value = value.node;
                s.ops.assign.targetKind = target.kind;
                s.ops.assign.op = AssignOp::set;
            } else {
                HV_TRY_ASSIGN(CompiledExpr value, compileClassicExpr(c, e));
                ScriptStatement& s = emit(c, list, StatementKind::expressionStatement, e.line, span);
                s.ops.expr = value.node;
            }
            return {};
        }
        case ClassicStatementKind::declaration: return compileClassicDeclaration(c, list, statement.declaration);
        case ClassicStatementKind::include: return compileBodyInclude(c, list, statement.path, statement.line);
        // A block opens no scope: its statements join the surrounding list, and a local declared
        // inside stays declared after the closing brace.
        case ClassicStatementKind::block:
            for (const ClassicStatement* inner : statement.block) HV_TRY(compileStatement(c, list, *inner));
            return {};
        case ClassicStatementKind::if_: {
            HV_TRY_ASSIGN(CompiledExpr condition, compileClassicExpr(c, *statement.expr));
            ExprNode* test = truthyOf(c, condition, *statement.expr);
            const ClassicSpan savedSite = c.includeSite;
            // Branch statements start without an include site, so an #include inside a branch
            // records its own directive. The if statement itself is emitted after the restore and
            // keeps the outer site.
            c.includeSite = 0;
            const std::vector<LocalSlotState> before = c.states;
            std::vector<ScriptStatement> thenList;
            std::vector<ScriptStatement> elseList;
            Status status;
            if (statement.then != nullptr) status = compileStatement(c, thenList, *statement.then);
            const std::vector<LocalSlotState> afterThen = c.states;
            if (status) {
                // The else branch starts from what was known before the if, not from the then
                // branch. Slots the then branch added stay allocated, because localMap still
                // points to them, but return to the default state.
                for (std::size_t i = 0; i < c.states.size(); ++i)
                    c.states[i] = i < before.size() ? before[i] : LocalSlotState{};
                if (statement.otherwise != nullptr) status = compileStatement(c, elseList, *statement.otherwise);
            }
            c.includeSite = savedSite;
            HV_TRY(status);
            // Joins the two outcomes, a missing else counting as a path that changes nothing. Int
            // x in one branch and float x in the other leaves x declared with type unknown. After
            // if (a) int x; alone, x is maybe declared, so later uses go by name with the slot
            // attached.
            for (std::size_t i = 0; i < c.states.size(); ++i) {
                const LocalSlotState a = i < afterThen.size() ? afterThen[i] : LocalSlotState{};
                const LocalSlotState b = c.states[i];
                if (a.state == LocalState::declared && b.state == LocalState::declared)
                    c.states[i] = {LocalState::declared, a.type == b.type ? a.type : ClassicStaticType::unknown};
                else if (a.state == LocalState::none && b.state == LocalState::none)
                    c.states[i] = {};
                else
                    c.states[i] = {LocalState::maybe, ClassicStaticType::unknown};
            }
            ScriptStatement& s = emit(c, list, StatementKind::ifStatement, statement.expr->line,
                                      plainSpan(c, statement.start, statement.end));
            s.ops.ifStmt = {test, c.arena->copySpan(thenList), c.arena->copySpan(elseList)};
            return {};
        }
        case ClassicStatementKind::return_: {
            if (statement.expr == nullptr) return {};
            HV_TRY_ASSIGN(CompiledExpr value, compileClassicExpr(c, *statement.expr));
            ScriptStatement& s = emit(c, list, StatementKind::returnStatement, statement.expr->line,
                                      plainSpan(c, statement.start, statement.end));
            s.ops.expr = value.node;
            return {};
        }
        case ClassicStatementKind::empty: return {};
    }
    return {};
}

namespace {

Status includeHook(const ParsedClassicScript*& out, ScriptRuntime& runtime, std::string_view path,
                   FaultDetail& diagnostic) {
    return parseClassicScript(out, runtime, path, diagnostic);
}

// Serves one function. The context lasts between calls, so the slots and states left by localSlot
// and by earlier statements are what later statements compile against.
class CodeGen : public ClassicCodeGen {
public:
    CodeGen(ScriptRuntime& runtime, const ScriptClass* cls, const ParsedClassicScript* script) {
        context_.runtime = &runtime;
        context_.include = includeHook;
        context_.callInfo = nativeCallInfo;
        context_.arena = &runtime.arena;
        if (script != nullptr) {
            context_.sourceFile = script->path;
            context_.text = script->text;
        }
        if (cls != nullptr) context_.group = classGroup(*cls);
    }
    // Marks the name declared without emitting a statement. The classic:: prefix is needed to pick
    // the free function, since the plain name would find this member.
    Result<std::uint16_t> localSlot(std::uint8_t typeCode, std::string_view name) override {
        HV_TRY_ASSIGN(SymbolId symbol, internName(name));
        HV_TRY_ASSIGN(std::uint16_t slot, classic::localSlot(context_, symbol, name));
        context_.states[slot] = {LocalState::declared, staticTypeOf(typeCode)};
        return slot;
    }
    Status compileStatement(std::vector<ScriptStatement>& out, const void* statement) override {
        return classic::compileStatement(context_, out, *static_cast<const ClassicStatement*>(statement));
    }
    std::vector<std::string_view>& localNames() override { return context_.localNames; }
    bool keepResult() const override { return !context_.missingInclude; }

private:
    ClassicCompileContext context_;
};

}  // namespace

// The parsed type is hidden behind a void pointer and beginFunction casts it back, so the context
// given there must be a pointer from here or null.
Result<const void*> ClassicFunctionCompiler::parseClassicFunctions(ScriptRuntime& runtime, std::string_view path) {
    HV_TRY_ASSIGN(const ParsedClassicScript* script, classic::parseClassicFunctions(runtime, path));
    return static_cast<const void*>(script);
}

Result<std::unique_ptr<ClassicCodeGen>> ClassicFunctionCompiler::beginFunction(ScriptRuntime& runtime,
                                                                               const ScriptClass* cls,
                                                                               const void* context) {
    return std::unique_ptr<ClassicCodeGen>(
        std::make_unique<CodeGen>(runtime, cls, static_cast<const ParsedClassicScript*>(context)));
}

Result<std::optional<ClassVarInit>> ClassicFunctionCompiler::findClassVarInitializer(ScriptRuntime&,
                                                                                     const ScriptClass& cls,
                                                                                     const ScriptStatement& statement) {
    const ClassVarInitializer found = classic::findClassVarInitializer(statement, cls, 0);
    // The error is checked before present. Finding no initializer is a success with an empty
    // optional, so a caller must test both the result and the optional.
    if (found.error != 0) return static_cast<Error>(found.error);
    if (!found.present) return std::optional<ClassVarInit>();
    return std::optional<ClassVarInit>(ClassVarInit{symbolName(found.symbol), found.value});
}

}  // namespace halvren::classic
