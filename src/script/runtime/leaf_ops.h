#pragma once

// Int operators between int locals and literals, read without evaluating
// either as a node, and the binding and store tests the tree walk and the
// compiled bodies share. Inline so that hot paths reach them without a call.

#include <bit>
#include <cmath>
#include <limits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "script/runtime/runtime.h"

namespace halvren::script::runtime::leaf {

inline ScriptValue intValue(std::int32_t v) { return ScriptValue::ofInt(v); }

// A value copied as its three words: read just after it was stored word by
// word, a wider load would wait for the stores to reach the cache.
[[gnu::always_inline]] inline void copyWords(ScriptValue& to, const ScriptValue& from) {
    static_assert(sizeof(ScriptValue) == 24 && std::is_trivially_copyable_v<ScriptValue>);
    const auto* source = reinterpret_cast<const char*>(&from);
    auto* target = reinterpret_cast<char*>(&to);
    // Spelt out: as a loop it stays one.
    std::uint64_t low, high, kind;
    std::memcpy(&low, source, sizeof low);
    std::memcpy(&high, source + 8, sizeof high);
    std::memcpy(&kind, source + 16, sizeof kind);
    __asm__("" : "+r"(low), "+r"(high), "+r"(kind));
    std::memcpy(target, &low, sizeof low);
    std::memcpy(target + 8, &high, sizeof high);
    std::memcpy(target + 16, &kind, sizeof kind);
}

// 32-bit int arithmetic that wraps, with the division rules of the language
// (add 0, sub 1, mul 2, div 3).
inline std::int32_t intArith(int op, std::int32_t a, std::int32_t b) {
    auto ua = static_cast<std::uint32_t>(a);
    auto ub = static_cast<std::uint32_t>(b);
    switch (op) {
        case 0: return static_cast<std::int32_t>(ua + ub);
        case 1: return static_cast<std::int32_t>(ua - ub);
        case 2: return static_cast<std::int32_t>(ua * ub);
        default:
            if (b == 0) return 0;
            if (b == -1) return static_cast<std::int32_t>(0u - ua);
            return a / b;
    }
}

// lt 6, le 7, gt 8, ge 9.
inline bool compareInts(int op, std::int32_t a, std::int32_t b) {
    switch (op) {
        case 6: return a < b;
        case 7: return a <= b;
        case 8: return a > b;
        default: return a >= b;
    }
}

inline float floatArith(int op, float a, float b) {
    switch (op) {
        case 0: return a + b;
        case 1: return a - b;
        case 2: return a * b;
        default: return a / b;
    }
}

// lt 6, le 7, gt 8, ge 9; le is ge with the operands swapped, so NaN makes
// lt false and the others true.
inline bool compareFloats(int op, float a, float b) {
    switch (op) {
        case 6: return a < b;
        case 7: return !(b < a) || std::isnan(a) || std::isnan(b);
        case 8: return !(a <= b);
        default: return !(a < b);
    }
}

// A float into a value: where it holds a float already, its number alone
// (a float's other payload bytes are zero), so that the next narrow read of
// it never waits on a wide store.
[[gnu::always_inline]] inline void storeFloat(ScriptValue& value, float number) {
    if (value.kind == ValueKind::float_) value.payload.f = number;
    else value = ScriptValue::ofFloat(number);
}

// Any operator of two numbers of which one at least is a float, as the
// general evaluation answers it in .hvs code; false for other operands.
[[gnu::always_inline]] inline bool floatAnswer(BinaryOp op, const ScriptValue& x, const ScriptValue& y, ScriptValue& out) {
    const auto number = [](const ScriptValue& v) { return v.kind == ValueKind::int_ || v.kind == ValueKind::float_; };
    if (!number(x) || !number(y)) return false;
    const float a = x.kind == ValueKind::int_ ? static_cast<float>(x.payload.i) : x.payload.f;
    const float b = y.kind == ValueKind::int_ ? static_cast<float>(y.payload.i) : y.payload.f;
    switch (op) {
        case BinaryOp::add:
        case BinaryOp::sub:
        case BinaryOp::mul:
        case BinaryOp::div: storeFloat(out, floatArith(static_cast<int>(op), a, b)); return true;
        case BinaryOp::eq: out = ScriptValue::ofBool(a == b); return true;
        case BinaryOp::ne: out = ScriptValue::ofBool(a != b); return true;
        case BinaryOp::mod: out = ScriptValue::ofFloat(b == 0.0f ? std::numeric_limits<float>::quiet_NaN() : std::fmod(a, b)); return true;
        default: out = ScriptValue::ofBool(compareFloats(static_cast<int>(op), a, b)); return true;
    }
}

// The truth of floatAnswer's answer without making the value: a condition
// then never reads back a value it has just stored.
[[gnu::always_inline]] inline bool floatTruth(BinaryOp op, const ScriptValue& x, const ScriptValue& y, bool& truth) {
    const auto number = [](const ScriptValue& v) { return v.kind == ValueKind::int_ || v.kind == ValueKind::float_; };
    if (!number(x) || !number(y)) return false;
    const float a = x.kind == ValueKind::int_ ? static_cast<float>(x.payload.i) : x.payload.f;
    const float b = y.kind == ValueKind::int_ ? static_cast<float>(y.payload.i) : y.payload.f;
    switch (op) {
        case BinaryOp::add:
        case BinaryOp::sub:
        case BinaryOp::mul:
        case BinaryOp::div: {
            const float answer = floatArith(static_cast<int>(op), a, b);
            truth = answer != 0.0f || std::isnan(answer);
            return true;
        }
        case BinaryOp::eq: truth = a == b; return true;
        case BinaryOp::ne: truth = a != b; return true;
        // NaN (a zero divisor's answer too) is true.
        case BinaryOp::mod: truth = b == 0.0f || std::fmod(a, b) != 0.0f; return true;
        default: truth = compareFloats(static_cast<int>(op), a, b); return true;
    }
}

// Reading either leaf has no effect, so a miss costs nothing to redo.
inline bool leafInt(const CallFrame& frame, const ExprNode* node, std::int32_t& out) {
    if (node->kind == ExprKind::local) {
        const std::uint16_t slot = node->ops.local.slot;
        if (slot >= frame.localCount || frame.locals[slot].value.kind != ValueKind::int_) return false;
        out = frame.locals[slot].value.payload.i;
        return true;
    }
    if (node->kind == ExprKind::literal && node->ops.literal.kind == ValueKind::int_) {
        out = node->ops.literal.payload.i;
        return true;
    }
    return false;
}

// An int operator's answer before it becomes a value: an int, or a truth
// (an int 0/1 in classic code) when `truth` is set.
struct LeafAnswer {
    std::int32_t number;
    bool truth;
};

inline bool inClassicFrame(const CallFrame& frame) {
    return frame.function != nullptr && !frame.function->script;
}

// Any operator of two ints, as the general evaluation answers it in .hvs
// code.
[[gnu::always_inline]] inline LeafAnswer intAnswer(BinaryOp op, std::int32_t a, std::int32_t b) {
    switch (op) {
        case BinaryOp::add:
        case BinaryOp::sub:
        case BinaryOp::mul:
        case BinaryOp::div: return {intArith(static_cast<int>(op), a, b), false};
        case BinaryOp::mod: return {b == 0 || b == -1 ? 0 : a % b, false};
        case BinaryOp::lt:
        case BinaryOp::le:
        case BinaryOp::gt:
        case BinaryOp::ge: return {compareInts(static_cast<int>(op), a, b) ? 1 : 0, true};
        case BinaryOp::eq: return {a == b ? 1 : 0, true};
        case BinaryOp::ne: return {a != b ? 1 : 0, true};
    }
    return {0, false};
}

// An int operator between two int leaves, as the general evaluation would
// answer it, leaving the frame's line where evaluating the operands would.
[[gnu::always_inline]] inline bool leafIntAnswer(CallFrame& frame, const BinaryOps& ops, LeafAnswer& out) {
    std::int32_t a, b;
    if (!leafInt(frame, ops.left, a) || !leafInt(frame, ops.right, b)) return false;
    frame.line = ops.right->line;
    out = intAnswer(ops.op, a, b);
    if (inClassicFrame(frame)) out.truth = false;
    return true;
}

[[gnu::always_inline]] inline ScriptValue valueOfAnswer(const LeafAnswer& answer) {
    return answer.truth ? ScriptValue::ofBool(answer.number != 0) : ScriptValue::ofInt(answer.number);
}

inline bool leafIntBinary(CallFrame& frame, const BinaryOps& ops, ScriptValue& out) {
    LeafAnswer answer;
    if (!leafIntAnswer(frame, ops, answer)) return false;
    out = valueOfAnswer(answer);
    return true;
}

// Whether evaluation may take the leaf path here: under the same nesting
// and stack limits as the general evaluation.
inline bool leafAllowed(const ScriptRuntime& runtime) {
    if (runtime.evalNesting >= kMaxEvalNesting) return false;
    if (runtime.evalNesting > 0) {
        const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        if (runtime.stackBase > here && runtime.stackBase - here > kMaxEvalStack) return false;
    }
    return true;
}

// A literal or a local, answered as evalExpr answers it; false for any
// other node.
inline bool simpleValue(CallFrame& frame, const ExprNode* node, ScriptValue& out) {
    if (node->kind == ExprKind::literal) {
        frame.line = node->line;
        out = node->ops.literal;
        return true;
    }
    if (node->kind == ExprKind::local) {
        frame.line = node->line;
        const std::uint16_t slot = node->ops.local.slot;
        out = slot < frame.localCount ? frame.locals[slot].value : ScriptValue::nil();
        return true;
    }
    return false;
}

// A binary node between int leaves, under the same nesting and stack limits
// as the general evaluation.
[[gnu::always_inline]] inline bool evalLeafIntBinary(ScriptRuntime& runtime, CallFrame& frame, const ExprNode* node,
                                                    ScriptValue& out) {
    if (node->kind != ExprKind::binary || !leafAllowed(runtime)) return false;
    return leafIntBinary(frame, node->ops.binary, out);
}

}  // namespace halvren::script::runtime::leaf

namespace halvren::script::runtime {

// `a + b` of two texts as evalBinaryOp makes it, straight into `out` (which
// may hold either text); false with the byte budget's fault in the runtime.
bool joinTexts(ScriptRuntime& runtime, CallFrame& frame, std::string_view head, std::string_view tail,
               ScriptValue& out);

// Whether a positional argument binds unchanged: no conversion by the
// parameter's kind and no declared type to test.
inline bool takesAsIs(const ScriptParam& param, const ScriptValue& value) {
    if (param.typeRef != nullptr && param.typeRef->kind != 0) return false;
    switch (param.kind) {
        case VarKind::any: return true;
        case VarKind::int_: return value.kind == ValueKind::int_;
        case VarKind::bool_: return value.kind == ValueKind::bool_;
        case VarKind::float_: return value.kind == ValueKind::float_;
        default: return false;
    }
}

// Field by field: a whole-record store built on the stack first makes the
// copy wait for its narrow writes. The value word by word, as it may just
// have been stored so; the kind and the set flag in one store, as the
// compiled bodies read them as one.
inline void fillLocal(LocalSlot& local, const ScriptValue& value, VarKind kind) {
    static_assert(offsetof(LocalSlot, set) == offsetof(LocalSlot, kind) + 1 && sizeof(bool) == 1 &&
                  sizeof(VarKind) == 1 && std::endian::native == std::endian::little);
    leaf::copyWords(local.value, value);
    const std::uint16_t word = 0x100 | static_cast<std::uint16_t>(kind);
    std::memcpy(&local.kind, &word, sizeof word);
}

// A value an object variable of that kind takes as it is: no text to copy,
// no list or map to clone, no conversion.
inline bool storesPlain(VarKind kind, const ScriptValue& value) {
    switch (value.kind) {
        case ValueKind::int_: return kind == VarKind::any || kind == VarKind::int_;
        case ValueKind::float_: return kind == VarKind::any || kind == VarKind::float_;
        case ValueKind::bool_: return kind == VarKind::any || kind == VarKind::bool_;
        case ValueKind::nil:
        case ValueKind::object: return kind == VarKind::any;
        default: return false;
    }
}

// The parameters of the frame's function bound as invokeFunction binds them:
// plain positional values here, the rest by bindParameter.
inline Status bindParameters(ScriptRuntime& runtime, CallFrame& frame, const ScriptValue* args, std::uint32_t count,
                             const NamedValue* named, std::uint32_t namedCount) {
    const ScriptFunction& function = *frame.function;
    for (std::uint32_t i = 0; i < function.params.count; ++i) {
        const ScriptParam& param = function.params[i];
        const ScriptValue* given = i < count ? &args[i] : nullptr;
        if (given != nullptr && namedCount == 0 && takesAsIs(param, *given)) {
            if (param.slot < frame.localCount) fillLocal(frame.locals[param.slot], *given, param.kind);
            continue;
        }
        HV_TRY(bindParameter(runtime, frame, param, given, named, namedCount));
    }
    return {};
}

// An untyped or int local given an int: nothing to convert.
inline bool storesAsIs(const LocalSlot& local, const ScriptValue& value) {
    return local.set && (local.kind == VarKind::any || (local.kind == VarKind::int_ && value.kind == ValueKind::int_));
}

// `+=`/`-=` of an int to an int variable of the object itself, as
// storeAssignment would store it; false, with nothing done, otherwise.
inline bool addToOwnInt(CallFrame& frame, const AssignOps& assign, const ScriptValue& value) {
    if (assign.targetKind != AssignTarget::name || assign.op == AssignOp::set || value.kind != ValueKind::int_ ||
        frame.self == nullptr)
        return false;
    VarSlot* found = frame.self->vars.slotOf(assign.target.name.symbol, assign.target.name.slotHint);
    if (found == nullptr) return false;
    VarSlot& slot = *found;
    if (slot.value.kind != ValueKind::int_ || (slot.kind != VarKind::int_ && slot.kind != VarKind::any)) return false;
    const auto a = static_cast<std::uint32_t>(slot.value.payload.i);
    const auto b = static_cast<std::uint32_t>(value.payload.i);
    slot.value = leaf::intValue(static_cast<std::int32_t>(assign.op == AssignOp::add ? a + b : a - b));
    return true;
}

// `=` of a value that needs no copy and no conversion to a variable of the
// object or its host, as storeAssignment would store it; false, with
// nothing done, otherwise.
inline bool setOwnPlain(CallFrame& frame, const AssignOps& assign, const ScriptValue& value) {
    if (assign.targetKind != AssignTarget::name || assign.op != AssignOp::set || frame.self == nullptr) return false;
    const NameOps& name = assign.target.name;
    ScriptObject* object = frame.self;
    VarSlot* slot = object->vars.slotOf(name.symbol, name.slotHint);
    if (slot == nullptr && object->host != nullptr) slot = object->host->vars.slotOf(name.symbol, name.slotHint);
    if (slot == nullptr || !storesPlain(slot->kind, value)) return false;
    slot->value = value;
    return true;
}

}  // namespace halvren::script::runtime
