#include "script/runtime/compiled_body.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "base/text.h"
#include "script/runtime/leaf_ops.h"
#include "script/runtime/native_calls.h"
#include "script/runtime/object.h"

namespace halvren::script::runtime {

namespace {

// The walk's frame.line at an instruction is known when the body is
// compiled, except after a node the walk runs (it sets its own lines):
// there the frame holds it.
inline constexpr std::uint32_t kKeepLine = 0xffffffffu;
// Beyond these a body stays a tree.
inline constexpr std::uint32_t kMaxTemps = 256;
inline constexpr std::uint32_t kMaxBlockDepth = 200;
inline constexpr std::size_t kMaxCode = 1u << 16;
// Temporaries of a body that runs as an inner call.
inline constexpr std::uint32_t kLevelTemps = 32;

enum class Op : std::uint8_t {
    move,         // t[dst] = a
    binary,       // t[dst] = a op b
    call,         // t[dst] = the call node with its arguments in t[extra ..]
    generic,      // t[dst] = the walk's value of node
    line,         // the line alone
    localDecl,    // locals[slot] = the zero of kind
    assign,       // the assignment statement node with the value a
    assignLocal,  // the same, of a local (count) with =
    assignBinary, // the same, of a local with = a op b
    ret,          // return a
    retNone,      // return
    end,          // the end of the body
    jump,
    jumpIfFalse,  // to target unless a is true
    jumpIfTrue,   // to target when a is true
    jumpIf,       // to target when a op b is true
    jumpUnless,   // to target unless a op b is true
    forPrep,      // counter t[dst] and end t[extra] from a and b; to target when empty
    forNext,      // the next round, back to target while there is one
    step,         // one round of the step budget
    statement,    // the walk runs the statement node
    selfMethod,   // t[dst] = the method call node on self, its leaf arguments in t[extra ..]
    unary,        // t[dst] = unop a
    logicalJump,  // and (count 0): unless a is true, t[dst] = false and to target; or: the reverse
    truthify,     // t[dst] = the truth of a
    index,        // t[dst] = a[b]
    name,         // t[dst] = the variable of self or its host the name node names
    field,        // t[dst] = the field node's field of a
    selfRef,      // t[dst] = self (count 0) or its host
    assignField,  // the assignment statement node with the value a to a field of b
    forInPrep,    // t[dst] = the list or map a, t[extra] its first place; to target when empty
    forInNext,    // the next round over t[dst], back to target while there is one
    methodFind,   // the method call node's function for the receiver a, kept in t[dst]; when the
                  // walk answers the call instead, its answer in t[extra] and on to target
    methodEnter,  // t[dst] = the call of the function methodFind kept in t[a], its arguments in t[extra ..]
    selfField,        // field of self, without self in a temporary
    assignSelfField,  // assignField to a field of self
    // The ops below store no line. The common operators of binary,
    // assignBinary and jumpUnless on their own.
    binaryAdd, binarySub, assignAdd, assignSub, jumpUnlessLt, jumpUnlessGe,
    // And of those, the commonest operand places (L a local, K a constant,
    // T a temporary).
    binaryAddTT, binarySubLK, assignAddLL, assignAddLK, jumpUnlessLtLK,
    forNextQuiet,  // forNext
    // More operators of binary, assignBinary and jumpUnless on their own.
    binaryMul, binaryDiv, binaryMod, assignMul, jumpUnlessLe, jumpUnlessGt, jumpUnlessEq, jumpUnlessNe,
    assignAddTL, assignAddLT,
    // move, ret and assignLocal by the place of their operand.
    moveL, moveK, retT, assignLocalT,
    // A binary into a temporary that the next op, an assignBinary, takes as
    // its left operand: both at once where they are numbers, else the
    // binary alone.
    binaryAssign, binaryMulAssignAdd,
    binaryAddLL,
    // call of a function with at most two untyped parameters, bound from
    // the arguments' places (a, b: the parameters' values) with no copy
    // between; the arguments into t[extra ..] only where call makes it.
    callDirect,
    // unary minus: the op itself says which operator, no test of it.
    negate,
    // assignLocal and assignBinary of `var t = …` to an untyped local that
    // the value cannot read: the store declares the local.
    declMove, declBinary, declAdd, declSub, declMul, declMod,
    // The common operators of jumpIf on their own, as jumpUnless's.
    jumpIfLt, jumpIfLe, jumpIfGt, jumpIfGe, jumpIfEq, jumpIfNe, jumpIfLtLK,
    // binaryAssign where the binary's answer is the assignment's right
    // operand: `x = x + vx * 0.1`.
    binaryAssignRight, binaryMulAssignAddRight,
    // Two assignLocal of a local's value in a row (`a = b; b = t;`): both
    // where neither wants a conversion, else the first alone.
    moveLocals,
    // A binary whose answer the retT after it returns: `return dx + dy`.
    binaryRet, binaryAddRet, binarySubRet, binaryMulRet,
};

enum class From : std::uint8_t { local, temp, constant };

struct Operand {
    const ScriptValue* constant = nullptr;
    // The place in the locals or temporaries in bytes, set with the code;
    // an int constant's number.
    std::uint32_t offset = 0;
    std::uint16_t index = 0;
    From from = From::constant;
};

struct Instr {
    // The loop's label for op, set when the body first runs: one load from
    // the instruction finds the next op's code.
    mutable const void* handler = nullptr;
    Op op = Op::end;
    BinaryOp binop = BinaryOp::add;
    VarKind kind = VarKind::any;
    std::uint8_t hasSlot = 0;  // declarations: the local exists
    std::uint8_t declares = 0;  // assignments: `var t = …` (see declMove)
    // Jumps: the target is a while loop's step, which the jump counts
    // itself and then lands past it (see foldSteps).
    std::uint8_t steps = 0;
    std::uint16_t dst = 0;
    std::uint16_t count = 0;  // call: its arguments; loops, declarations: the local
    std::uint16_t extra = 0;  // call: the first argument; loops: the end
    // The walk's frame.line while the op runs (kKeepLine: the frame holds
    // it). Lines are stored lazily: only before something can read them (a
    // fault or the walk), and as storeLine where a later instruction reads
    // the frame's line without knowing it.
    std::uint32_t line = kKeepLine;
    // The walk's evaluation nesting, over the body's own, during the op.
    std::uint32_t nest = 0;
    std::int32_t target = -1;    // jumps; statement: where a break goes
    std::int32_t continueTo = -1;  // statement: where a continue goes
    std::uint32_t storeLine = kKeepLine;
    // Both as places in the code, set with the code.
    const Instr* jumpTo = nullptr;
    const Instr* continueAt = nullptr;
    Operand a, b;
    const void* node = nullptr;
    // Calls: the callee's body as last entered from here, its parameters
    // taking any argument as it is.
    mutable const CompiledBody* callee = nullptr;
    // Variables: where the name was last found.
    mutable std::uint32_t slotHint = 0;
    UnaryOp unop = UnaryOp::negate;
    // Calls: the ops past the call that a return skips (the line op of a
    // callDirect's third and fourth sources, which does nothing, and the
    // declMove of `var d = f(…)`).
    std::uint8_t resumeSkip = 0;
    // Calls: the named arguments, in temporaries after the positional ones
    // (0: none, or the walk evaluates them).
    std::uint16_t named = 0;
    // Calls: how the arguments bind to the callee first entered from here,
    // where bindPlainLevel would bind them (a BindPlan).
    mutable const void* plan = nullptr;
    // callDirect: the callee, its parameters' locals (kNoLocal: none), the
    // line its defaults leave, and which arguments are read in place (a bit
    // each). The sources of its third and fourth parameters are the a and b
    // of the line op after it, which the call returns to.
    const ScriptFunction* function = nullptr;
    std::uint16_t paramLocal[4] = {};
    std::uint32_t defaultLine = kKeepLine;
    std::uint8_t params = 0;
    std::uint8_t inPlace = 0;
    // Calls: the local `var d = f(…)` declares, which an inner call's
    // answer goes straight into (0xffff: none).
    std::uint16_t answerLocal = 0xffff;
    // Method calls: the class's answer as last found from here, while the
    // function tables and the slot's function stay as they were.
    // callDirect: the call's target, made once with the call, so that the
    // entry does not load it from the node; linking may still change what
    // it holds. A call is no method call: the two share a place.
    union {
        mutable const ScriptClass* methodClass = nullptr;
        const CallTarget* callTarget;
    };
    mutable std::uint64_t methodEdits = 0;
    mutable const FunctionSlot* methodSlot = nullptr;
    mutable const ScriptFunction* methodFunction = nullptr;
};

inline constexpr std::uint16_t kNoLocal = 0xffff;
inline constexpr std::uint32_t kDirectParams = 4;

const ScriptValue kNil{};

const ScriptValue& zeroOf(VarKind kind) {
    static const ScriptValue kZeros[] = {zeroOfKind(VarKind::int_),   zeroOfKind(VarKind::float_),
                                         zeroOfKind(VarKind::string), zeroOfKind(VarKind::object),
                                         zeroOfKind(VarKind::bool_),  zeroOfKind(VarKind::any)};
    const auto at = static_cast<std::size_t>(kind);
    return at < std::size(kZeros) ? kZeros[at] : kZeros[static_cast<std::size_t>(VarKind::string)];
}

}  // namespace

// A handler body of one statement that cannot fault, as the engine's
// calls answer it without a frame (see answerOneStatement): where each
// operand's value comes from once the parameters are bound.
struct OneStatement {
    enum class Kind : std::uint8_t { none, returnValue, returnNothing, returnIntOp, store };
    struct Source {
        const ScriptValue* constant = nullptr;  // a literal, or nil for a fresh local
        std::int32_t param = -1;                // else the argument of this parameter
    };
    Kind kind = Kind::none;
    BinaryOp op = BinaryOp::add;
    Source left, right;
    const AssignOps* assign = nullptr;
};

static_assert(sizeof(Instr) == 176);

struct CompiledBody {
    const Instr* code = nullptr;
    std::uint32_t count = 0;
    std::uint32_t temps = 0;
    // The deepest nesting at which the walk would test the limit.
    std::uint32_t maxNest = 0;
    // Every parameter untyped: any argument binds as it is.
    bool plainParams = false;
    // Its locals and temporaries fit an inner call's level.
    bool fitsLevel = false;
    // Its locals are its parameters, in order: binding fills them all.
    bool paramsFillLocals = false;
    // The locals an inner call clears on entry, a bit each: not the
    // parameters, which binding fills, nor those its leading declarations
    // store before anything can read them.
    std::uint32_t localsToClear = 0;
    // It loops or calls. A straight run of statements is as quickly walked
    // when the engine calls it; as a compiled body's inner call it still
    // saves the call's frame.
    bool repeats = false;
    OneStatement oneStatement;
    // Its instructions hold their ops' labels.
    mutable bool threaded = false;
};

namespace {

// Names are short: a loop beats a call to memcmp.
inline bool sameShortText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Where each untyped parameter of a callee takes its value from at a call
// with `count` positional arguments and these named ones, as bindPlainLevel
// finds it: an argument's place (the named ones after the positional), its
// literal default, or nil; `line` the last default's line. False where a
// default needs evaluating or there are too many parameters or arguments.
inline constexpr std::uint32_t kPlanParams = 16;
inline constexpr std::uint8_t kFromDefault = 0xff;
inline constexpr std::uint8_t kFromNil = 0xfe;
bool planBinding(const ScriptFunction& callee, std::uint32_t count, Span<NamedArg> named, std::uint8_t* from,
                 std::uint32_t& line) {
    if (callee.params.count > kPlanParams || count + named.count >= kFromNil) return false;
    line = kKeepLine;
    for (std::uint32_t i = 0; i < callee.params.count; ++i) {
        const ScriptParam& param = callee.params[i];
        std::uint32_t at = i < count ? i : kFromNil;
        for (std::uint32_t k = 0; k < named.count; ++k)
            if (sameShortText(named[k].name, param.name)) at = count + k;
        if (at == kFromNil && param.defaultValue != nullptr) {
            if (param.defaultValue->kind != ExprKind::literal) return false;
            at = kFromDefault;
            line = param.defaultValue->line;
        }
        from[i] = static_cast<std::uint8_t>(at);
    }
    return true;
}

// Every parameter untyped: any argument binds as it is.
bool takesAnyArgument(const ScriptFunction& function) {
    return std::all_of(function.params.begin(), function.params.end(), [](const ScriptParam& param) {
        return param.kind == VarKind::any && (param.typeRef == nullptr || param.typeRef->kind == 0);
    });
}

bool isLeaf(const ExprNode* node) { return node->kind == ExprKind::literal || node->kind == ExprKind::local; }

// Whether evaluating the node leaves the frame's locals as they are: only an
// assignment writes one, and calls and nodes the walk evaluates are taken
// as if they could. Trees of more than `room` nodes are taken so too, so
// that the test stays short.
bool leavesLocals(const ExprNode* node, int& room) {
    if (--room < 0) return false;
    switch (node->kind) {
        case ExprKind::literal:
        case ExprKind::local:
        case ExprKind::self:
        case ExprKind::host:
        case ExprKind::name: return true;
        case ExprKind::unary: return leavesLocals(node->ops.unary.operand, room);
        case ExprKind::binary:
            return leavesLocals(node->ops.binary.left, room) && leavesLocals(node->ops.binary.right, room);
        case ExprKind::logical:
            return leavesLocals(node->ops.logical.left, room) && leavesLocals(node->ops.logical.right, room);
        case ExprKind::index:
            return leavesLocals(node->ops.index.container, room) && leavesLocals(node->ops.index.index, room);
        case ExprKind::field: return leavesLocals(node->ops.field.receiver, room);
        default: return false;
    }
}
bool leavesLocals(const ExprNode* node) {
    int room = 32;
    return leavesLocals(node, room);
}

// Whether evaluating the node may read the local: any node but those
// below is taken as if it could, as are trees of more than `room` nodes.
bool mayRead(const ExprNode* node, std::uint16_t slot, int& room) {
    if (--room < 0) return true;
    const auto any = [&](Span<ExprNode*> nodes) {
        return std::any_of(nodes.begin(), nodes.end(), [&](const ExprNode* n) { return mayRead(n, slot, room); });
    };
    const auto anyNamed = [&](Span<NamedArg> named) {
        return std::any_of(named.begin(), named.end(), [&](const NamedArg& arg) { return mayRead(arg.value, slot, room); });
    };
    switch (node->kind) {
        case ExprKind::literal:
        case ExprKind::self:
        case ExprKind::host:
        case ExprKind::name: return false;
        case ExprKind::local: return node->ops.local.slot == slot;
        case ExprKind::unary: return mayRead(node->ops.unary.operand, slot, room);
        case ExprKind::binary: return mayRead(node->ops.binary.left, slot, room) || mayRead(node->ops.binary.right, slot, room);
        case ExprKind::logical:
            return mayRead(node->ops.logical.left, slot, room) || mayRead(node->ops.logical.right, slot, room);
        case ExprKind::index:
            return mayRead(node->ops.index.container, slot, room) || mayRead(node->ops.index.index, slot, room);
        case ExprKind::field: return mayRead(node->ops.field.receiver, slot, room);
        case ExprKind::call: return any(node->ops.call->args) || anyNamed(node->ops.call->named);
        case ExprKind::methodCall:
            return mayRead(node->ops.methodCall->receiver, slot, room) || any(node->ops.methodCall->args) ||
                   anyNamed(node->ops.methodCall->named);
        default: return true;
    }
}

// `var t = value` of an untyped local, where the value cannot read the
// local: the declaration's nil is never seen, so the store declares it.
bool declaresWithValue(const ScriptFunction& function, const ScriptStatement& declaration,
                       const ScriptStatement& next) {
    if (declaration.kind != StatementKind::localDeclaration || next.kind != StatementKind::assignment) return false;
    const LocalDeclOps& decl = declaration.ops.localDecl;
    const AssignOps& assign = next.ops.assign;
    int room = 64;
    return decl.kind == VarKind::any && decl.slot < function.localCount && next.line == declaration.line &&
           assign.targetKind == AssignTarget::local && assign.op == AssignOp::set &&
           assign.target.local.slot == decl.slot && !mayRead(assign.value, decl.slot, room);
}

class Compiler {
public:
    Compiler(const ScriptFunction& function, Arena& constants) : function_(function), constants_(constants) {}

    bool compile() {
        compileBlock(function_.body);
        const std::size_t end = emit(Instr{});
        for (std::size_t at : toEnd_) code_[at].target = static_cast<std::int32_t>(end);
        for (std::size_t at : continueToEnd_) code_[at].continueTo = static_cast<std::int32_t>(end);
        if (!ok_ || code_.size() > kMaxCode) return false;
        placeLines();
        return true;
    }

    bool repeats() const { return repeats_; }
    const std::vector<Instr>& code() const { return code_; }
    std::uint32_t temps() const { return temps_; }
    std::uint32_t maxNest() const { return maxNest_; }

private:
    struct Value {
        Operand operand;
        std::uint32_t line;
    };
    // Jumps waiting for a place: the instruction and whether it is its
    // continue place.
    struct Loop {
        std::vector<std::pair<std::size_t, bool>> breaks;
        std::vector<std::pair<std::size_t, bool>> continues;
    };

    std::size_t emit(const Instr& instr) {
        code_.push_back(instr);
        return code_.size() - 1;
    }
    std::int32_t here() const { return static_cast<std::int32_t>(code_.size()); }

    std::uint16_t takeTemp() {
        if (top_ >= kMaxTemps) {
            ok_ = false;
            return 0;
        }
        const auto temp = static_cast<std::uint16_t>(top_++);
        temps_ = std::max(temps_, top_);
        return temp;
    }
    void testsNesting(std::uint32_t depth) { maxNest_ = std::max(maxNest_, depth); }

    static Operand tempOperand(std::uint16_t temp) {
        Operand operand;
        operand.from = From::temp;
        operand.index = temp;
        return operand;
    }

    Value leaf(const ExprNode* node) const {
        Operand operand;
        if (node->kind == ExprKind::literal) {
            operand.constant = &node->ops.literal;
        } else if (node->ops.local.slot < function_.localCount) {
            operand.from = From::local;
            operand.index = node->ops.local.slot;
        } else {
            operand.constant = &kNil;
        }
        return {operand, node->line};
    }

    // A leaf's value copied into a temporary where the walk reads it.
    Value moveTo(std::uint16_t temp, Value value) {
        Instr move;
        move.op = Op::move;
        move.dst = temp;
        move.a = value.operand;
        move.line = value.line;
        emit(move);
        return {tempOperand(temp), value.line};
    }

    // The node's value, evaluated where the walk would evaluate it: with
    // `want` a temp, it lands there; else a leaf stays an operand.
    Value compileExpr(const ExprNode* node, std::uint32_t depth, int want) {
        if (isLeaf(node)) return want < 0 ? leaf(node) : moveTo(static_cast<std::uint16_t>(want), leaf(node));
        if (node->kind == ExprKind::binary) return compileBinary(node, depth, want);
        if (node->kind == ExprKind::call && node->ops.call->named.count <= kMaxNamedArgs &&
            node->ops.call->args.count <= kMaxPositionalArgs)
            return compileCall(node, depth, want);
        if (node->kind == ExprKind::methodCall && isPlainSelfCall(*node->ops.methodCall))
            return compileSelfMethod(node, depth, want);
        if (node->kind == ExprKind::methodCall && node->ops.methodCall->receiver->kind != ExprKind::traitTest &&
            node->ops.methodCall->args.count <= kMaxPositionalArgs)
            return compileMethod(node, depth, want);
        switch (node->kind) {
            case ExprKind::self:
            case ExprKind::host: return compileSelfRef(node, want);
            case ExprKind::unary: return compileUnary(node, depth, want);
            case ExprKind::logical: return compileLogical(node, depth, want);
            case ExprKind::index: return compileIndex(node, depth, want);
            case ExprKind::name: return compileName(node, depth, want);
            case ExprKind::field: return compileField(node, depth, want);
            default: break;
        }
        testsNesting(depth);
        Instr generic;
        generic.op = Op::generic;
        generic.dst = want >= 0 ? static_cast<std::uint16_t>(want) : takeTemp();
        generic.node = node;
        generic.nest = depth;
        emit(generic);
        return {tempOperand(generic.dst), kKeepLine};
    }

    // Both operands as the walk takes them: the left one's value before the
    // right one runs, even when the right one changes the left's local. A
    // local the right one cannot change is read in place.
    std::pair<Value, Value> compilePair(const ExprNode* first, const ExprNode* second, std::uint32_t depth) {
        Value left = compileExpr(first, depth, -1);
        if (left.operand.from == From::local && !leavesLocals(second)) left = moveTo(takeTemp(), left);
        Value right = compileExpr(second, depth, -1);
        return {left, right};
    }
    std::pair<Value, Value> compileOperands(const BinaryOps& ops, std::uint32_t depth) {
        return compilePair(ops.left, ops.right, depth);
    }

    // An operator of two number constants, answered once here as the loop
    // answers it each time: it cannot fault and leaves the right one's line.
    const ScriptValue* fold(BinaryOp op, const Operand& left, const Operand& right) {
        if (left.from != From::constant || right.from != From::constant || left.constant == nullptr ||
            right.constant == nullptr)
            return nullptr;
        const ScriptValue& x = *left.constant;
        const ScriptValue& y = *right.constant;
        ScriptValue answer;
        if (x.kind == ValueKind::int_ && y.kind == ValueKind::int_)
            answer = leaf::valueOfAnswer(leaf::intAnswer(op, x.payload.i, y.payload.i));
        else if (!leaf::floatAnswer(op, x, y, answer)) return nullptr;
        return constants_.make<ScriptValue>(answer);
    }

    std::uint16_t destination(int want) { return want >= 0 ? static_cast<std::uint16_t>(want) : takeTemp(); }

    // self and host: as leaves, without a nesting test.
    Value compileSelfRef(const ExprNode* node, int want) {
        Instr instr;
        instr.op = Op::selfRef;
        instr.count = node->kind == ExprKind::host ? 1 : 0;
        instr.dst = destination(want);
        instr.line = node->line;
        emit(instr);
        return {tempOperand(instr.dst), node->line};
    }

    Value compileUnary(const ExprNode* node, std::uint32_t depth, int want) {
        testsNesting(depth);
        const std::uint32_t mark = top_;
        Value operand = compileExpr(node->ops.unary.operand, depth + 1, -1);
        top_ = mark;
        Instr instr;
        instr.unop = node->ops.unary.op;
        instr.op = instr.unop == UnaryOp::negate ? Op::negate : Op::unary;
        instr.dst = destination(want);
        instr.a = operand.operand;
        instr.line = operand.line;
        instr.nest = depth + 1;
        emit(instr);
        return {tempOperand(instr.dst), operand.line};
    }

    // The left value lands in the answer's place; past it, the right one's
    // truth replaces it. Which line the walk leaves depends on the branch.
    Value compileLogical(const ExprNode* node, std::uint32_t depth, int want) {
        testsNesting(depth);
        const LogicalOps& ops = node->ops.logical;
        const std::uint16_t dst = destination(want);
        const Value left = compileExpr(ops.left, depth + 1, dst);
        Instr test;
        test.op = Op::logicalJump;
        test.count = ops.mode == LogicalMode::or_ ? 1 : 0;
        test.dst = dst;
        test.a = left.operand;
        test.line = left.line;
        const std::size_t at = emit(test);
        const Value right = compileExpr(ops.right, depth + 1, dst);
        Instr truth;
        truth.op = Op::truthify;
        truth.dst = dst;
        truth.a = right.operand;
        truth.line = right.line;
        emit(truth);
        code_[at].target = here();
        return {tempOperand(dst), kKeepLine};
    }

    Value compileIndex(const ExprNode* node, std::uint32_t depth, int want) {
        testsNesting(depth);
        const std::uint32_t mark = top_;
        auto [container, index] = compilePair(node->ops.index.container, node->ops.index.index, depth + 1);
        top_ = mark;
        Instr instr;
        instr.op = Op::index;
        instr.dst = destination(want);
        instr.a = container.operand;
        instr.b = index.operand;
        instr.line = index.line;
        instr.nest = depth + 1;
        emit(instr);
        return {tempOperand(instr.dst), index.line};
    }

    Value compileName(const ExprNode* node, std::uint32_t depth, int want) {
        testsNesting(depth);
        Instr instr;
        instr.op = Op::name;
        instr.dst = destination(want);
        instr.node = node;
        instr.line = node->line;
        instr.nest = depth + 1;
        emit(instr);
        return {tempOperand(instr.dst), node->line};
    }

    Value compileField(const ExprNode* node, std::uint32_t depth, int want) {
        testsNesting(depth);
        const ExprNode* receiverNode = node->ops.field.receiver;
        if (receiverNode->kind == ExprKind::self) {
            Instr instr;
            instr.op = Op::selfField;
            instr.dst = destination(want);
            instr.node = node;
            instr.line = receiverNode->line;
            instr.nest = depth + 1;
            emit(instr);
            return {tempOperand(instr.dst), receiverNode->line};
        }
        const std::uint32_t mark = top_;
        Value receiver = compileExpr(node->ops.field.receiver, depth + 1, -1);
        top_ = mark;
        Instr instr;
        instr.op = Op::field;
        instr.dst = destination(want);
        instr.a = receiver.operand;
        instr.node = node;
        instr.line = receiver.line;
        instr.nest = depth + 1;
        emit(instr);
        return {tempOperand(instr.dst), receiver.line};
    }

    Value compileBinary(const ExprNode* node, std::uint32_t depth, int want) {
        testsNesting(depth);
        const std::uint32_t mark = top_;
        auto [left, right] = compileOperands(node->ops.binary, depth + 1);
        top_ = mark;
        if (const ScriptValue* folded = fold(node->ops.binary.op, left.operand, right.operand)) {
            Operand constant;
            constant.constant = folded;
            const Value value{constant, right.line};
            return want < 0 ? value : moveTo(static_cast<std::uint16_t>(want), value);
        }
        Instr binary;
        binary.op = Op::binary;
        binary.binop = node->ops.binary.op;
        binary.dst = want >= 0 ? static_cast<std::uint16_t>(want) : takeTemp();
        binary.a = left.operand;
        binary.b = right.operand;
        binary.line = right.line;
        binary.nest = depth + 1;
        emit(binary);
        return {tempOperand(binary.dst), right.line};
    }

    // Named arguments of a function are evaluated here after the positional
    // ones, as callWithNamedArgs does; those of any other call by the walk.
    Value compileCall(const ExprNode* node, std::uint32_t depth, int want) {
        const CallOps& call = *node->ops.call;
        const bool namedHere = call.named.count > 0 && call.target != nullptr &&
                               call.target->kind == CallTargetKind::function;
        if (takesDirectCall(call)) return compileDirectCall(node, depth, want);
        const Instr instr = compileInvocation(Op::call, node, call.args, node->line, depth, depth + 1, want,
                                              namedHere ? call.named : Span<NamedArg>{});
        return {tempOperand(instr.dst), instr.line};
    }

    // A call of a .hvs function of at most four untyped parameters, given at
    // most four arguments, whose defaults need no evaluating.
    static bool takesDirectCall(const CallOps& call) {
        if (call.target == nullptr || call.target->kind != CallTargetKind::function || call.target->function == nullptr)
            return false;
        const ScriptFunction& callee = *call.target->function;
        std::uint8_t from[kPlanParams];
        std::uint32_t line = 0;
        // Positional arguments that are all worked out into temporaries
        // bind as quickly through call.
        const bool gains = call.named.count != 0 || call.args.count < callee.params.count ||
                           std::any_of(call.args.begin(), call.args.end(), [](const ExprNode* arg) { return isLeaf(arg); });
        return gains && callee.script != 0 && callee.params.count <= kDirectParams &&
               call.args.count + call.named.count <= kDirectParams && takesAnyArgument(callee) &&
               planBinding(callee, call.args.count, call.named, from, line);
    }

    // The arguments where the walk evaluates them: a leaf that nothing
    // after it can change is read in place when the call binds, any other
    // into its temporary first. The callee's parameters then take their
    // values from those places, their literal defaults or nil.
    Value compileDirectCall(const ExprNode* node, std::uint32_t depth, int want) {
        testsNesting(depth);
        const CallOps& call = *node->ops.call;
        const ScriptFunction& callee = *call.target->function;
        const std::uint32_t given = call.args.count + call.named.count;
        const auto argAt = [&](std::uint32_t i) {
            return i < call.args.count ? call.args[i] : call.named[i - call.args.count].value;
        };
        const std::uint32_t first = top_;
        for (std::uint32_t i = 0; i < given; ++i) takeTemp();
        Operand places[kDirectParams];
        Instr instr;
        instr.line = node->line;
        for (std::uint32_t i = 0; i < given && ok_; ++i) {
            bool laterLeave = true;
            for (std::uint32_t j = i + 1; j < given; ++j) laterLeave = laterLeave && leavesLocals(argAt(j));
            const Value value = isLeaf(argAt(i)) && laterLeave ? leaf(argAt(i))
                                                                : compileExpr(argAt(i), depth + 1, static_cast<int>(first + i));
            if (value.operand.from != From::temp) instr.inPlace |= static_cast<std::uint8_t>(1u << i);
            places[i] = value.operand;
            instr.line = value.line;
        }
        top_ = first;
        std::uint8_t from[kPlanParams];
        planBinding(callee, call.args.count, call.named, from, instr.defaultLine);
        Instr more;
        more.op = Op::line;
        for (std::uint32_t i = 0; i < callee.params.count; ++i) {
            const ScriptParam& param = callee.params[i];
            Operand source;
            source.constant = from[i] == kFromDefault ? &param.defaultValue->ops.literal : &kNil;
            if (from[i] < given) source = places[from[i]];
            (i == 0 ? instr.a : i == 1 ? instr.b : i == 2 ? more.a : more.b) = source;
            instr.paramLocal[i] = param.slot < callee.localCount ? param.slot : kNoLocal;
        }
        instr.op = Op::callDirect;
        instr.dst = destination(want);
        instr.extra = static_cast<std::uint16_t>(first);
        instr.count = static_cast<std::uint16_t>(call.args.count);
        instr.named = static_cast<std::uint16_t>(call.named.count);
        instr.node = node;
        instr.nest = depth + 1;
        instr.function = &callee;
        instr.callTarget = call.target;
        instr.params = static_cast<std::uint8_t>(callee.params.count);
        emit(instr);
        if (instr.params > 2) emit(more);
        repeats_ = true;
        return {tempOperand(instr.dst), instr.line};
    }

    // A method of self with leaf arguments only: they can be read before the
    // method is looked up, as nothing between can change them.
    static bool isPlainSelfCall(const MethodCall& call) {
        if (call.receiver->kind != ExprKind::self || call.named.count != 0 || call.args.count > kMaxPositionalArgs)
            return false;
        return std::all_of(call.args.begin(), call.args.end(), [](const ExprNode* arg) { return isLeaf(arg); });
    }

    // A method of any receiver: the receiver here, then the lookup; the
    // arguments are evaluated after it, as the walk evaluates them. Any
    // other call (named arguments, no function of the receiver's own) is the
    // walk's from the lookup on.
    Value compileMethod(const ExprNode* node, std::uint32_t depth, int want) {
        testsNesting(depth);
        const MethodCall& call = *node->ops.methodCall;
        const std::uint16_t dst = destination(want);
        const std::uint32_t mark = top_;
        const Value receiver = compileExpr(call.receiver, depth + 1, -1);
        Instr find;
        find.op = Op::methodFind;
        find.a = receiver.operand;
        find.dst = takeTemp();
        find.extra = dst;
        find.node = node;
        find.line = receiver.line;
        find.nest = depth + 1;
        // Named arguments are the walk's; positional ones of any form are
        // evaluated here after the lookup, where the walk evaluates them.
        find.hasSlot = call.named.count == 0;
        const std::size_t at = emit(find);
        std::uint32_t line = receiver.line;
        const std::uint32_t first = top_;
        if (find.hasSlot) {
            for (std::uint32_t i = 0; i < call.args.count; ++i) takeTemp();
            for (std::uint32_t i = 0; i < call.args.count; ++i)
                line = compileExpr(call.args[i], depth + 1, static_cast<int>(first + i)).line;
        }
        Instr enter;
        enter.op = Op::methodEnter;
        enter.a = tempOperand(find.dst);
        enter.dst = dst;
        enter.extra = static_cast<std::uint16_t>(first);
        enter.count = static_cast<std::uint16_t>(call.args.count);
        enter.node = node;
        enter.line = line;
        enter.nest = depth + 1;
        emit(enter);
        code_[at].target = here();
        top_ = mark;
        repeats_ = true;
        return {tempOperand(dst), kKeepLine};
    }

    // Where the lookup hands over to the walk, the lines are the walk's own.
    Value compileSelfMethod(const ExprNode* node, std::uint32_t depth, int want) {
        const MethodCall& call = *node->ops.methodCall;
        const Instr instr = compileInvocation(Op::selfMethod, node, call.args, call.receiver->line, depth, depth, want);
        return {tempOperand(instr.dst), kKeepLine};
    }

    // The arguments into temporaries in a row, then the instruction; its line
    // is the last argument's (or `line` without arguments).
    Instr compileInvocation(Op op, const ExprNode* node, Span<ExprNode*> args, std::uint32_t line, std::uint32_t depth,
                            std::uint32_t nest, int want, Span<NamedArg> named = {}) {
        testsNesting(depth);
        const std::uint32_t first = top_;
        for (std::uint32_t i = 0; i < args.count + named.count; ++i) takeTemp();
        for (std::uint32_t i = 0; i < args.count && ok_; ++i)
            line = compileExpr(args[i], depth + 1, static_cast<int>(first + i)).line;
        for (std::uint32_t i = 0; i < named.count && ok_; ++i)
            line = compileExpr(named[i].value, depth + 1, static_cast<int>(first + args.count + i)).line;
        top_ = first;
        Instr instr;
        instr.op = op;
        instr.dst = want >= 0 ? static_cast<std::uint16_t>(want) : takeTemp();
        instr.extra = static_cast<std::uint16_t>(first);
        instr.count = static_cast<std::uint16_t>(args.count);
        instr.named = static_cast<std::uint16_t>(named.count);
        instr.node = node;
        instr.line = line;
        instr.nest = nest;
        emit(instr);
        repeats_ = true;
        return instr;
    }

    // A jump to be placed past the branch the condition guards.
    // Jumps to be placed past the branch the condition guards, taken when
    // it is false. `and`, `or` and `not` become jumps that stop where the
    // walk's short circuit stops.
    std::vector<std::size_t> compileCondition(const ExprNode* condition) {
        std::vector<std::size_t> jumps;
        compileConditionAt(condition, 0, false, jumps);
        return jumps;
    }
    // Jumps taken when the condition's truth is `when`; else on.
    void compileConditionAt(const ExprNode* condition, std::uint32_t depth, bool when, std::vector<std::size_t>& jumps) {
        if (condition->kind == ExprKind::logical) {
            testsNesting(depth);
            const LogicalOps& ops = condition->ops.logical;
            // `and` stops at a false left, `or` at a true one.
            const bool stopsAt = ops.mode == LogicalMode::or_;
            if (stopsAt == when) {
                compileConditionAt(ops.left, depth + 1, when, jumps);
            } else {
                std::vector<std::size_t> past;
                compileConditionAt(ops.left, depth + 1, stopsAt, past);
                compileConditionAt(ops.right, depth + 1, when, jumps);
                placeJumps(past, here());
                return;
            }
            compileConditionAt(ops.right, depth + 1, when, jumps);
            return;
        }
        if (condition->kind == ExprKind::unary && condition->ops.unary.op == UnaryOp::not_) {
            testsNesting(depth);
            compileConditionAt(condition->ops.unary.operand, depth + 1, !when, jumps);
            return;
        }
        const std::uint32_t mark = top_;
        Instr jump;
        if (condition->kind == ExprKind::binary) {
            testsNesting(depth);
            auto [left, right] = compileOperands(condition->ops.binary, depth + 1);
            jump.op = when ? Op::jumpIf : Op::jumpUnless;
            jump.binop = condition->ops.binary.op;
            jump.a = left.operand;
            jump.b = right.operand;
            jump.line = right.line;
            jump.nest = depth + 1;
        } else {
            Value value = compileExpr(condition, depth, -1);
            jump.op = when ? Op::jumpIfTrue : Op::jumpIfFalse;
            jump.a = value.operand;
            jump.line = value.line;
        }
        top_ = mark;
        jumps.push_back(emit(jump));
    }
    void placeJumps(const std::vector<std::size_t>& jumps, std::int32_t at) {
        for (std::size_t index : jumps) code_[index].target = at;
    }

    void place(const std::vector<std::pair<std::size_t, bool>>& jumps, std::int32_t at) {
        for (auto [index, isContinue] : jumps) (isContinue ? code_[index].continueTo : code_[index].target) = at;
    }

    void compileBlock(StatementList statements) {
        if (++blockDepth_ > kMaxBlockDepth) ok_ = false;
        for (std::uint32_t i = 0; i < statements.count && ok_; ++i) {
            if (i + 1 < statements.count && declaresWithValue(statements[i], statements[i + 1])) {
                compileStatement(statements[++i], true);
                continue;
            }
            compileStatement(statements[i]);
        }
        --blockDepth_;
    }

    bool declaresWithValue(const ScriptStatement& declaration, const ScriptStatement& next) const {
        return runtime::declaresWithValue(function_, declaration, next);
    }

    void breakOrContinue(const ScriptStatement& statement, bool isContinue) {
        Instr jump;
        jump.op = Op::jump;
        jump.line = statement.line;
        const std::size_t at = emit(jump);
        if (loops_.empty()) toEnd_.push_back(at);
        else (isContinue ? loops_.back().continues : loops_.back().breaks).push_back({at, false});
    }

    void walkStatement(const ScriptStatement& statement) {
        Instr instr;
        instr.op = Op::statement;
        instr.node = &statement;
        const std::size_t at = emit(instr);
        if (loops_.empty()) {
            toEnd_.push_back(at);
            continueToEnd_.push_back(at);
        } else {
            loops_.back().breaks.push_back({at, false});
            loops_.back().continues.push_back({at, true});
        }
    }

    void compileStatement(const ScriptStatement& statement, bool declares = false) {
        const std::uint32_t mark = top_;
        switch (statement.kind) {
            case StatementKind::expressionStatement: {
                Value value = compileExpr(statement.ops.expr, 0, -1);
                if (isLeaf(statement.ops.expr)) {
                    Instr line;
                    line.op = Op::line;
                    line.line = value.line;
                    emit(line);
                }
                break;
            }
            case StatementKind::localDeclaration: {
                Instr decl;
                decl.op = Op::localDecl;
                decl.count = statement.ops.localDecl.slot;
                decl.hasSlot = decl.count < function_.localCount;
                decl.kind = statement.ops.localDecl.kind;
                decl.a.constant = &zeroOf(decl.kind);
                decl.line = statement.line;
                emit(decl);
                break;
            }
            case StatementKind::assignment: {
                const AssignOps& ops = statement.ops.assign;
                Instr assign;
                assign.node = &ops;
                assign.count = ops.target.local.slot;
                const bool toLocal = ops.targetKind == AssignTarget::local && ops.op == AssignOp::set &&
                                     ops.target.local.slot < function_.localCount;
                assign.declares = declares ? 1 : 0;
                if (toLocal && ops.value->kind == ExprKind::binary) {
                    testsNesting(0);
                    auto [left, right] = compileOperands(ops.value->ops.binary, 1);
                    assign.op = Op::assignBinary;
                    assign.binop = ops.value->ops.binary.op;
                    assign.a = left.operand;
                    assign.b = right.operand;
                    assign.line = right.line;
                    assign.nest = 1;
                } else if (ops.targetKind == AssignTarget::local && ops.op != AssignOp::set &&
                           ops.target.local.slot < function_.localCount) {
                    // `+=` and `-=`: the local is read after the value, as
                    // storeAssignment reads it.
                    Value value = compileExpr(ops.value, 0, -1);
                    assign.op = Op::assignBinary;
                    assign.binop = ops.op == AssignOp::add ? BinaryOp::add : BinaryOp::sub;
                    assign.hasSlot = 1;
                    assign.a.from = From::local;
                    assign.a.index = ops.target.local.slot;
                    assign.b = value.operand;
                    assign.line = value.line;
                } else if (ops.targetKind == AssignTarget::field && ops.target.field.receiver->kind == ExprKind::self) {
                    // self is read after the value, with nothing between.
                    Value value = compileExpr(ops.value, 0, -1);
                    assign.op = Op::assignSelfField;
                    assign.a = value.operand;
                    assign.line = ops.target.field.receiver->line;
                } else if (ops.targetKind == AssignTarget::field) {
                    // The value first, then the object expression, as
                    // storeAssignment evaluates it.
                    auto [value, receiver] = compilePair(ops.value, ops.target.field.receiver, 0);
                    assign.op = Op::assignField;
                    assign.a = value.operand;
                    assign.b = receiver.operand;
                    assign.line = receiver.line;
                } else {
                    Value value = compileExpr(ops.value, 0, -1);
                    assign.op = toLocal ? Op::assignLocal : Op::assign;
                    assign.a = value.operand;
                    assign.line = value.line;
                }
                emit(assign);
                break;
            }
            case StatementKind::ifStatement: {
                const IfOps& ops = statement.ops.ifStmt;
                const std::vector<std::size_t> test = compileCondition(ops.condition);
                compileBlock(ops.thenBody);
                if (ops.elseBody.count == 0) {
                    placeJumps(test, here());
                    break;
                }
                Instr jump;
                jump.op = Op::jump;
                const std::size_t skip = emit(jump);
                placeJumps(test, here());
                compileBlock(ops.elseBody);
                code_[skip].target = here();
                break;
            }
            case StatementKind::returnStatement: {
                Instr ret;
                if (statement.ops.expr != nullptr) {
                    Value value = compileExpr(statement.ops.expr, 0, -1);
                    ret.op = Op::ret;
                    ret.a = value.operand;
                    ret.line = value.line;
                } else {
                    ret.op = Op::retNone;
                    ret.line = statement.line;
                }
                emit(ret);
                break;
            }
            case StatementKind::whileStatement: {
                // The test after the body, so that a round ends in one jump:
                // in first to the test, back from it to the round's step. A
                // test of two leaves is made before the loop too, and the
                // jump in is saved.
                repeats_ = true;
                const WhileOps& ops = statement.ops.whileStmt;
                const ExprNode* condition = ops.condition;
                const bool testFirst = condition->kind == ExprKind::binary && isLeaf(condition->ops.binary.left) &&
                                       isLeaf(condition->ops.binary.right);
                std::vector<std::size_t> skips;
                std::size_t entry = 0;
                if (testFirst) {
                    compileConditionAt(condition, 0, false, skips);
                } else {
                    Instr in;
                    in.op = Op::jump;
                    entry = emit(in);
                }
                const std::int32_t round = here();
                Instr step;
                step.op = Op::step;
                emit(step);
                loops_.emplace_back();
                compileBlock(ops.body);
                const std::int32_t test = here();
                if (!testFirst) code_[entry].target = test;
                std::vector<std::size_t> back;
                compileConditionAt(condition, 0, true, back);
                placeJumps(back, round);
                placeJumps(skips, here());
                place(loops_.back().breaks, here());
                place(loops_.back().continues, test);
                loops_.pop_back();
                break;
            }
            case StatementKind::forStatement: {
                const ForOps& ops = statement.ops.forStmt;
                if (ops.slot >= function_.localCount) {
                    walkStatement(statement);
                    break;
                }
                repeats_ = true;
                if (ops.end == nullptr) {
                    compileForIn(ops);
                    break;
                }
                Value first = compileExpr(ops.first, 0, -1);
                if (first.operand.from == From::local && !leavesLocals(ops.end)) first = moveTo(takeTemp(), first);
                Value end = compileExpr(ops.end, 0, -1);
                Instr prep;
                prep.op = Op::forPrep;
                prep.a = first.operand;
                prep.b = end.operand;
                prep.dst = takeTemp();
                prep.extra = takeTemp();
                prep.count = ops.slot;
                prep.line = end.line;
                compileRounds(prep, Op::forNext, ops.body);
                break;
            }
            case StatementKind::breakStatement: breakOrContinue(statement, false); break;
            case StatementKind::continueStatement: breakOrContinue(statement, true); break;
            default: walkStatement(statement); break;
        }
        top_ = mark;
    }

    // `for x in list` and `for k in map`: the value and the round in
    // temporaries.
    void compileForIn(const ForOps& ops) {
        Value items = compileExpr(ops.first, 0, -1);
        Instr prep;
        prep.op = Op::forInPrep;
        prep.a = items.operand;
        prep.dst = takeTemp();
        prep.extra = takeTemp();
        prep.count = ops.slot;
        prep.line = items.line;
        compileRounds(prep, Op::forInNext, ops.body);
    }

    // A for loop from its first round's op: the body, the op of the next
    // round, and the places of the loop's exits.
    void compileRounds(const Instr& prep, Op nextOp, StatementList statements) {
        const std::size_t at = emit(prep);
        const std::int32_t body = here();
        loops_.emplace_back();
        compileBlock(statements);
        Instr next = prep;
        next.op = nextOp;
        next.line = kKeepLine;
        next.target = body;
        const std::int32_t nextAt = static_cast<std::int32_t>(emit(next));
        code_[at].target = here();
        place(loops_.back().breaks, here());
        place(loops_.back().continues, nextAt);
        loops_.pop_back();
    }

    // Whether the op leaves the frame's line as the compiler knows it: not
    // when the walk runs part of it (the walk sets lines of its own).
    static bool keepsKnownLine(const Instr& instr) {
        switch (instr.op) {
            case Op::generic:
            case Op::statement:
            case Op::selfMethod:
            case Op::methodFind:
            case Op::assign: return false;
            case Op::call: {
                const CallOps& call = *static_cast<const ExprNode*>(instr.node)->ops.call;
                return call.target != nullptr && call.target->kind == CallTargetKind::function &&
                       call.named.count == instr.named;
            }
            default: return true;
        }
    }

    template <class Visit>
    void forEachSuccessor(std::size_t at, Visit&& visit) const {
        const Instr& instr = code_[at];
        const Op op = instr.op;
        if (op != Op::jump && op != Op::ret && op != Op::retNone && op != Op::end) visit(at + 1);
        if (instr.target >= 0) visit(static_cast<std::size_t>(instr.target));
        if (instr.continueTo >= 0) visit(static_cast<std::size_t>(instr.continueTo));
    }

    // Which line each op runs under where it has none of its own, and which
    // ops store theirs: the frame's line is left stale until a fault or the
    // walk could read it, except where ops that do not know their line read
    // it after paths that leave it differently.
    void placeLines() {
        constexpr std::uint32_t kUnknown = kKeepLine;   // the frame holds it
        constexpr std::uint32_t kUnreached = kKeepLine - 1;
        const std::size_t count = code_.size();
        std::vector<std::uint32_t> entry(count, kUnreached);
        std::vector<std::uint32_t> out(count, kUnreached);
        const auto meet = [](std::uint32_t a, std::uint32_t b) {
            if (a == kUnreached) return b;
            if (b == kUnreached || a == b) return a;
            return kUnknown;
        };
        const auto owns = [](const Instr& instr) { return instr.line != kKeepLine; };
        // The frame holds the function's line on entry.
        entry[0] = kUnknown;
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t at = 0; at < count; ++at) {
                const Instr& instr = code_[at];
                const std::uint32_t after = !keepsKnownLine(instr) ? kUnknown : owns(instr) ? instr.line : entry[at];
                if (after == out[at] || entry[at] == kUnreached) continue;
                out[at] = after;
                changed = true;
                forEachSuccessor(at, [&](std::size_t next) { entry[next] = meet(entry[next], after); });
            }
        }
        // An op reading a line it does not know needs it stored by every op
        // before it that knows it.
        for (std::size_t at = 0; at < count; ++at)
            forEachSuccessor(at, [&](std::size_t next) {
                if (entry[next] == kUnknown && !owns(code_[next]) && out[at] != kUnknown && out[at] != kUnreached)
                    code_[at].storeLine = out[at];
            });
        for (std::size_t at = 0; at < count; ++at) {
            Instr& instr = code_[at];
            if (!keepsKnownLine(instr)) instr.storeLine = instr.line;
            if (!owns(instr)) instr.line = entry[at] == kUnreached ? kUnknown : entry[at];
        }
    }

    const ScriptFunction& function_;
    // Where folded constants live as long as the code.
    Arena& constants_;
    std::vector<Instr> code_;
    std::vector<Loop> loops_;
    std::vector<std::size_t> toEnd_;
    std::vector<std::size_t> continueToEnd_;
    std::uint32_t top_ = 0;
    std::uint32_t temps_ = 0;
    std::uint32_t maxNest_ = 0;
    std::uint32_t blockDepth_ = 0;
    bool ok_ = true;
    bool repeats_ = false;
};


// An int operator of two ints as the walk answers it in .hvs code.
[[gnu::always_inline]] inline ScriptValue intOp(BinaryOp op, std::int32_t a, std::int32_t b) {
    return leaf::valueOfAnswer(leaf::intAnswer(op, a, b));
}

[[gnu::always_inline]] inline bool intTruth(BinaryOp op, std::int32_t a, std::int32_t b) {
    return leaf::intAnswer(op, a, b).number != 0;
}

// An int answer into a local as three integer words: a sum carried from
// round to round through the local then never waits on a move into a
// vector register (the local's next reads are narrow). The empty asm keeps
// the compiler from merging the words into one vector store.
[[gnu::always_inline]] inline void storeWords(ScriptValue& value, std::uint64_t low, std::uint64_t high,
                                              std::uint64_t kind) {
    static_assert(sizeof(ScriptValue) == 24 && offsetof(ScriptValue, kindWord) == 16);
    auto* bytes = reinterpret_cast<char*>(&value);
    const std::uint64_t words[3] = {low, high, kind};
    for (int i = 0; i < 3; ++i) {
        std::uint64_t word = words[i];
        __asm__("" : "+r"(word));
        std::memcpy(bytes + 8 * i, &word, sizeof word);
    }
}

// The loop writes and copies whole values word by word, three 8-byte
// stores and loads: a copy read wider than the stores that made it waits
// for them to reach the cache, and a value is mostly copied just after it
// was made (an argument, an answer, a move).
[[gnu::always_inline]] inline void put(ScriptValue& to, const ScriptValue& from) { leaf::copyWords(to, from); }
[[gnu::always_inline]] inline void putInt(ScriptValue& to, std::int32_t v) {
    storeWords(to, static_cast<std::uint32_t>(v), 0, static_cast<std::uint64_t>(ValueKind::int_));
}
[[gnu::always_inline]] inline void putFloat(ScriptValue& to, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    storeWords(to, bits, 0, static_cast<std::uint64_t>(ValueKind::float_));
}
[[gnu::always_inline]] inline void putBool(ScriptValue& to, bool v) {
    storeWords(to, v ? 1u : 0u, 0, static_cast<std::uint64_t>(ValueKind::bool_));
}
// A loop's counter into its local, untyped and set.
[[gnu::always_inline]] inline void putCounter(LocalSlot& local, std::int32_t v) {
    static_assert(offsetof(LocalSlot, set) == offsetof(LocalSlot, kind) + 1 && std::endian::native == std::endian::little);
    putInt(local.value, v);
    const std::uint16_t word = 0x100 | static_cast<std::uint16_t>(VarKind::any);
    std::memcpy(&local.kind, &word, sizeof word);
}

// An int operator's answer stored as intOp gives it.
[[gnu::always_inline]] inline void storeIntOp(ScriptValue& out, BinaryOp op, std::int32_t a, std::int32_t b) {
    const leaf::LeafAnswer answer = leaf::intAnswer(op, a, b);
    storeWords(out, static_cast<std::uint32_t>(answer.number), 0,
               static_cast<std::uint64_t>(answer.truth ? ValueKind::bool_ : ValueKind::int_));
}

inline bool givesInt(BinaryOp op) { return op <= BinaryOp::div || op == BinaryOp::mod; }

// The operator's int path: both operands ints (a K operand always is). In
// bit operations, so that the hot path is one test.
template <int kB>
[[gnu::always_inline]] inline bool intOperands(const ScriptValue& x, const ScriptValue& y) {
    static_assert(ValueKind::int_ == ValueKind{0});
    if constexpr (kB == int(From::constant)) return x.kind == ValueKind::int_;
    else return (static_cast<unsigned>(x.kind) | static_cast<unsigned>(y.kind)) == 0;
}

// A local that takes the answer of an int operator as it is: as storesAsIs.
// Its kind and whether it is set are read as one word: an untyped local
// that is set is one compare.
[[gnu::always_inline]] inline bool takesIntAnswer(const LocalSlot& local, BinaryOp op) {
    static_assert(offsetof(LocalSlot, set) == offsetof(LocalSlot, kind) + 1 && sizeof(bool) == 1 &&
                  sizeof(VarKind) == 1 && std::endian::native == std::endian::little);
    std::uint16_t word;
    std::memcpy(&word, &local.kind, sizeof word);
    constexpr std::uint16_t kSet = 0x100;
    return word == (kSet | static_cast<std::uint16_t>(VarKind::any)) ||
           (givesInt(op) && word == (kSet | static_cast<std::uint16_t>(VarKind::int_)));
}

// A local a declaration has just made untyped and set, in one store.
[[gnu::always_inline]] inline void declareUntyped(LocalSlot& local) {
    static_assert(offsetof(LocalSlot, set) == offsetof(LocalSlot, kind) + 1 && sizeof(bool) == 1 &&
                  sizeof(VarKind) == 1 && std::endian::native == std::endian::little);
    const std::uint16_t word = 0x100 | static_cast<std::uint16_t>(VarKind::any);
    std::memcpy(&local.kind, &word, sizeof word);
}

// A Status built on the way out of a call waits on its own narrow stores:
// the hot paths below answer a flag and leave the error in `error`.
inline bool succeeded(Status status, Error& error) {
    if (status) return true;
    error = status.error();
    return false;
}

// An assignment of a op b to a local where either is not an int, or the
// local wants a conversion: as the walk evaluates and stores it.
[[gnu::noinline]] bool assignBinarySlow(ScriptRuntime& runtime, CallFrame& frame, const Instr& instr,
                                        const ScriptValue& x, const ScriptValue& y, Error& error) {
    const auto& assign = *static_cast<const AssignOps*>(instr.node);
    // `+=` and `-=`: storeAssignment adds or subtracts.
    if (instr.hasSlot != 0) return succeeded(storeStatementValue(runtime, frame, assign, y), error);
    ScriptValue value;
    if (x.kind == ValueKind::int_ && y.kind == ValueKind::int_) {
        value = intOp(instr.binop, x.payload.i, y.payload.i);
    } else if (!leaf::floatAnswer(instr.binop, x, y, value)) {
        Result<ScriptValue> answer = evalBinaryOp(runtime, frame, instr.binop, x, y);
        if (!answer) {
            error = answer.error();
            return false;
        }
        value = *answer;
    }
    LocalSlot& local = frame.locals[instr.count];
    if (storesAsIs(local, value)) {
        local.value = value;
        return true;
    }
    return succeeded(storeStatementValue(runtime, frame, assign, value), error);
}

inline bool truthOf(const ScriptValue& value) {
    return value.kind == ValueKind::bool_ ? value.payload.b : truthOfValue(value);
}

// A call a compiled body makes to another compiled body, run in the same
// loop: the caller's place and the callee's frame.
struct Level {
    CallFrame* callerFrame = nullptr;
    ScriptValue* callerTemps = nullptr;
    // Where the caller goes on, where the answer goes, and the call's named
    // arguments: kept at the call, so that the return waits on no load of
    // the calling instruction.
    const Instr* resumeAt = nullptr;
    ScriptValue* answerTo = nullptr;
    std::uint32_t named = 0;
    std::uint32_t callerBase = 0;
    CallFrame frame;
    LocalSlot locals[kFrameLocals];
    // Every temporary is written before it is read, so none is reset.
    ScriptValue temps[kLevelTemps];
};

// Every level a runtime can need: each one is a call, and calls stop at
// the depth limit.
Level& levelAt(ScriptRuntime& runtime, std::uint32_t index) {
    return std::launder(reinterpret_cast<Level*>(runtime.compiledFrames.get()))[index];
}

// The locals of a call's level that are read before the call stores them.
[[gnu::always_inline]] inline void clearLocals(Level& level, const CompiledBody& body) {
    for (std::uint32_t left = body.localsToClear; left != 0; left &= left - 1)
        level.locals[std::countr_zero(left)] = LocalSlot();
}

// The parameters of an inner call that need their declared kinds: what
// invokeFunction binds for arguments that take them as they are.
void bindLevel(Level& level, const ScriptFunction& callee, const ScriptValue* args) {
    for (std::uint32_t i = 0; i < callee.params.count; ++i) {
        const ScriptParam& param = callee.params[i];
        if (param.slot < callee.localCount) fillLocal(level.locals[param.slot], args[i], param.kind);
    }
}

// The binding of an inner call whose arguments are missing, named or need
// their parameter's conversion or type test: as invokeFunction binds them.
[[gnu::noinline]] Status bindLevelParameters(ScriptRuntime& runtime, Level& level, const ScriptFunction& callee,
                                             const ScriptValue* args, std::uint32_t count, const NamedValue* named,
                                             std::uint32_t namedCount) {
    for (std::uint32_t i = 0; i < callee.localCount; ++i) level.locals[i] = LocalSlot();
    return bindParameters(runtime, level.frame, args, count, named, namedCount);
}

// The binding of an inner call to untyped parameters with missing or named
// arguments, as bindParameters binds them: a default that is a literal is
// its value and leaves its line. False, with the locals partly bound, where
// a default needs evaluating.
[[gnu::noinline]] bool bindPlainLevel(Level& level, const ScriptFunction& callee, const CompiledBody& body,
                                      const ScriptValue* args, std::uint32_t count, const NamedValue* named,
                                      std::uint32_t namedCount) {
    // Where every local is a parameter, binding fills them all.
    if (!body.paramsFillLocals)
        for (std::uint32_t i = 0; i < callee.localCount; ++i) level.locals[i] = LocalSlot();
    for (std::uint32_t i = 0; i < callee.params.count; ++i) {
        const ScriptParam& param = callee.params[i];
        const ScriptValue* given = i < count ? &args[i] : nullptr;
        for (std::uint32_t k = 0; k < namedCount; ++k)
            if (sameShortText(named[k].name, param.name)) given = &named[k].value;
        if (given == nullptr && param.defaultValue != nullptr) {
            if (param.defaultValue->kind != ExprKind::literal) return false;
            level.frame.line = param.defaultValue->line;
            given = &param.defaultValue->ops.literal;
        }
        if (param.slot < callee.localCount) fillLocal(level.locals[param.slot], given != nullptr ? *given : kNil, param.kind);
    }
    return true;
}

// Where each untyped parameter of a callee takes its value from at one call
// site, as bindPlainLevel finds it.
struct BindPlan {
    const CompiledBody* body = nullptr;  // the callee's, as it was made for
    std::uint32_t line = kKeepLine;      // the last default's line
    std::uint8_t from[kPlanParams] = {};
};
const BindPlan kNoPlan{};

// The call site's plan for the callee, made on its first entry; kNoPlan
// where a default needs evaluating or there are too many parameters.
[[gnu::noinline]] const BindPlan* planFor(ScriptRuntime& runtime, const Instr& instr, const ScriptFunction& callee,
                                          const CompiledBody& body) {
    instr.plan = &kNoPlan;
    const Span<NamedArg> named =
        instr.named != 0 ? static_cast<const ExprNode*>(instr.node)->ops.call->named : Span<NamedArg>{};
    BindPlan plan;
    plan.body = &body;
    if (!planBinding(callee, instr.count, named, plan.from, plan.line)) return &kNoPlan;
    const BindPlan* kept = runtime.code.make<BindPlan>(plan);
    instr.plan = kept;
    return kept;
}

// bindPlainLevel by the call site's plan; false where it has none for the
// callee, with nothing bound.
[[gnu::always_inline]] inline bool bindByPlan(ScriptRuntime& runtime, const Instr& instr, Level& level,
                                              const ScriptFunction& callee, const CompiledBody& body,
                                              const ScriptValue* args) {
    const auto* plan = static_cast<const BindPlan*>(instr.plan);
    if (plan == nullptr) plan = planFor(runtime, instr, callee, body);
    if (plan->body != &body) return false;
    if (!body.paramsFillLocals)
        for (std::uint32_t i = 0; i < callee.localCount; ++i) level.locals[i] = LocalSlot();
    for (std::uint32_t i = 0; i < callee.params.count; ++i) {
        const ScriptParam& param = callee.params[i];
        const std::uint8_t from = plan->from[i];
        const ScriptValue& value = from == kFromDefault ? param.defaultValue->ops.literal
                                   : from == kFromNil   ? kNil
                                                        : args[from];
        if (param.slot < callee.localCount) fillLocal(level.locals[param.slot], value, param.kind);
    }
    if (plan->line != kKeepLine) level.frame.line = plan->line;
    return true;
}

// Room for the call's named arguments on the runtime's stack, as
// callWithNamedArgs takes it; none when the stack is full. A call bound by
// its plan reads its arguments where they are: fillNamed writes them only
// for the other bindings.
inline NamedValue* reserveNamed(ScriptRuntime& runtime, const Instr& instr) {
    const std::uint32_t base = runtime.namedTop;
    if (instr.named > kNamedStackSize - base) return nullptr;
    runtime.namedTop = base + instr.named;
    return runtime.namedStack.get() + base;
}
[[gnu::noinline]] const NamedValue* fillNamed(const Instr& instr, NamedValue* room, const ScriptValue* args) {
    if (room == nullptr) return nullptr;
    const auto& given = static_cast<const ExprNode*>(instr.node)->ops.call->named;
    for (std::uint32_t i = 0; i < instr.named; ++i) room[i] = {given[i].name, args[instr.count + i]};
    return room;
}

// A call the loop does not run as an inner call; its named arguments leave
// the stack with it.
[[gnu::noinline]] bool callOutside(ScriptRuntime& runtime, const Instr& instr, ScriptObject* self,
                                   const ScriptFunction& callee, const ScriptValue* args, const NamedValue* named,
                                   ScriptValue& out, Error& error) {
    const std::uint32_t base = runtime.namedTop - instr.named;
    CallResult answer;
    const bool ok = invokeInto(runtime, self, callee, args, instr.count, answer, error, named, instr.named);
    runtime.namedTop = base;
    if (ok) out = answer.value;
    return ok;
}

// A callDirect's arguments read in place, into the call's temporaries.
[[gnu::noinline]] void argumentsInARow(const Instr& instr, const CallFrame& frame, ScriptValue* temps) {
    const CallOps& call = *static_cast<const ExprNode*>(instr.node)->ops.call;
    for (std::uint32_t i = 0; i < std::uint32_t{instr.count} + instr.named; ++i) {
        if ((instr.inPlace & (1u << i)) == 0) continue;
        const ExprNode* arg = i < instr.count ? call.args[i] : call.named[i - instr.count].value;
        const std::uint16_t slot = arg->ops.local.slot;
        temps[instr.extra + i] = arg->kind == ExprKind::literal ? arg->ops.literal
                                 : slot < frame.localCount     ? frame.locals[slot].value
                                                               : kNil;
    }
}

[[gnu::noinline]] Error rangeFault(ScriptRuntime& runtime, CallFrame& frame, const ScriptValue& first,
                                   const ScriptValue& end) {
    std::string message = "a range is of ints: ";
    writeValue(message, first);
    message += "..";
    writeValue(message, end);
    return scriptFault(runtime, &frame, message);
}

// VarTable::slotOf, with a small table's miss (a host's variable read from a
// component) searched here.
[[gnu::always_inline]] inline VarSlot* variableOf(VarTable& vars, SymbolId id, std::uint32_t& hint) {
    const std::uint32_t count = vars.count();
    if (hint < count && vars.keyAt(hint) == id) [[likely]]
        return &vars.slotAt(hint);
    if (count > 4) return vars.slotOfMissed(id, hint);
    for (std::uint32_t i = 0; i < count; ++i)
        if (vars.keyAt(i) == id) {
            hint = i;
            return &vars.slotAt(i);
        }
    return nullptr;
}

// The .hvs function of the object's chain a method call runs, where the
// loop can run it: one of the object's own, not classic, named as the call
// names it; none otherwise. Kept in the class by call site, as trait calls
// keep theirs, until a function table gains an entry.
[[gnu::noinline]] const ScriptFunction* methodMissed(ScriptObject& object, const MethodCall& call, const Instr& instr) {
    const HandlerLookup found = findHandler(object.cls, reinterpret_cast<std::uintptr_t>(&call), call.symbol, call.name, true);
    instr.methodClass = object.cls;
    instr.methodEdits = idMapEdits();
    instr.methodSlot = found.slot;
    instr.methodFunction = found.function;
    return found.function;
}
// The call site keeps its own answer beside the class's: the class keeps
// four, which call sites of one loop can share and evict by turns.
[[gnu::always_inline]] inline const ScriptFunction* methodOf(ScriptObject& object, const MethodCall& call,
                                                            const Instr& instr) {
    if (instr.methodClass == object.cls && object.cls != nullptr && instr.methodEdits == idMapEdits() &&
        (instr.methodSlot == nullptr || instr.methodSlot->compiled == instr.methodFunction)) [[likely]]
        return instr.methodFunction;
    return methodMissed(object, call, instr);
}

// What methodFind keeps in a temporary for methodEnter.
struct MethodTarget {
    ScriptObject* object;
    const ScriptFunction* function;
};
static_assert(sizeof(MethodTarget) <= sizeof(ScriptValue) && std::is_trivially_copyable_v<MethodTarget>);

inline constexpr std::uint32_t kNotIterable = 0xffffffffu;

// The rounds of `for … in` over a value: a list's items, a map's keys.
inline std::uint32_t roundsOver(const ScriptValue& value) {
    if (value.kind == ValueKind::list) return value.payload.list.count;
    if (value.kind == ValueKind::map && value.payload.map != nullptr) return value.payload.map->keyCount;
    return kNotIterable;
}

inline const ScriptValue& itemAt(const ScriptValue& value, std::uint32_t i) {
    return value.kind == ValueKind::list ? value.payload.list.items[i] : value.payload.map->keys[i];
}

[[gnu::noinline]] Error forOverFault(ScriptRuntime& runtime, CallFrame& frame, const ScriptValue& value) {
    std::string message = "for over ";
    writeValue(message, value);
    return scriptFault(runtime, &frame, message);
}

Operand placed(Operand operand) {
    static_assert(offsetof(LocalSlot, value) == 0);
    if (operand.from == From::local) operand.offset = operand.index * std::uint32_t{sizeof(LocalSlot)};
    if (operand.from == From::temp) operand.offset = operand.index * std::uint32_t{sizeof(ScriptValue)};
    const bool intConstant = operand.from == From::constant && operand.constant != nullptr &&
                             operand.constant->kind == ValueKind::int_;
    if (intConstant) operand.offset = static_cast<std::uint32_t>(operand.constant->payload.i);
    return operand;
}

bool operandsAre(const Instr& instr, From a, From b) { return instr.a.from == a && instr.b.from == b; }

Op specialised(const Instr& instr) {
    // These store their lines as the general ones do.
    if (instr.declares != 0 && instr.op == Op::assignLocal) return Op::declMove;
    if (instr.declares != 0 && instr.op == Op::assignBinary) {
        switch (instr.binop) {
            case BinaryOp::add: return Op::declAdd;
            case BinaryOp::sub: return Op::declSub;
            case BinaryOp::mul: return Op::declMul;
            case BinaryOp::mod: return Op::declMod;
            default: return Op::declBinary;
        }
    }
    switch (instr.op) {
        case Op::move:
            if (instr.a.from == From::local) return Op::moveL;
            if (instr.a.from == From::constant) return Op::moveK;
            break;
        case Op::ret:
            if (instr.a.from == From::temp) return Op::retT;
            break;
        case Op::assignLocal:
            if (instr.a.from == From::temp) return Op::assignLocalT;
            break;
        default: break;
    }
    // Only the general ops store a line.
    if (instr.storeLine != kKeepLine) return instr.op;
    if (instr.op == Op::forNext) return Op::forNextQuiet;
    const BinaryOp op = instr.binop;
    const bool tt = operandsAre(instr, From::temp, From::temp);
    const bool ll = operandsAre(instr, From::local, From::local);
    // The K ops take an int constant.
    const bool lk = operandsAre(instr, From::local, From::constant) && instr.b.constant != nullptr &&
                    instr.b.constant->kind == ValueKind::int_;
    switch (instr.op) {
        case Op::binary:
            if (op == BinaryOp::add && tt) return Op::binaryAddTT;
            if (op == BinaryOp::add && ll) return Op::binaryAddLL;
            if (op == BinaryOp::sub && lk) return Op::binarySubLK;
            break;
        case Op::assignBinary:
            if (op == BinaryOp::add && ll) return Op::assignAddLL;
            if (op == BinaryOp::add && lk) return Op::assignAddLK;
            if (op == BinaryOp::add && operandsAre(instr, From::temp, From::local)) return Op::assignAddTL;
            if (op == BinaryOp::add && operandsAre(instr, From::local, From::temp)) return Op::assignAddLT;
            break;
        case Op::jumpUnless:
            if (op == BinaryOp::lt && lk) return Op::jumpUnlessLtLK;
            break;
        case Op::jumpIf:
            if (op == BinaryOp::lt && lk) return Op::jumpIfLtLK;
            break;
        default: break;
    }
    switch (instr.op) {
        case Op::binary:
            switch (op) {
                case BinaryOp::add: return Op::binaryAdd;
                case BinaryOp::sub: return Op::binarySub;
                case BinaryOp::mul: return Op::binaryMul;
                case BinaryOp::div: return Op::binaryDiv;
                case BinaryOp::mod: return Op::binaryMod;
                default: return Op::binary;
            }
        case Op::assignBinary:
            switch (op) {
                case BinaryOp::add: return Op::assignAdd;
                case BinaryOp::sub: return Op::assignSub;
                case BinaryOp::mul: return Op::assignMul;
                default: return Op::assignBinary;
            }
        case Op::jumpUnless:
            switch (op) {
                case BinaryOp::lt: return Op::jumpUnlessLt;
                case BinaryOp::le: return Op::jumpUnlessLe;
                case BinaryOp::gt: return Op::jumpUnlessGt;
                case BinaryOp::ge: return Op::jumpUnlessGe;
                case BinaryOp::eq: return Op::jumpUnlessEq;
                case BinaryOp::ne: return Op::jumpUnlessNe;
                default: return Op::jumpUnless;
            }
        case Op::jumpIf:
            switch (op) {
                case BinaryOp::lt: return Op::jumpIfLt;
                case BinaryOp::le: return Op::jumpIfLe;
                case BinaryOp::gt: return Op::jumpIfGt;
                case BinaryOp::ge: return Op::jumpIfGe;
                case BinaryOp::eq: return Op::jumpIfEq;
                case BinaryOp::ne: return Op::jumpIfNe;
                default: return Op::jumpIf;
            }
        default: return instr.op;
    }
}

// An instruction in its place: jumps and operands as places, the common
// operators on their own.
void finish(Instr& instr, const Instr* code) {
    // Reads and stores of the field `name` are the general path's.
    if (instr.op == Op::field || instr.op == Op::selfField)
        instr.hasSlot = text::equalsNoCase(static_cast<const ExprNode*>(instr.node)->ops.field.name, "name");
    if (instr.op == Op::assignField || instr.op == Op::assignSelfField)
        instr.hasSlot = text::equalsNoCase(static_cast<const AssignOps*>(instr.node)->target.field.name, "name");
    if (instr.target >= 0) instr.jumpTo = code + instr.target;
    if (instr.continueTo >= 0) instr.continueAt = code + instr.continueTo;
    instr.a = placed(instr.a);
    instr.b = placed(instr.b);
    instr.op = specialised(instr);
}

bool isArithmetic(BinaryOp op) { return op <= BinaryOp::div || op == BinaryOp::mod; }

// A binary op and the assignBinary after it that reads its answer, where
// neither stores a line and nothing jumps between them.
void fusePairs(const std::vector<Instr>& compiled, Instr* code) {
    std::vector<bool> landed(compiled.size() + 1, false);
    for (const Instr& instr : compiled) {
        if (instr.target >= 0) landed[static_cast<std::size_t>(instr.target)] = true;
        if (instr.continueTo >= 0) landed[static_cast<std::size_t>(instr.continueTo)] = true;
    }
    const auto isBinary = [](Op op) {
        return op == Op::binary || op == Op::binaryAdd || op == Op::binarySub || op == Op::binaryMul ||
               op == Op::binaryDiv || op == Op::binaryMod || op == Op::binaryAddTT || op == Op::binarySubLK ||
               op == Op::binaryAddLL;
    };
    // A declaring store (`var s = 100 - d * 3`) too.
    const auto isAssign = [](Op op) {
        return op == Op::assignBinary || op == Op::assignAdd || op == Op::assignSub || op == Op::assignMul ||
               op == Op::assignAddTL || op == Op::assignAddLT || op == Op::declBinary || op == Op::declAdd ||
               op == Op::declSub || op == Op::declMul || op == Op::declMod;
    };
    const auto isAnswer = [](const Operand& operand, const Instr& first) {
        return operand.from == From::temp && operand.index == first.dst;
    };
    const auto movesLocal = [](const Instr& instr) {
        return instr.op == Op::assignLocal && instr.a.from == From::local && instr.storeLine == kKeepLine;
    };
    for (std::size_t i = 0; i + 1 < compiled.size(); ++i) {
        const Instr& first = code[i];
        const Instr& second = code[i + 1];
        if (movesLocal(first) && movesLocal(second) && !landed[i + 1]) {
            code[i].op = Op::moveLocals;
            continue;
        }
        if (isBinary(first.op) && second.op == Op::retT && isAnswer(second.a, first) && !landed[i + 1] &&
            first.storeLine == kKeepLine) {
            switch (first.binop) {
                case BinaryOp::add: code[i].op = Op::binaryAddRet; break;
                case BinaryOp::sub: code[i].op = Op::binarySubRet; break;
                case BinaryOp::mul: code[i].op = Op::binaryMulRet; break;
                default: code[i].op = Op::binaryRet; break;
            }
            continue;
        }
        if (!isBinary(first.op) || !isAssign(second.op) || landed[i + 1] || first.storeLine != kKeepLine ||
            second.storeLine != kKeepLine || !isArithmetic(first.binop) || !isArithmetic(second.binop) ||
            second.hasSlot != 0 || isAnswer(second.a, first) == isAnswer(second.b, first))
            continue;
        if (isAnswer(second.b, first)) {
            // `x = x + vx * 0.1`: the answer is the right operand.
            code[i].op = first.binop == BinaryOp::mul && second.binop == BinaryOp::add ? Op::binaryMulAssignAddRight
                                                                                        : Op::binaryAssignRight;
            continue;
        }
        code[i].op = first.binop == BinaryOp::mul && second.binop == BinaryOp::add ? Op::binaryMulAssignAdd
                                                                                    : Op::binaryAssign;
    }
}

bool isJump(Op op) {
    switch (op) {
        case Op::jumpIfFalse: case Op::jumpIfTrue: case Op::jumpIf: case Op::jumpUnless: case Op::jumpUnlessLt:
        case Op::jumpUnlessGe: case Op::jumpUnlessLtLK: case Op::jumpUnlessLe: case Op::jumpUnlessGt:
        case Op::jumpUnlessEq: case Op::jumpUnlessNe: case Op::jumpIfLt: case Op::jumpIfLe: case Op::jumpIfGt:
        case Op::jumpIfGe: case Op::jumpIfEq: case Op::jumpIfNe: case Op::jumpIfLtLK: return true;
        default: return false;
    }
}

// A while loop's test jumps back to the round's step: the jump counts the
// step, so that a round ends in one op. The step stays in place for any
// other way in; one that stores a line is left to run as it is.
void foldSteps(Instr* code, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        Instr& instr = code[i];
        if (isJump(instr.op) && instr.jumpTo != nullptr && instr.jumpTo->op == Op::step &&
            instr.jumpTo->storeLine == kKeepLine)
            instr.steps = 1;
    }
}

// A callDirect of three or four sources returns past its line op where
// that op stores no line. A call whose answer `var d = f(…)` declares
// returns it straight into the local, past the declMove, where nothing but
// the call leads there: the local can be declared when the call starts, as
// nothing reads it before the call's answer.
void skipReturnLines(const std::vector<Instr>& compiled, Instr* code, std::size_t count) {
    std::vector<std::uint32_t> landings(count + 1, 0);
    for (const Instr& instr : compiled) {
        if (instr.target >= 0) ++landings[static_cast<std::size_t>(instr.target)];
        if (instr.continueTo >= 0) ++landings[static_cast<std::size_t>(instr.continueTo)];
    }
    for (std::size_t i = 0; i + 1 < count; ++i) {
        Instr& call = code[i];
        if (call.op == Op::callDirect && call.params > 2 && code[i + 1].op == Op::line &&
            code[i + 1].storeLine == kKeepLine && landings[i + 1] == 0)
            call.resumeSkip = 1;
        if (call.op != Op::callDirect && call.op != Op::call && call.op != Op::selfMethod && call.op != Op::methodEnter)
            continue;
        if (call.op == Op::callDirect && call.params > 2 && call.resumeSkip == 0) continue;
        const std::size_t at = i + 1 + call.resumeSkip;
        if (at >= count) continue;
        const Instr& store = code[at];
        // methodEnter's methodFind lands past it when the walk answers.
        const std::uint32_t allowed = call.op == Op::methodEnter ? 1 : 0;
        if (store.op == Op::declMove && store.a.from == From::temp && store.a.index == call.dst &&
            store.storeLine == kKeepLine && landings[at] == allowed) {
            call.answerLocal = store.count;
            ++call.resumeSkip;
        }
    }
}

}  // namespace

const CompiledBody* compiledBodyToRun(ScriptRuntime& runtime, const ScriptFunction& function) {
    const CompiledBody* body = compiledBodyFor(runtime, function);
    return body != nullptr && (body->repeats || runtime.compileEveryBody) ? body : nullptr;
}

std::uint64_t nextCodeId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

namespace {

// The locals of a level's frame a call must clear (see localsToClear in
// CompiledBody): the body's leading `var`s each store their local whole
// (as its kind's zero, or as the value of `var t = …`, which the compiler
// stores as the declaration) before anything reads it, and a value that
// reads no local still to be cleared reads none left from a call before.
std::uint32_t localsToClear(const ScriptFunction& function) {
    const std::uint32_t count = function.localCount;
    if (count > kFrameLocals) return 0;
    std::uint32_t pending = (1u << count) - 1;
    for (const ScriptParam& param : function.params)
        if (param.slot < count) pending &= ~(1u << param.slot);
    const StatementList& body = function.body;
    for (std::uint32_t i = 0; i < body.count; ++i) {
        const ScriptStatement& statement = body[i];
        if (statement.kind != StatementKind::localDeclaration || statement.ops.localDecl.slot >= count) break;
        const std::uint16_t slot = statement.ops.localDecl.slot;
        if (i + 1 < body.count && declaresWithValue(function, statement, body[i + 1])) {
            const ExprNode* value = body[i + 1].ops.assign.value;
            bool reads = false;
            for (std::uint16_t other = 0; other < count && !reads; ++other) {
                int room = 64;
                reads = (pending & (1u << other)) != 0 && mayRead(value, other, room);
            }
            if (reads) break;
            ++i;
        }
        pending &= ~(1u << slot);
    }
    return pending;
}

// The statement's form where answerOneStatement can answer it: `return` of
// a leaf or of an int operator of two leaves, or `=`, `+=` or `-=` of a leaf
// to a variable of the object, in a body of at most four locals.
OneStatement oneStatementOf(const ScriptFunction& function) {
    constexpr std::uint32_t kLocals = 4;
    OneStatement form;
    if (function.body.count != 1 || function.localCount > kLocals || function.script == 0) return form;
    // A local's value once bound: the last parameter bound to it, else nil.
    const auto source = [&](const ExprNode* node, OneStatement::Source& out) {
        if (node->kind == ExprKind::literal) {
            out.constant = &node->ops.literal;
            return true;
        }
        if (node->kind != ExprKind::local) return false;
        out.constant = &kNil;
        for (std::uint32_t i = 0; i < function.params.count; ++i)
            if (function.params[i].slot == node->ops.local.slot && node->ops.local.slot < function.localCount)
                out.param = static_cast<std::int32_t>(i);
        return true;
    };
    const ScriptStatement& statement = function.body[0];
    if (statement.kind == StatementKind::returnStatement) {
        const ExprNode* answer = statement.ops.expr;
        if (answer == nullptr) {
            form.kind = OneStatement::Kind::returnNothing;
        } else if (source(answer, form.left)) {
            form.kind = OneStatement::Kind::returnValue;
        } else if (answer->kind == ExprKind::binary && source(answer->ops.binary.left, form.left) &&
                   source(answer->ops.binary.right, form.right)) {
            form.kind = OneStatement::Kind::returnIntOp;
            form.op = answer->ops.binary.op;
        }
    } else if (statement.kind == StatementKind::assignment &&
               statement.ops.assign.targetKind == AssignTarget::name && source(statement.ops.assign.value, form.left)) {
        form.kind = OneStatement::Kind::store;
        form.assign = &statement.ops.assign;
    }
    return form;
}

}  // namespace

bool answerOneStatement(ScriptRuntime& runtime, ScriptObject* self, const ScriptFunction& function,
                        const ScriptValue* args, std::uint32_t count, CallResult& out) {
    // With compiled bodies off, everything is the walk's, for comparison.
    const CompiledBody* body = compiledBodyFor(runtime, function);
    if (body == nullptr) return false;
    const OneStatement& form = body->oneStatement;
    if (form.kind == OneStatement::Kind::none || count < function.params.count ||
        runtime.stepsUsed >= runtime.stepBudget)
        return false;
    if (!body->plainParams)
        for (std::uint32_t i = 0; i < function.params.count; ++i)
            if (!takesAsIs(function.params[i], args[i])) return false;
    const auto valueOf = [&](const OneStatement::Source& source) -> const ScriptValue& {
        return source.param >= 0 ? args[source.param] : *source.constant;
    };
    ScriptValue answer;
    switch (form.kind) {
        case OneStatement::Kind::returnValue: answer = valueOf(form.left); break;
        case OneStatement::Kind::returnIntOp: {
            const ScriptValue& x = valueOf(form.left);
            const ScriptValue& y = valueOf(form.right);
            if (x.kind != ValueKind::int_ || y.kind != ValueKind::int_ || !leaf::leafAllowed(runtime)) return false;
            answer = leaf::valueOfAnswer(leaf::intAnswer(form.op, x.payload.i, y.payload.i));
            break;
        }
        case OneStatement::Kind::store: {
            CallFrame frame;
            frame.self = self;
            frame.function = &function;
            const ScriptValue& given = valueOf(form.left);
            if (!(addToOwnInt(frame, *form.assign, given) || setOwnPlain(frame, *form.assign, given))) return false;
            break;
        }
        default: break;
    }
    ++runtime.stepsUsed;
    ++runtime.callSerial;
    out.value = answer;
    out.answered = true;
    return true;
}

const CompiledBody* compileBody(ScriptRuntime& runtime, const ScriptFunction& function) {
    if (!runtime.compileBodies || !function.script) return nullptr;
    Compiler compiler(function, runtime.code);
    CompiledBody* body = nullptr;
    if (compiler.compile()) {
        const std::vector<Instr>& code = compiler.code();
        auto* instrs = static_cast<Instr*>(runtime.code.allocate(sizeof(Instr) * code.size(), alignof(Instr)));
        std::uninitialized_copy(code.begin(), code.end(), instrs);
        for (std::size_t i = 0; i < code.size(); ++i) finish(instrs[i], instrs);
        fusePairs(code, instrs);
        foldSteps(instrs, code.size());
        skipReturnLines(code, instrs, code.size());
        body = runtime.code.make<CompiledBody>();
        body->code = instrs;
        body->count = static_cast<std::uint32_t>(code.size());
        body->temps = compiler.temps();
        body->maxNest = compiler.maxNest();
        body->repeats = compiler.repeats();
        body->fitsLevel = body->temps <= kLevelTemps && function.localCount <= kFrameLocals;
        body->paramsFillLocals = function.params.count == function.localCount;
        for (std::uint32_t i = 0; i < function.params.count; ++i)
            if (function.params[i].slot != i) body->paramsFillLocals = false;
        body->localsToClear = localsToClear(function);
        body->oneStatement = oneStatementOf(function);
        body->plainParams = takesAnyArgument(function);
    }
    function.compiled = body;
    function.compiledFor = runtime.codeId;
    return body;
}

namespace {

// Each instruction's label, from the loop's table by op, once per body.
void threadCode(const CompiledBody& body, const void* const* labels) {
    if (body.threaded) return;
    for (std::uint32_t i = 0; i < body.count; ++i) body.code[i].handler = labels[static_cast<std::size_t>(body.code[i].op)];
    body.threaded = true;
}

// The callee's compiled body when the call can run in the caller's loop:
// plain positional parameters that take the arguments as they are, a frame
// that fits a level, and no nesting limit in reach; else none, and
// invokeFunction makes the call.
const CompiledBody* enterable(ScriptRuntime& runtime, const Instr& instr, const ScriptFunction& callee,
                              const void* const* labels) {
    const CompiledBody* body = compiledBodyFor(runtime, callee);
    if (body == nullptr || !body->fitsLevel || runtime.evalNesting + body->maxNest >= kMaxEvalNesting) return nullptr;
    if (!runtime.compiledFrames) {
        static_assert(std::is_trivially_destructible_v<Level> && alignof(Level) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        runtime.compiledFrames.reset(new std::byte[sizeof(Level) * kMaxCallDepth]);
        // A level's frame keeps its own locals: no call stores them again.
        for (std::uint32_t i = 0; i < kMaxCallDepth; ++i) {
            Level* level = new (runtime.compiledFrames.get() + sizeof(Level) * i) Level();
            level->frame.locals = level->locals;
        }
    }
    threadCode(*body, labels);
    // The next call from here can enter it so; invoke binds by what it is given.
    instr.callee = body;
    return body;
}

// The callee's body as enterable tells it for a call site that entered it
// before: only the nesting room is
// left to test, and that the function still has the same compiled body for
// this runtime.
[[gnu::always_inline]] inline const CompiledBody* enteredBefore(const ScriptRuntime& runtime, const Instr& instr,
                                                                const ScriptFunction& callee) {
    const CompiledBody* body = instr.callee;
    if (body == nullptr || callee.compiled != body || callee.compiledFor != runtime.codeId || !runtime.compileBodies ||
        runtime.evalNesting + body->maxNest >= kMaxEvalNesting)
        return nullptr;
    return body;
}

// An operand's value in the loop's locals, temporaries or constants.
[[gnu::always_inline]] inline const ScriptValue& operandValue(const Operand& operand, const LocalSlot* locals,
                                                             const ScriptValue* temps) {
    switch (operand.from) {
        case From::local:
            return *reinterpret_cast<const ScriptValue*>(reinterpret_cast<const char*>(locals) + operand.offset);
        case From::temp:
            return *reinterpret_cast<const ScriptValue*>(reinterpret_cast<const char*>(temps) + operand.offset);
        default: return *operand.constant;
    }
}

// An operand whose place is known when the instruction is chosen (-1: read
// from the operand).
template <int kFrom>
[[gnu::always_inline]] inline const ScriptValue& operandAt(const Operand& operand, const LocalSlot* locals,
                                                          const ScriptValue* temps) {
    if constexpr (kFrom == int(From::local))
        return *reinterpret_cast<const ScriptValue*>(reinterpret_cast<const char*>(locals) + operand.offset);
    else if constexpr (kFrom == int(From::temp))
        return *reinterpret_cast<const ScriptValue*>(reinterpret_cast<const char*>(temps) + operand.offset);
    else if constexpr (kFrom == int(From::constant))
        return *operand.constant;
    else
        return operandValue(operand, locals, temps);
}

// Where an inner call's answer goes: the call's temporary, or the local
// `var d = f(…)` declares, declared now (see skipReturnLines).
[[gnu::always_inline]] inline ScriptValue* answerPlace(const Instr& instr, CallFrame& caller, ScriptValue* temps) {
    if (instr.answerLocal == 0xffff) return temps + instr.dst;
    LocalSlot& local = caller.locals[instr.answerLocal];
    declareUntyped(local);
    return &local.value;
}

// callDirect's inner call: the callee's level on top of `current`, its
// frame made and its parameters bound from the instruction's places, as
// invoke would; none, with nothing done, where the call is call's to make
// (another callee, a body not entered from here before, or a limit).
[[gnu::always_inline]] inline Level* enterDirect(ScriptRuntime& runtime, const Instr& instr, Level* current, CallFrame* frame,
                                     ScriptValue* temps, std::uint32_t base) {
    const CallTarget* target = instr.callTarget;
    const ScriptFunction& callee = *instr.function;
    if (target == nullptr || target->kind != CallTargetKind::function || target->function != &callee) return nullptr;
    const CompiledBody* inner = enteredBefore(runtime, instr, callee);
    if (inner == nullptr || runtime.callDepth >= kMaxCallDepth || runtime.stepsUsed >= runtime.stepBudget ||
        instr.named > kNamedStackSize - runtime.namedTop)
        return nullptr;
    ++runtime.stepsUsed;
    runtime.namedTop += instr.named;
    ++runtime.callDepth;
    ++runtime.callSerial;
    Level& level = current != nullptr ? current[1] : levelAt(runtime, runtime.compiledLevels);
    ++runtime.compiledLevels;
    level.callerFrame = frame;
    level.callerTemps = temps;
    level.resumeAt = &instr + 1 + instr.resumeSkip;
    level.answerTo = answerPlace(instr, *frame, temps);
    level.named = instr.named;
    level.callerBase = base;
    CallFrame& calleeFrame = level.frame;
    calleeFrame.self = frame->self;
    calleeFrame.function = &callee;
    calleeFrame.line = instr.defaultLine != kKeepLine ? instr.defaultLine : callee.line;
    calleeFrame.localCount = callee.localCount;
    calleeFrame.returnValue = ScriptValue::nil();
    clearLocals(level, *inner);
    if (instr.params > 0 && instr.paramLocal[0] != kNoLocal)
        fillLocal(level.locals[instr.paramLocal[0]], operandValue(instr.a, frame->locals, temps), VarKind::any);
    if (instr.params > 1 && instr.paramLocal[1] != kNoLocal)
        fillLocal(level.locals[instr.paramLocal[1]], operandValue(instr.b, frame->locals, temps), VarKind::any);
    if (instr.params > 2) [[unlikely]] {
        const Instr& more = (&instr)[1];
        if (instr.paramLocal[2] != kNoLocal)
            fillLocal(level.locals[instr.paramLocal[2]], operandValue(more.a, frame->locals, temps), VarKind::any);
        if (instr.params > 3 && instr.paramLocal[3] != kNoLocal)
            fillLocal(level.locals[instr.paramLocal[3]], operandValue(more.b, frame->locals, temps), VarKind::any);
    }
    return &level;
}

// A fault a call gave without a place stands at the calling line.
[[gnu::noinline, gnu::cold]] Result<BlockExit> failAtCaller(ScriptRuntime& runtime, CallFrame& frame, Error error) {
    if (error == Error::ScriptFault) placeFaultAtCaller(runtime, frame);
    return error;
}

[[gnu::noinline, gnu::cold]] Error ranTooLong(ScriptRuntime& runtime, CallFrame& frame, std::uint32_t line) {
    if (line != kKeepLine) frame.line = line;
    return scriptFault(runtime, &frame, "script ran too long");
}

// A join of two texts, without a Result between: its value would wait on
// the stores that made it. False with the fault in `pending`.
[[gnu::noinline]] bool joinAt(ScriptRuntime& runtime, CallFrame& frame, std::uint32_t line, const ScriptValue& x,
                              const ScriptValue& y, ScriptValue& out, Error& pending) {
    if (line != kKeepLine) frame.line = line;
    if (joinTexts(runtime, frame, x.payload.s, y.payload.s, out)) return true;
    pending = Error::ScriptFault;
    return false;
}

}  // namespace

Result<BlockExit> runCompiled(ScriptRuntime& runtime, CallFrame& outer, const CompiledBody& body) {
    std::uint32_t base = runtime.evalNesting;
    // Where the walk would stop at its nesting or stack limit, the walk runs.
    if (base + body.maxNest >= kMaxEvalNesting) return runBlock(runtime, outer, outer.function->body);
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (base == 0) runtime.stackBase = here;
    else if (runtime.stackBase > here && runtime.stackBase - here > kMaxEvalStack / 2)
        return runBlock(runtime, outer, outer.function->body);

    // One indirect jump per instruction, each after its own op: each is
    // predicted from the op before it. Each instruction holds its label.
    static const void* const kLabels[] = {
        &&op_move, &&op_binary, &&op_call, &&op_generic, &&op_line, &&op_localDecl, &&op_assign,
        &&op_assignLocal, &&op_assignBinary, &&op_ret, &&op_retNone, &&op_end, &&op_jump, &&op_jumpIfFalse,
        &&op_jumpIfTrue, &&op_jumpIf, &&op_jumpUnless, &&op_forPrep, &&op_forNext, &&op_step, &&op_statement,
        &&op_selfMethod, &&op_unary, &&op_logicalJump, &&op_truthify, &&op_index, &&op_name, &&op_field,
        &&op_selfRef, &&op_assignField, &&op_forInPrep, &&op_forInNext, &&op_methodFind, &&op_methodEnter,
        &&op_selfField, &&op_assignSelfField, &&op_binaryAdd, &&op_binarySub, &&op_assignAdd, &&op_assignSub,
        &&op_jumpUnlessLt, &&op_jumpUnlessGe, &&op_binaryAddTT, &&op_binarySubLK, &&op_assignAddLL,
        &&op_assignAddLK, &&op_jumpUnlessLtLK, &&op_forNextQuiet, &&op_binaryMul, &&op_binaryDiv,
        &&op_binaryMod, &&op_assignMul, &&op_jumpUnlessLe, &&op_jumpUnlessGt, &&op_jumpUnlessEq,
        &&op_jumpUnlessNe, &&op_assignAddTL, &&op_assignAddLT, &&op_moveL, &&op_moveK, &&op_retT,
        &&op_assignLocalT, &&op_binaryAssign, &&op_binaryMulAssignAdd,
        &&op_binaryAddLL, &&op_callDirect, &&op_negate, &&op_declMove, &&op_declBinary, &&op_declAdd,
        &&op_declSub, &&op_declMul, &&op_declMod, &&op_jumpIfLt, &&op_jumpIfLe, &&op_jumpIfGt,
        &&op_jumpIfGe, &&op_jumpIfEq, &&op_jumpIfNe, &&op_jumpIfLtLK, &&op_binaryAssignRight,
        &&op_binaryMulAssignAddRight, &&op_moveLocals, &&op_binaryRet, &&op_binaryAddRet, &&op_binarySubRet,
        &&op_binaryMulRet};
    static_assert(std::size(kLabels) == static_cast<std::size_t>(Op::binaryMulRet) + 1);
    threadCode(body, kLabels);

    // However the run ends, out of memory too: the body's own nesting, call
    // depth and inner frames.
    struct Restore {
        ScriptRuntime& runtime;
        std::uint32_t nesting, depth, levels, named;
        ~Restore() {
            runtime.evalNesting = nesting;
            runtime.callDepth = depth;
            runtime.compiledLevels = levels;
            runtime.namedTop = named;
        }
    } restore{runtime, base, runtime.callDepth, runtime.compiledLevels, runtime.namedTop};
    // The running inner call's level; none while the outer body runs.
    Level* current = nullptr;
    // The level the outer body's call stands on. Levels lie one on the
    // next, so a caller's is the one below, with no load on the way back.
    Level* bottom = nullptr;

    auto* temps = static_cast<ScriptValue*>(__builtin_alloca(sizeof(ScriptValue) * (body.temps + 1)));
    for (std::uint32_t i = 0; i < body.temps; ++i) new (temps + i) ScriptValue();
    CallFrame* frame = &outer;
    LocalSlot* locals = frame->locals;
    const Instr* ip = body.code;

    // The loop's places are passed, never captured: a closure holding a
    // reference to them would keep them in memory.
#define in(operand) operandValue(operand, locals, temps)
#define AT(kFrom, operand) operandAt<kFrom>(operand, locals, temps)
    auto setLine = [&](std::uint32_t line) __attribute__((always_inline)) {
        if (line != kKeepLine) frame->line = line;
    };
    // The op's line into the frame, before anything that can read it.
    auto sync = [&](const Instr& instr) __attribute__((always_inline)) { setLine(instr.line); };
    // A fault a call gave without a place stands at the calling line.
#define fail(error) failAtCaller(runtime, *frame, error)
#define setLoopVar(instr, value) putCounter(locals[(instr).count], value)
    // An assignment to a local: as the walk stores it. False with the
    // store's error kept in `storeError`.
    Error storeError = Error::ScriptFault;
    auto store = [&](const Instr& instr, const ScriptValue& value) {
        LocalSlot& local = locals[instr.count];
        if (storesAsIs(local, value)) {
            put(local.value, value);
            return true;
        }
        sync(instr);
        Status stored = storeStatementValue(runtime, *frame, *static_cast<const AssignOps*>(instr.node), value);
        if (!stored) storeError = stored.error();
        return bool(stored);
    };
    auto overBudget = [&]() __attribute__((always_inline)) { return __builtin_expect(++runtime.stepsUsed > runtime.stepBudget, 0); };
#define tooLong(instr) ranTooLong(runtime, *frame, (instr).line)
    // Back from an inner call to the caller's next instruction, with the
    // function's answer in the call's temporary.
    // The answer stays where the callee left it: a level outlives its call.
    auto leave = [&](const ScriptValue& answer) {
        Level& level = *current;
        current = &level == bottom ? nullptr : &level - 1;
        --runtime.compiledLevels;
        --runtime.callDepth;
        frame = level.callerFrame;
        locals = frame->locals;
        temps = level.callerTemps;
        base = level.callerBase;
        // The call's named arguments leave the stack with it.
        if (level.named != 0) [[unlikely]] runtime.namedTop -= level.named;
        // Word by word: the answer has mostly just been stored so.
        put(*level.answerTo, answer);
        runtime.evalNesting = base;
        ip = level.resumeAt;
    };

    // The three operator instructions, each for one operator or (-1) for
    // the instruction's; false with the error in `pending`.
    Error pending = Error::ScriptFault;
    // An operator of values that are not both ints: the walk's general one.
    auto general = [&](const Instr& instr, BinaryOp op, const ScriptValue& x, const ScriptValue& y, ScriptValue& out) {
        sync(instr);
        runtime.evalNesting = base + instr.nest;
        auto value = evalBinaryOp(runtime, *frame, op, x, y);
        if (!value) {
            pending = value.error();
            return false;
        }
        runtime.evalNesting = base;
        out = *value;
        return true;
    };
    auto isJoin = [](BinaryOp op, const ScriptValue& x, const ScriptValue& y) {
        return op == BinaryOp::add && x.kind == ValueKind::string && y.kind == ValueKind::string;
    };
#define join(instr, x, y, out) joinAt(runtime, *frame, (instr).line, x, y, out, pending)
    // An int operand's number: a constant place holds an int, kept in the
    // instruction.
    auto intIn = []<int kFrom>(const Operand& operand, const ScriptValue& value) {
        if constexpr (kFrom == int(From::constant)) return static_cast<std::int32_t>(operand.offset);
        else return value.payload.i;
    };
    auto binary = [&]<int kOp, int kA, int kB>(const Instr& instr) __attribute__((always_inline)) {
        const BinaryOp op = kOp < 0 ? instr.binop : static_cast<BinaryOp>(kOp);
        const ScriptValue& x = AT(kA, instr.a);
        const ScriptValue& y = AT(kB, instr.b);
        if constexpr (kOp < 0) setLine(instr.storeLine);
        if (intOperands<kB>(x, y)) [[likely]] {
            storeIntOp(temps[instr.dst], op, x.payload.i, intIn.template operator()<kB>(instr.b, y));
            return true;
        }
        // Not over the temporary's float alone: it is read next as a whole.
        if (ScriptValue number; leaf::floatAnswer(op, x, y, number)) {
            put(temps[instr.dst], number);
            return true;
        }
        if (isJoin(op, x, y)) return join(instr, x, y, temps[instr.dst]);
        return general(instr, op, x, y, temps[instr.dst]);
    };
    auto assignBinary = [&]<int kOp, int kA, int kB>(const Instr& instr) __attribute__((always_inline)) {
        const BinaryOp op = kOp < 0 ? instr.binop : static_cast<BinaryOp>(kOp);
        const ScriptValue& x = AT(kA, instr.a);
        const ScriptValue& y = AT(kB, instr.b);
        if constexpr (kOp < 0) setLine(instr.storeLine);
        if (intOperands<kB>(x, y)) [[likely]] {
            // Straight into the local, so that the answer never waits in memory.
            LocalSlot& local = locals[instr.count];
            if (takesIntAnswer(local, op)) [[likely]] {
                storeIntOp(local.value, op, x.payload.i, intIn.template operator()<kB>(instr.b, y));
                return true;
            }
        } else if (instr.hasSlot == 0) {
            // A float answer into an untyped local, as assignBinarySlow
            // stores it.
            LocalSlot& local = locals[instr.count];
            if (local.set && local.kind == VarKind::any) {
                if (leaf::floatAnswer(op, x, y, local.value)) return true;
                if (isJoin(op, x, y)) return join(instr, x, y, local.value);
            }
        }
        sync(instr);
        runtime.evalNesting = base + instr.nest;
        if (!assignBinarySlow(runtime, *frame, instr, x, y, pending)) return false;
        runtime.evalNesting = base;
        return true;
    };
    // To the target when taken, past it when the jump counts its step;
    // false with the budget's fault in `pending`.
    auto jumpOn = [&](const Instr& instr, bool taken) __attribute__((always_inline)) {
        if (!taken) {
            ++ip;
            return true;
        }
        if (instr.steps == 0) {
            ip = instr.jumpTo;
            return true;
        }
        if (overBudget()) [[unlikely]] {
            pending = ranTooLong(runtime, *frame, instr.jumpTo->line);
            return false;
        }
        ip = instr.jumpTo + 1;
        return true;
    };
    // To the target when the truth of a op b is kWhen, else on.
    auto jumpWhen = [&]<bool kWhen, int kOp, int kA, int kB>(const Instr& instr) __attribute__((always_inline)) {
        const BinaryOp op = kOp < 0 ? instr.binop : static_cast<BinaryOp>(kOp);
        const ScriptValue& x = AT(kA, instr.a);
        const ScriptValue& y = AT(kB, instr.b);
        if constexpr (kOp < 0) setLine(instr.storeLine);
        bool truth;
        if (intOperands<kB>(x, y)) [[likely]] {
            truth = intTruth(op, x.payload.i, intIn.template operator()<kB>(instr.b, y));
        } else if (leaf::floatTruth(op, x, y, truth)) {
        } else {
            ScriptValue value;
            if (!general(instr, op, x, y, value)) return false;
            truth = truthOf(value);
        }
        return jumpOn(instr, truth == kWhen);
    };

    // A declaring assignBinary: numbers straight into the local, marked
    // untyped and set; anything else as the declaration then the store.
    auto declBinary = [&]<int kOp, int kA, int kB>(const Instr& instr) __attribute__((always_inline)) {
        const BinaryOp op = kOp < 0 ? instr.binop : static_cast<BinaryOp>(kOp);
        const ScriptValue& x = AT(kA, instr.a);
        const ScriptValue& y = AT(kB, instr.b);
        setLine(instr.storeLine);
        LocalSlot& local = locals[instr.count];
        if (intOperands<kB>(x, y)) [[likely]] {
            storeIntOp(local.value, op, x.payload.i, intIn.template operator()<kB>(instr.b, y));
            declareUntyped(local);
            return true;
        }
        if (leaf::floatAnswer(op, x, y, local.value)) {
            declareUntyped(local);
            return true;
        }
        fillLocal(local, kNil, VarKind::any);
        if (isJoin(op, x, y)) return join(instr, x, y, local.value);
        sync(instr);
        runtime.evalNesting = base + instr.nest;
        if (!assignBinarySlow(runtime, *frame, instr, x, y, pending)) return false;
        runtime.evalNesting = base;
        return true;
    };

    // A loop's next round, or on past the loop after its last; false when
    // the step budget has run out.
    auto nextRound = [&](const Instr& instr) {
        // The round count stays below the end, an int, so it never wraps.
        const std::int32_t next = temps[instr.dst].payload.i + 1;
        if (next >= temps[instr.extra].payload.i) {
            ++ip;
            return true;
        }
        temps[instr.dst].payload.i = next;
        setLoopVar(instr, next);
        if (overBudget()) return false;
        ip = instr.jumpTo;
        return true;
    };

    // A call of a .hvs function from the instruction: as an inner call in
    // this loop when the callee can run so, else through invokeFunction.
    // False with the error in `pending`. Inlined: a call out of the loop
    // would keep the loop's places in memory.
    auto invoke = [&](const Instr& instr, ScriptObject* self, const ScriptFunction& callee,
                      const ScriptValue* args) __attribute__((always_inline)) {
        const CompiledBody* inner = enteredBefore(runtime, instr, callee);
        if (inner == nullptr) inner = enterable(runtime, instr, callee, kLabels);
        // Named arguments go on the runtime's stack for the call, as
        // callWithNamedArgs puts them.
        NamedValue* named = nullptr;
        if (instr.named != 0) [[unlikely]] {
            named = reserveNamed(runtime, instr);
            if (named == nullptr) {
                sync(instr);
                pending = Error::StackOverflow;
                return false;
            }
        }
        if (inner == nullptr) {
            sync(instr);
            if (!callOutside(runtime, instr, self, callee, args, fillNamed(instr, named, args), temps[instr.dst], pending))
                return false;
            runtime.evalNesting = base;
            ++ip;
            return true;
        }
        // What invokeFunction does on entry, then the callee's body here.
        if (runtime.callDepth >= kMaxCallDepth) {
            sync(instr);
            pending = Error::StackOverflow;
            return false;
        }
        if (overBudget()) {
            sync(instr);
            pending = scriptFault(runtime, frame, "script ran too long");
            return false;
        }
        ++runtime.callDepth;
        ++runtime.callSerial;
        Level& level = current != nullptr ? current[1] : levelAt(runtime, runtime.compiledLevels);
        ++runtime.compiledLevels;
        if (current == nullptr) bottom = &level;
        current = &level;
        level.callerFrame = frame;
        level.callerTemps = temps;
        level.resumeAt = &instr + 1 + instr.resumeSkip;
        level.answerTo = answerPlace(instr, *frame, temps);
        level.named = instr.named;
        level.callerBase = base;
        CallFrame& calleeFrame = level.frame;
        calleeFrame.self = self;
        calleeFrame.function = &callee;
        calleeFrame.line = callee.line;
        calleeFrame.localCount = callee.localCount;
        calleeFrame.returnValue = ScriptValue::nil();
        const bool plain = inner->plainParams && instr.named == 0 && instr.count >= callee.params.count;
        if (plain && inner->paramsFillLocals) {
            for (std::uint32_t i = 0; i < callee.localCount; ++i) fillLocal(level.locals[i], args[i], VarKind::any);
        } else if (plain) {
            clearLocals(level, *inner);
            bindLevel(level, callee, args);
        } else if (inner->plainParams &&
                   (bindByPlan(runtime, instr, level, callee, *inner, args) ||
                    bindPlainLevel(level, callee, *inner, args, instr.count, fillNamed(instr, named, args), instr.named))) {
        } else if (Status bound = bindLevelParameters(runtime, level, callee, args, instr.count,
                                                      fillNamed(instr, named, args), instr.named);
                   !bound) {
            // The call ends before its body: back to the caller, whose frame
            // a fault without a place takes.
            current = &level == bottom ? nullptr : &level - 1;
            --runtime.compiledLevels;
            --runtime.callDepth;
            runtime.namedTop -= instr.named;
            pending = bound.error();
            return false;
        }
        frame = &calleeFrame;
        locals = level.locals;
        temps = level.temps;
        ip = inner->code;
        base = runtime.evalNesting;
        return true;
    };

// One operator instruction: its handler for one operator (or -1: the
// instruction's own).
    // A field op on an object's own variable: the name field, maps, hooks,
    // conversions and copies are the general path's. False with nothing done
    // otherwise.
    auto readOwnField = [&](const Instr& instr, ScriptObject* object) __attribute__((always_inline)) {
        if (object == nullptr || instr.hasSlot != 0) return false;
        const FieldOps& ops = static_cast<const ExprNode*>(instr.node)->ops.field;
        const VarSlot* slot = object->vars.slotOf(ops.symbol, instr.slotHint);
        if (slot == nullptr) return false;
        put(temps[instr.dst], slot->value);
        return true;
    };
    auto storeOwnField = [&](const Instr& instr, ScriptObject* object, const ScriptValue& value)
                             __attribute__((always_inline)) {
        const AssignOps& ops = *static_cast<const AssignOps*>(instr.node);
        if (object == nullptr || instr.hasSlot != 0 || ops.op != AssignOp::set) return false;
        VarSlot* slot = object->vars.slotOf(ops.target.field.symbol, instr.slotHint);
        if (slot == nullptr || !storesPlain(slot->kind, value)) return false;
        slot->value = value;
        return true;
    };
    // The general paths; false with the error in `pending`.
    auto readField = [&](const Instr& instr, const ScriptValue& receiver) {
        sync(instr);
        runtime.evalNesting = base + instr.nest;
        auto value = fieldValue(runtime, *frame, receiver, static_cast<const ExprNode*>(instr.node)->ops.field);
        if (!value) {
            pending = value.error();
            return false;
        }
        runtime.evalNesting = base;
        temps[instr.dst] = *value;
        return true;
    };
    auto storeField = [&](const Instr& instr, const ScriptValue& receiver, const ScriptValue& given) {
        const ScriptValue value = given;
        sync(instr);
        auto stored = storeFieldAssignment(runtime, *frame, *static_cast<const AssignOps*>(instr.node), receiver, value);
        if (!stored) pending = stored.error();
        return bool(stored);
    };

    // Both ops of a binaryAssign where they take numbers into an untyped
    // local, or one the assignment declares; false with nothing done
    // otherwise (texts, faults, conversions are the two ops' own).
    // kRight: the answer is the assignment's right operand, z its left.
    auto binaryAssign = [&]<int kFirst, int kSecond, bool kRight>(const Instr& instr) __attribute__((always_inline)) {
        const BinaryOp first = kFirst < 0 ? instr.binop : static_cast<BinaryOp>(kFirst);
        const Instr& next = (&instr)[1];
        const BinaryOp second = kSecond < 0 ? next.binop : static_cast<BinaryOp>(kSecond);
        const ScriptValue& x = in(instr.a);
        const ScriptValue& y = in(instr.b);
        const ScriptValue& z = kRight ? in(next.a) : in(next.b);
        LocalSlot& local = locals[next.count];
        // A declaring store makes the local untyped and set; the store over
        // one that is so already changes nothing.
        if (next.declares == 0 && (!local.set || local.kind != VarKind::any)) return false;
        if (intOperands<-1>(x, y)) {
            const std::int32_t answer = leaf::intAnswer(first, x.payload.i, y.payload.i).number;
            if (z.kind == ValueKind::int_) {
                if constexpr (kRight) storeIntOp(local.value, second, z.payload.i, answer);
                else storeIntOp(local.value, second, answer, z.payload.i);
            } else if (!(kRight ? leaf::floatAnswer(second, z, ScriptValue::ofInt(answer), local.value)
                                : leaf::floatAnswer(second, ScriptValue::ofInt(answer), z, local.value))) {
                return false;
            }
            declareUntyped(local);
            return true;
        }
        if (x.kind == ValueKind::float_ && y.kind == ValueKind::float_ && z.kind == ValueKind::float_ &&
            first != BinaryOp::mod && second != BinaryOp::mod) {
            const float answer = leaf::floatArith(static_cast<int>(first), x.payload.f, y.payload.f);
            leaf::storeFloat(local.value, kRight ? leaf::floatArith(static_cast<int>(second), z.payload.f, answer)
                                                 : leaf::floatArith(static_cast<int>(second), answer, z.payload.f));
            if (next.declares != 0) declareUntyped(local);
            return true;
        }
        const auto number = [](const ScriptValue& v, float& f) {
            if (v.kind == ValueKind::float_) f = v.payload.f;
            else if (v.kind == ValueKind::int_) f = static_cast<float>(v.payload.i);
            else return false;
            return true;
        };
        float a, b, c;
        if (!number(x, a) || !number(y, b) || !number(z, c)) return false;
        const float answer = first == BinaryOp::mod ? (b == 0.0f ? std::numeric_limits<float>::quiet_NaN() : std::fmod(a, b))
                                                    : leaf::floatArith(static_cast<int>(first), a, b);
        const float left = kRight ? c : answer;
        const float right = kRight ? answer : c;
        const float value = second == BinaryOp::mod
                                ? (right == 0.0f ? std::numeric_limits<float>::quiet_NaN() : std::fmod(left, right))
                                : leaf::floatArith(static_cast<int>(second), left, right);
        leaf::storeFloat(local.value, value);
        declareUntyped(local);
        return true;
    };

    // The running instruction is where ip stands: an op moves ip only as
    // its last step.
#define instr (*ip)
#define NEXT goto* ip->handler

#define OPERATOR_CASE(name, handler, op, a, b)                                   \
    op_##name:                                                                    \
        if (!handler.template operator()<op, a, b>(instr)) return fail(pending); \
        ++ip;                                                                     \
        NEXT;
#define JUMP_CASE(name, when, op, a, b)                                                  \
    op_##name:                                                                           \
        if (!jumpWhen.template operator()<when, op, a, b>(instr)) return fail(pending); \
        NEXT;

    NEXT;
    {
        {
            op_move:
                put(temps[instr.dst], in(instr.a));
                setLine(instr.storeLine);
                ++ip;
                NEXT;
            op_moveL:
                put(temps[instr.dst], AT(int(From::local), instr.a));
                setLine(instr.storeLine);
                ++ip;
                NEXT;
            op_moveK:
                put(temps[instr.dst], AT(int(From::constant), instr.a));
                setLine(instr.storeLine);
                ++ip;
                NEXT;
            OPERATOR_CASE(binary, binary, -1, -1, -1)
            op_binaryAssign:
                if (!binaryAssign.template operator()<-1, -1, false>(instr)) goto op_binary;
                ip += 2;
                NEXT;
            op_binaryMulAssignAdd:
                if (!binaryAssign.template operator()<int(BinaryOp::mul), int(BinaryOp::add), false>(instr)) goto op_binary;
                ip += 2;
                NEXT;
            op_binaryAssignRight:
                if (!binaryAssign.template operator()<-1, -1, true>(instr)) goto op_binary;
                ip += 2;
                NEXT;
            op_binaryMulAssignAddRight:
                if (!binaryAssign.template operator()<int(BinaryOp::mul), int(BinaryOp::add), true>(instr)) goto op_binary;
                ip += 2;
                NEXT;
            OPERATOR_CASE(binaryAdd, binary, int(BinaryOp::add), -1, -1)
            OPERATOR_CASE(binarySub, binary, int(BinaryOp::sub), -1, -1)
            OPERATOR_CASE(binaryMul, binary, int(BinaryOp::mul), -1, -1)
            OPERATOR_CASE(binaryDiv, binary, int(BinaryOp::div), -1, -1)
            OPERATOR_CASE(binaryMod, binary, int(BinaryOp::mod), -1, -1)
            OPERATOR_CASE(binaryAddTT, binary, int(BinaryOp::add), int(From::temp), int(From::temp))
#define RETURN_CASE(name, op)                                                              \
    op_##name:                                                                             \
        if (!binary.template operator()<op, -1, -1>(instr)) return fail(pending);        \
        ++ip;                                                                              \
        goto op_retT;
            RETURN_CASE(binaryRet, -1)
            RETURN_CASE(binaryAddRet, int(BinaryOp::add))
            RETURN_CASE(binarySubRet, int(BinaryOp::sub))
            RETURN_CASE(binaryMulRet, int(BinaryOp::mul))
#undef RETURN_CASE
            OPERATOR_CASE(binaryAddLL, binary, int(BinaryOp::add), int(From::local), int(From::local))
            OPERATOR_CASE(binarySubLK, binary, int(BinaryOp::sub), int(From::local), int(From::constant))
            op_call: {
                setLine(instr.storeLine);
                runtime.evalNesting = base + instr.nest;
                const auto* node = static_cast<const ExprNode*>(instr.node);
                const CallTarget* target = node->ops.call->target;
                const ScriptValue* args = temps + instr.extra;
                if (target != nullptr && target->kind == CallTargetKind::function &&
                    node->ops.call->named.count == instr.named) {
                    if (!invoke(instr, frame->self, *target->function, args)) return fail(pending);
                    NEXT;
                }
                sync(instr);
                // A native whose arguments need nothing done to them is
                // given them where they are.
                if (target != nullptr && node->ops.call->named.count == 0)
                    if (const NativeEntry* entry = nativeTakingAsIs(runtime, *target, args, instr.count)) {
                        auto value = callNativeAsIs(runtime, *frame, *entry, args, instr.count, node->ops.call->name);
                        if (!value) return fail(value.error());
                        temps[instr.dst] = *value;
                        runtime.evalNesting = base;
                        ++ip;
                        NEXT;
                    }
                auto value = finishCall(runtime, *frame, node, args);
                if (!value) return fail(value.error());
                temps[instr.dst] = *value;
                runtime.evalNesting = base;
                ++ip;
                NEXT;
            }
            op_callDirect: {
                setLine(instr.storeLine);
                runtime.evalNesting = base + instr.nest;
                if (Level* level = enterDirect(runtime, instr, current, frame, temps, base)) [[likely]] {
                    if (current == nullptr) bottom = level;
                    current = level;
                    frame = &level->frame;
                    locals = level->locals;
                    temps = level->temps;
                    ip = instr.callee->code;
                    base = runtime.evalNesting;
                    NEXT;
                }
                // Whatever the call would do otherwise, on entry or on the
                // way to it, is call's to do, from the arguments in a row.
                argumentsInARow(instr, *frame, temps);
                goto op_call;
            }
            op_selfMethod: {
                // The walk's method call on self, up to the function it finds;
                // anything else (no self, no such function, a classic one, a
                // component's or a native method) is the walk's to answer.
                const auto* node = static_cast<const ExprNode*>(instr.node);
                const MethodCall& call = *node->ops.methodCall;
                ScriptObject* object = nullptr;
                const ScriptFunction* function = nullptr;
                if (frame->self != nullptr) {
                    frame->line = call.receiver->line;
                    if (frame->self->ref.name.empty()) frame->self->ref.name = frame->self->name;
                    object = static_cast<ScriptObject*>(frame->self->ref.object);
                }
                if (object != nullptr) function = methodOf(*object, call, instr);
                if (function == nullptr) {
                    runtime.evalNesting = base + instr.nest;
                    auto value = evalExpr(runtime, *frame, node);
                    if (!value) return fail(value.error());
                    runtime.evalNesting = base;
                    temps[instr.dst] = *value;
                    ++ip;
                    NEXT;
                }
                setLine(instr.line);
                runtime.evalNesting = base + instr.nest + 1;
                if (!invoke(instr, object, *function, temps + instr.extra)) return fail(pending);
                NEXT;
            }
            op_methodFind: {
                // callMethodOn up to the function it would run; a call it
                // would make otherwise is its own to make.
                sync(instr);
                const ScriptValue receiver = in(instr.a);
                const auto* node = static_cast<const ExprNode*>(instr.node);
                const MethodCall& call = *node->ops.methodCall;
                ScriptObject* object = objectOfValue(receiver);
                const ScriptFunction* function = object != nullptr && instr.hasSlot ? methodOf(*object, call, instr) : nullptr;
                if (function != nullptr) [[likely]] {
                    MethodTarget& kept = *reinterpret_cast<MethodTarget*>(&temps[instr.dst]);
                    kept = {object, function};
                    ++ip;
                    NEXT;
                }
                runtime.evalNesting = base + instr.nest;
                auto value = callMethodOn(runtime, *frame, node, receiver);
                if (!value) return fail(placedAtCaller(runtime, *frame, value).error());
                runtime.evalNesting = base;
                temps[instr.extra] = *value;
                ip = instr.jumpTo;
                NEXT;
            }
            op_methodEnter: {
                setLine(instr.storeLine);
                const MethodTarget kept = *reinterpret_cast<const MethodTarget*>(&in(instr.a));
                runtime.evalNesting = base + instr.nest;
                if (!invoke(instr, kept.object, *kept.function, temps + instr.extra)) return fail(pending);
                NEXT;
            }
            op_generic: {
                sync(instr);
                runtime.evalNesting = base + instr.nest;
                auto value = evalExpr(runtime, *frame, static_cast<const ExprNode*>(instr.node));
                if (!value) return fail(value.error());
                runtime.evalNesting = base;
                temps[instr.dst] = *value;
                ++ip;
                NEXT;
            }
            op_selfRef: {
                ScriptObject* object = frame->self;
                if (object != nullptr && instr.count != 0) object = object->host;
                put(temps[instr.dst], object != nullptr ? referenceTo(*object) : ScriptValue::nil());
                setLine(instr.storeLine);
                ++ip;
                NEXT;
            }
            op_unary:
                // not: any value has a truth.
                putBool(temps[instr.dst], !truthOf(in(instr.a)));
                setLine(instr.storeLine);
                ++ip;
                NEXT;
            op_negate: {
                const ScriptValue& x = in(instr.a);
                setLine(instr.storeLine);
                if (x.kind == ValueKind::int_) {
                    putInt(temps[instr.dst], leaf::intArith(1, 0, x.payload.i));
                } else if (x.kind == ValueKind::float_) {
                    putFloat(temps[instr.dst], -x.payload.f);
                } else {
                    sync(instr);
                    return fail(unaryValue(runtime, *frame, instr.unop, x).error());
                }
                ++ip;
                NEXT;
            }
            op_logicalJump: {
                const bool truth = truthOf(in(instr.a));
                setLine(instr.storeLine);
                if (truth == (instr.count != 0)) {
                    putBool(temps[instr.dst], truth);
                    ip = instr.jumpTo;
                } else {
                    ++ip;
                }
                NEXT;
            }
            op_truthify:
                putBool(temps[instr.dst], truthOf(in(instr.a)));
                setLine(instr.storeLine);
                ++ip;
                NEXT;
            op_index: {
                const ScriptValue& container = in(instr.a);
                const ScriptValue& index = in(instr.b);
                setLine(instr.storeLine);
                if (container.kind == ValueKind::list && index.kind == ValueKind::int_ && index.payload.i >= 0 &&
                    static_cast<std::uint32_t>(index.payload.i) < container.payload.list.count) [[likely]] {
                    put(temps[instr.dst], container.payload.list.items[index.payload.i]);
                    ++ip;
                    NEXT;
                }
                sync(instr);
                auto value = indexValue(runtime, *frame, container, index);
                if (!value) return fail(value.error());
                temps[instr.dst] = *value;
                ++ip;
                NEXT;
            }
            op_name: {
                setLine(instr.storeLine);
                const NameOps& ops = static_cast<const ExprNode*>(instr.node)->ops.name;
                if (ScriptObject* self = frame->self) [[likely]] {
                    if (const VarSlot* slot = variableOf(self->vars, ops.symbol, ops.slotHint)) [[likely]] {
                        put(temps[instr.dst], slot->value);
                        ++ip;
                        NEXT;
                    }
                    if (ScriptObject* host = self->host)
                        if (const VarSlot* slot = host->vars.slotOf(ops.symbol, ops.slotHint)) {
                            put(temps[instr.dst], slot->value);
                            ++ip;
                            NEXT;
                        }
                }
                sync(instr);
                auto value = nameValue(runtime, *frame, ops);
                if (!value) return fail(value.error());
                temps[instr.dst] = *value;
                ++ip;
                NEXT;
            }
            op_selfField: {
                ScriptObject* self = frame->self;
                if (self != nullptr) (void)referenceTo(*self);
                setLine(instr.storeLine);
                if (readOwnField(instr, self)) [[likely]] {
                    ++ip;
                    NEXT;
                }
                if (!readField(instr, self != nullptr ? referenceTo(*self) : ScriptValue::nil())) return fail(pending);
                ++ip;
                NEXT;
            }
            op_field: {
                const ScriptValue& receiver = in(instr.a);
                setLine(instr.storeLine);
                if (readOwnField(instr, objectOfValue(receiver))) [[likely]] {
                    ++ip;
                    NEXT;
                }
                if (!readField(instr, receiver)) return fail(pending);
                ++ip;
                NEXT;
            }
            op_assignSelfField: {
                // The value first, then self.
                const ScriptValue& value = in(instr.a);
                ScriptObject* self = frame->self;
                if (self != nullptr) (void)referenceTo(*self);
                setLine(instr.storeLine);
                if (storeOwnField(instr, self, value)) [[likely]] {
                    ++ip;
                    NEXT;
                }
                if (!storeField(instr, self != nullptr ? referenceTo(*self) : ScriptValue::nil(), value))
                    return fail(pending);
                ++ip;
                NEXT;
            }
            op_assignField: {
                const ScriptValue& value = in(instr.a);
                const ScriptValue& receiver = in(instr.b);
                setLine(instr.storeLine);
                if (storeOwnField(instr, objectOfValue(receiver), value)) [[likely]] {
                    ++ip;
                    NEXT;
                }
                if (!storeField(instr, receiver, value)) return fail(pending);
                ++ip;
                NEXT;
            }
            op_forInPrep: {
                const ScriptValue items = in(instr.a);
                setLine(instr.storeLine);
                const std::uint32_t count = roundsOver(items);
                if (count == kNotIterable) {
                    sync(instr);
                    return fail(forOverFault(runtime, *frame, items));
                }
                if (count == 0) {
                    ip = instr.jumpTo;
                    NEXT;
                }
                temps[instr.dst] = items;
                temps[instr.extra].payload.i = 0;
                fillLocal(locals[instr.count], itemAt(items, 0), VarKind::any);
                if (overBudget()) return fail(tooLong(instr));
                ++ip;
                NEXT;
            }
            op_forInNext: {
                setLine(instr.storeLine);
                const ScriptValue& items = temps[instr.dst];
                const auto next = static_cast<std::uint32_t>(temps[instr.extra].payload.i) + 1;
                if (next >= roundsOver(items)) {
                    ++ip;
                    NEXT;
                }
                temps[instr.extra].payload.i = static_cast<std::int32_t>(next);
                fillLocal(locals[instr.count], itemAt(items, next), VarKind::any);
                if (overBudget()) return fail(tooLong(instr));
                ip = instr.jumpTo;
                NEXT;
            }
            op_line:
                setLine(instr.storeLine);
                ++ip;
                NEXT;
            op_localDecl:
                setLine(instr.storeLine);
                if (instr.hasSlot) fillLocal(locals[instr.count], *instr.a.constant, instr.kind);
                ++ip;
                NEXT;
            op_assign: {
                const ScriptValue value = in(instr.a);
                setLine(instr.line);
                const auto& ops = *static_cast<const AssignOps*>(instr.node);
                if (addToOwnInt(*frame, ops, value) || setOwnPlain(*frame, ops, value)) {
                    ++ip;
                    NEXT;
                }
                Status stored = storeStatementValue(runtime, *frame, ops, value);
                if (!stored) return fail(stored.error());
                ++ip;
                NEXT;
            }
            op_assignLocal: {
                // Read in place: a copy waits on the stores that wrote it.
                const ScriptValue& value = in(instr.a);
                setLine(instr.storeLine);
                if (!store(instr, value)) return fail(storeError);
                ++ip;
                NEXT;
            }
            op_moveLocals: {
                const Instr& first = instr;
                const Instr& second = ip[1];
                LocalSlot& to = locals[first.count];
                const ScriptValue& from = AT(int(From::local), first.a);
                if (!storesAsIs(to, from)) goto op_assignLocal;
                // Word by word: the value moved may have just been stored so
                // (`var t = a % b`), and a wider load would wait on it.
                put(to.value, from);
                LocalSlot& then = locals[second.count];
                const ScriptValue& value = AT(int(From::local), second.a);
                // The second alone where it wants a conversion.
                if (!storesAsIs(then, value)) {
                    ++ip;
                    NEXT;
                }
                put(then.value, value);
                ip += 2;
                NEXT;
            }
            op_assignLocalT: {
                const ScriptValue& value = AT(int(From::temp), instr.a);
                setLine(instr.storeLine);
                if (!store(instr, value)) return fail(storeError);
                ++ip;
                NEXT;
            }
            op_declMove:
                fillLocal(locals[instr.count], in(instr.a), VarKind::any);
                setLine(instr.storeLine);
                ++ip;
                NEXT;
            OPERATOR_CASE(declBinary, declBinary, -1, -1, -1)
            OPERATOR_CASE(declAdd, declBinary, int(BinaryOp::add), -1, -1)
            OPERATOR_CASE(declSub, declBinary, int(BinaryOp::sub), -1, -1)
            OPERATOR_CASE(declMul, declBinary, int(BinaryOp::mul), -1, -1)
            OPERATOR_CASE(declMod, declBinary, int(BinaryOp::mod), -1, -1)
            OPERATOR_CASE(assignBinary, assignBinary, -1, -1, -1)
            OPERATOR_CASE(assignAdd, assignBinary, int(BinaryOp::add), -1, -1)
            OPERATOR_CASE(assignSub, assignBinary, int(BinaryOp::sub), -1, -1)
            OPERATOR_CASE(assignMul, assignBinary, int(BinaryOp::mul), -1, -1)
            OPERATOR_CASE(assignAddLL, assignBinary, int(BinaryOp::add), int(From::local), int(From::local))
            OPERATOR_CASE(assignAddLK, assignBinary, int(BinaryOp::add), int(From::local), int(From::constant))
            OPERATOR_CASE(assignAddTL, assignBinary, int(BinaryOp::add), int(From::temp), int(From::local))
            OPERATOR_CASE(assignAddLT, assignBinary, int(BinaryOp::add), int(From::local), int(From::temp))
            op_ret:
                // An inner call's frame goes with it: only its answer is kept.
                if (current != nullptr) {
                    leave(in(instr.a));
                    NEXT;
                }
                frame->returnValue = in(instr.a);
                sync(instr);
                return BlockExit::return_;
            op_retT:
                if (current != nullptr) {
                    leave(AT(int(From::temp), instr.a));
                    NEXT;
                }
                frame->returnValue = AT(int(From::temp), instr.a);
                sync(instr);
                return BlockExit::return_;
            op_retNone:
                if (current != nullptr) {
                    leave(frame->returnValue);
                    NEXT;
                }
                sync(instr);
                return BlockExit::return_;
            op_end:
                if (current == nullptr) {
                    sync(instr);
                    return BlockExit::normal;
                }
                leave(frame->returnValue);
                NEXT;
            op_jump:
                setLine(instr.storeLine);
                ip = instr.jumpTo;
                NEXT;
            op_jumpIfTrue:
                setLine(instr.storeLine);
                if (!jumpOn(instr, truthOf(in(instr.a)))) return fail(pending);
                NEXT;
            JUMP_CASE(jumpIf, true, -1, -1, -1)
            JUMP_CASE(jumpIfLt, true, int(BinaryOp::lt), -1, -1)
            JUMP_CASE(jumpIfLe, true, int(BinaryOp::le), -1, -1)
            JUMP_CASE(jumpIfGt, true, int(BinaryOp::gt), -1, -1)
            JUMP_CASE(jumpIfGe, true, int(BinaryOp::ge), -1, -1)
            JUMP_CASE(jumpIfEq, true, int(BinaryOp::eq), -1, -1)
            JUMP_CASE(jumpIfNe, true, int(BinaryOp::ne), -1, -1)
            JUMP_CASE(jumpIfLtLK, true, int(BinaryOp::lt), int(From::local), int(From::constant))
            op_jumpIfFalse: {
                setLine(instr.storeLine);
                if (!jumpOn(instr, !truthOf(in(instr.a)))) return fail(pending);
                NEXT;
            }
            JUMP_CASE(jumpUnless, false, -1, -1, -1)
            JUMP_CASE(jumpUnlessLt, false, int(BinaryOp::lt), -1, -1)
            JUMP_CASE(jumpUnlessGe, false, int(BinaryOp::ge), -1, -1)
            JUMP_CASE(jumpUnlessLe, false, int(BinaryOp::le), -1, -1)
            JUMP_CASE(jumpUnlessGt, false, int(BinaryOp::gt), -1, -1)
            JUMP_CASE(jumpUnlessEq, false, int(BinaryOp::eq), -1, -1)
            JUMP_CASE(jumpUnlessNe, false, int(BinaryOp::ne), -1, -1)
            JUMP_CASE(jumpUnlessLtLK, false, int(BinaryOp::lt), int(From::local), int(From::constant))
            op_forPrep: {
                const ScriptValue first = in(instr.a);
                const ScriptValue end = in(instr.b);
                setLine(instr.storeLine);
                if (first.kind != ValueKind::int_ || end.kind != ValueKind::int_) {
                    sync(instr);
                    return fail(rangeFault(runtime, *frame, first, end));
                }
                if (first.payload.i >= end.payload.i) {
                    ip = instr.jumpTo;
                    NEXT;
                }
                temps[instr.dst] = first;
                temps[instr.extra] = end;
                setLoopVar(instr, first.payload.i);
                if (overBudget()) return fail(tooLong(instr));
                ++ip;
                NEXT;
            }
            op_forNext:
                setLine(instr.storeLine);
                if (!nextRound(instr)) return fail(tooLong(instr));
                NEXT;
            op_forNextQuiet:
                if (!nextRound(instr)) return fail(tooLong(instr));
                NEXT;
            op_step:
                setLine(instr.storeLine);
                if (overBudget()) return fail(tooLong(instr));
                ++ip;
                NEXT;
            op_statement: {
                const auto* statement = static_cast<const ScriptStatement*>(instr.node);
                sync(instr);
                auto exit = runBlock(runtime, *frame, StatementList{const_cast<ScriptStatement*>(statement), 1});
                if (!exit) return fail(exit.error());
                switch (*exit) {
                    case BlockExit::normal: ++ip; break;
                    case BlockExit::return_:
                        if (current == nullptr) return BlockExit::return_;
                        leave(frame->returnValue);
                        break;
                    case BlockExit::break_: ip = instr.jumpTo; break;
                    case BlockExit::continue_: ip = instr.continueAt; break;
                }
                NEXT;
            }
        }
    }
    __builtin_unreachable();
#undef NEXT
#undef in
#undef AT
#undef fail
#undef tooLong
#undef join
#undef setLoopVar
#undef instr
#undef OPERATOR_CASE
#undef JUMP_CASE
}

}  // namespace halvren::script::runtime
