/*
 * Evaluates expression trees to script values and holds the operators, lookups and trait tests
 * they use. evalExpr answers simple leaves at once, checks the depth, and hands other nodes to
 * helpers that evaluate their operands through evalExpr and combine the values. Arithmetic and
 * orderings of both script dialects meet in applyClassicOp; applyBinaryOp turns its orderings into
 * bools, and truthValue turns them back into 1 or 0 for classic frames. Joined texts, lists and
 * maps are made in runtime.scratch. Errors travel back as Results, and a script fault without a
 * place gets one on the way out of a call.
 */
#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "base/text.h"
#include "script/runtime/leaf_ops.h"
#include "script/registry.h"
#include "script/runtime/runtime.h"
#include "script/traits.h"

namespace halvren::script::runtime {

// A classic function sees truth as the ints 1 and 0. Without a frame or a function the answer is a
// bool.
ScriptValue truthValue(const CallFrame* frame, bool truth) {
    if (frame != nullptr && frame->function != nullptr && !frame->function->script) return ScriptValue::ofInt(truth ? 1 : 0);
    return ScriptValue::ofBool(truth);
}

void countUnknownName(ScriptRuntime& runtime, std::string_view name) {
    try {
        ++runtime.unknownNames[std::string(name)];
    } catch (const std::bad_alloc&) {
        // A count that cannot be kept is only a lost statistic.
    }
}

// Text, nil, objects, maps and lists count as 0, even the text "12"; ClassicOp::neg reads digits
// through textAsClassicInt instead.
std::int32_t classicIntOfValue(const ScriptValue& value) {
    switch (value.kind) {
        case ValueKind::int_: return value.payload.i;
        case ValueKind::float_: return floatAsInt(value.payload.f);
        case ValueKind::bool_: return value.payload.b ? 1 : 0;
        default: return 0;
    }
}

namespace {

bool isNumber(const ScriptValue& v) { return v.kind == ValueKind::int_ || v.kind == ValueKind::float_; }
// The value must be a number: for any other kind the float payload is read unchecked. Ints beyond
// 24 bits are rounded, so 16777217 becomes 16777216.
float asFloat(const ScriptValue& v) { return v.kind == ValueKind::int_ ? static_cast<float>(v.payload.i) : v.payload.f; }

using leaf::compareInts;
using leaf::intArith;

using leaf::compareFloats;
using leaf::floatArith;

// The table is indexed by the enumerator's number, so its order has to follow BinaryOp.
std::string_view binaryOpName(BinaryOp op) {
    static constexpr std::string_view kNames[] = {"add", "sub", "mul", "div", "eq", "ne", "lt", "le", "gt", "ge", "mod"};
    return kNames[static_cast<int>(op)];
}

// Reads an optional sign and decimal digits between spaces. Anything else gives 0 and no partial
// number: " -12 " is -12, but "1.5", "12a" and "- 3" are 0.
std::int32_t textAsClassicInt(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return 0;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
        // Lets 2147483648 through because a minus sign may still make it the smallest int. Leaving
        // at once beyond that also keeps `value` from overflowing on a long run of digits.
        if (value > 2147483648LL) return 0;
    }
    if (negative) value = -value;
    // Without a minus sign 2147483648 does not fit an int, so it gives 0 like any larger number.
    if (value > 2147483647LL) return 0;
    return static_cast<std::int32_t>(value);
}

}  // namespace

// Values of different kinds are unequal, except that an int and a float are compared as numbers: 1
// equals 1.0. No pair of kinds faults, which is why evalBinaryOp lets eq and ne through unchecked.
bool valuesEqual(const ScriptValue& a, const ScriptValue& b) {
    if (isNumber(a) && isNumber(b)) {
        if (a.kind == ValueKind::int_ && b.kind == ValueKind::int_) return a.payload.i == b.payload.i;
        // The int is rounded to a float here, so 16777217 equals 16777216.0. A NaN is unequal to
        // everything, itself included.
        return asFloat(a) == asFloat(b);
    }
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case ValueKind::string: return a.payload.s == b.payload.s;
        case ValueKind::nil: return true;
        case ValueKind::bool_: return a.payload.b == b.payload.b;
        case ValueKind::object: return a.payload.object == b.payload.object;
        case ValueKind::map: return a.payload.map == b.payload.map;
        // Lists are equal when they are the same items in memory, not when their contents agree:
        // two lists built apart from the same numbers differ. Two empty lists with null items are
        // equal.
        case ValueKind::list: return a.payload.list.items == b.payload.list.items && a.payload.list.count == b.payload.list.count;
        default: return false;
    }
}

// Does not fault for any kinds. One float operand makes arithmetic and orderings run in float,
// otherwise both sides are taken as ints. eq and ne go through ints even for floats, so two floats
// that floatAsInt maps to the same int are equal here.
ScriptValue applyClassicOp(ClassicOp op, const ScriptValue& left, const ScriptValue& right) {
    // The leaf functions take the operation as this number, so the enumerators must keep their
    // values.
    const int code = static_cast<int>(op);
    const bool anyFloat = left.kind == ValueKind::float_ || right.kind == ValueKind::float_;
    switch (op) {
        case ClassicOp::add:
        case ClassicOp::sub:
        case ClassicOp::mul:
        case ClassicOp::div:
            if (anyFloat) return ScriptValue::ofFloat(floatArith(code, valueAsFloat(left), valueAsFloat(right)));
            return ScriptValue::ofInt(intArith(code, classicIntOfValue(left), classicIntOfValue(right)));
        case ClassicOp::eq: return ScriptValue::ofInt(classicIntOfValue(left) == classicIntOfValue(right) ? 1 : 0);
        case ClassicOp::ne: return ScriptValue::ofInt(classicIntOfValue(left) != classicIntOfValue(right) ? 1 : 0);
        case ClassicOp::lt:
        case ClassicOp::le:
        case ClassicOp::gt:
        case ClassicOp::ge: {
            bool truth = anyFloat ? compareFloats(code, valueAsFloat(left), valueAsFloat(right))
                                  : compareInts(code, classicIntOfValue(left), classicIntOfValue(right));
            return ScriptValue::ofInt(truth ? 1 : 0);
        }
        // Both operands were evaluated before this point, so there is no short circuit as in
        // evalLogical.
        case ClassicOp::and_: return ScriptValue::ofInt(classicIntOfValue(left) != 0 && classicIntOfValue(right) != 0 ? 1 : 0);
        case ClassicOp::or_: return ScriptValue::ofInt(classicIntOfValue(left) != 0 || classicIntOfValue(right) != 0 ? 1 : 0);
        case ClassicOp::neg:
            switch (left.kind) {
                case ValueKind::float_: return ScriptValue::ofFloat(-left.payload.f);
                // Code 1 is sub, so this is 0 minus the value, and negation handles overflow as
                // subtraction does.
                case ValueKind::int_: return ScriptValue::ofInt(intArith(1, 0, left.payload.i));
                // A true counts as 1, so its negation is -1.
                case ValueKind::bool_: return ScriptValue::ofInt(left.payload.b ? -1 : 0);
                case ValueKind::string: return ScriptValue::ofInt(intArith(1, 0, textAsClassicInt(left.payload.s)));
                default: return ScriptValue::ofInt(0);
            }
        case ClassicOp::not_: return ScriptValue::ofInt(classicIntOfValue(left) == 0 ? 1 : 0);
        case ClassicOp::truthy: return ScriptValue::ofInt(classicIntOfValue(left) != 0 ? 1 : 0);
    }
    return ScriptValue::ofInt(0);
}

// Gives the truth of comparisons as bools, whatever the dialect; evalBinaryOp then fits them to
// the frame. It does not check kinds itself, so callers have to rule out what an operation cannot
// take.
ScriptValue applyBinaryOp(BinaryOp op, const ScriptValue& left, const ScriptValue& right) {
    const int code = static_cast<int>(op);
    switch (op) {
        // Goes through valuesEqual and not ClassicOp::eq, which would count any two texts as equal
        // because both are 0 as ints.
        case BinaryOp::eq: return ScriptValue::ofBool(valuesEqual(left, right));
        case BinaryOp::ne: return ScriptValue::ofBool(!valuesEqual(left, right));
        case BinaryOp::add:
        case BinaryOp::sub:
        case BinaryOp::mul:
        case BinaryOp::div:
            // The cast by number needs add to div, and lt to ge below, to have the same values in
            // BinaryOp and ClassicOp. A new enumerator in the middle of either would select
            // another operation.
            return applyClassicOp(static_cast<ClassicOp>(code), left, right);
        case BinaryOp::lt:
        case BinaryOp::le:
        case BinaryOp::gt:
        case BinaryOp::ge:
            // The classic ordering answers with an int, 1 or 0, so payload.i can be read directly.
            return ScriptValue::ofBool(applyClassicOp(static_cast<ClassicOp>(code), left, right).payload.i != 0);
        case BinaryOp::mod: {
            // Both operands must be numbers by now, as the payloads are read without a test.
            if (left.kind == ValueKind::float_ || right.kind == ValueKind::float_) {
                float b = asFloat(right);
                if (b == 0.0f) return ScriptValue::ofFloat(std::numeric_limits<float>::quiet_NaN());
                // fmod gives the remainder the sign of the dividend: -7.5 mod 2 is -1.5.
                return ScriptValue::ofFloat(std::fmod(asFloat(left), b));
            }
            std::int32_t a = left.payload.i, b = right.payload.i;
            // A remainder by 0 is undefined in C++, and so is that of the smallest int by -1,
            // whose quotient does not fit. Any int leaves 0 by -1, so that answer is exact; by 0
            // the result is set to 0.
            if (b == 0 || b == -1) return ScriptValue::ofInt(0);
            // The sign follows the dividend here too: -7 mod 3 is -1.
            return ScriptValue::ofInt(a % b);
        }
    }
    return ScriptValue::nil();
}

// On false a fault is already recorded and `out` is unchanged, so the caller only has to return
// the error. The budget is tested before any memory is taken.
bool joinTexts(ScriptRuntime& runtime, CallFrame& frame, std::string_view head, std::string_view tail,
               ScriptValue& out) {
    const std::size_t size = head.size() + tail.size();
    if (size == 0) {
        out = ScriptValue::ofString({});
        return true;
    }
    // reserveScriptBytes's test, in line: a Status returned costs a stall.
    const std::uint64_t held = runtime.scratch.bytesUsed() + runtime.arena.bytesUsed() + runtime.variableTextBytes +
                               runtime.retiredTextBytes;
    // The first test keeps `byteBudget - size` from wrapping below zero, and subtracting avoids a
    // sum that could overflow. With a budget of 100 and a size of 20, 80 bytes held still pass and
    // 81 do not.
    if (size > runtime.byteBudget || held > runtime.byteBudget - size) {
        scriptFault(runtime, &frame, "script used too much memory");
        return false;
    }
    // `a + b + c`: where the first join's text is the latest record, the
    // second takes its place and its length again, so that the text is
    // made once and the bytes count as a fresh copy would.
    char* made;
    // A change in bytesUsed is how this learns whether giveBack really took the head back; when it
    // was not the latest record the count stays the same.
    const std::size_t before = runtime.scratch.bytesUsed();
    runtime.scratch.giveBack(head.data(), head.size());
    if (runtime.scratch.bytesUsed() != before) {
        // For a head of 5 bytes and a tail of 3 this asks for 13: the 5 just given back and the 8
        // of a fresh copy. The text itself uses only the first 8.
        made = static_cast<char*>(runtime.scratch.allocate(head.size() + size, 1));
        // In the same place the head's bytes are already there. They are not changed, so values
        // that still view the shorter text keep reading it.
        if (made != head.data()) std::copy(head.begin(), head.end(), made);
    } else {
        made = static_cast<char*>(runtime.scratch.allocate(size, 1));
        std::copy(head.begin(), head.end(), made);
    }
    std::copy(tail.begin(), tail.end(), made + head.size());
    out = ScriptValue::ofString(std::string_view(made, size));
    return true;
}

// eq and ne take any kinds and add joins two strings; every other case needs two numbers. Thus
// `true + 1` faults here, although applyClassicOp alone would count it as 2. The fault's text is
// the left value, the operation's name and the right value.
Result<ScriptValue> evalBinaryOp(ScriptRuntime& runtime, CallFrame& frame, BinaryOp op, const ScriptValue& left,
                                 const ScriptValue& right) {
    if (op != BinaryOp::eq && op != BinaryOp::ne && !(isNumber(left) && isNumber(right))) {
        if (op == BinaryOp::add && left.kind == ValueKind::string && right.kind == ValueKind::string) {
            ScriptValue joined;
            if (!joinTexts(runtime, frame, left.payload.s, right.payload.s, joined)) return Error::ScriptFault;
            return joined;
        }
        std::string message;
        writeValue(message, left);
        message += ' ';
        message += binaryOpName(op);
        message += ' ';
        writeValue(message, right);
        return scriptFault(runtime, &frame, message);
    }
    ScriptValue result = applyBinaryOp(op, left, right);
    // Comparisons come back as bools and are turned into 1 or 0 where the frame belongs to a
    // classic function.
    if (result.kind == ValueKind::bool_) return truthValue(&frame, result.payload.b);
    return result;
}

namespace {

// No needed roles means any host will do; otherwise one shared bit is enough. Needed roles 3 and a
// host mask of 2 pass.
bool evaluateRoleAllows(const ScriptObject& host, const ScriptObject& component) {
    return component.neededRoles == 0 || (component.neededRoles & host.roleMask) != 0;
}

std::string_view hostKindOf(ScriptRuntime& runtime, const ScriptObject& object) {
    if (runtime.hostKind != nullptr) return runtime.hostKind(runtime.hostKindContext, object);
    return "object";
}

// The host kind named `kind` is `trait` or derives from it.
bool hostKindIsA(const FoundationTables& tables, std::string_view kind, std::string_view trait, int depth = 0) {
    // Ends the climb if supertraits form a ring. Depths 0 to 32 are looked at.
    if (depth > 32) return false;
    for (const TraitRecord& record : tables.traits) {
        if (record.hostKind.empty() || record.hostKind != kind) continue;
        if (record.name == trait) return true;
        if (!record.supertrait.empty()) {
            // The climb goes from host kind to host kind, so a parent without one ends it.
            // valueIsTrait asks only about traits that have a host kind.
            const TraitRecord* parent = tables.findTrait(record.supertrait);
            if (parent != nullptr && !parent->hostKind.empty() && hostKindIsA(tables, parent->hostKind, trait, depth + 1))
                return true;
        }
        // The first record with this host kind decides; later records of the same kind are not
        // tried.
        return false;
    }
    return false;
}

// The set is four words of 64 bits: bit 70 is bit 6 of word 1. The bound is tested first so that
// no word past the set is read.
bool methodBit(const std::array<std::uint64_t, 4>& set, std::size_t bit) {
    return bit < kMethodSetBits && ((set[bit / 64] >> (bit % 64)) & 1u) != 0;
}

}  // namespace

// Layouts are found by the address of the declaration, so a copy of it would not be found. Callers
// must expect null, also when there is no registry.
const ComponentLayout* componentLayoutOf(const ScriptRuntime& runtime, const ComponentDecl& declaration) {
    if (runtime.registry == nullptr) return nullptr;
    auto found = runtime.registry->componentLayouts.find(&declaration);
    return found != runtime.registry->componentLayouts.end() ? found->second : nullptr;
}

// Asks only about the object's own class; valueIsTrait adds its components. A component reference
// is compared by class name, and `any` is false here because valueIsTrait answers it beforehand.
bool objectImplements(ScriptRuntime& runtime, ScriptObject& object, const TraitRef& ref) {
    const ScriptClass* cls = object.cls;
    if (cls == nullptr) return false;
    if (ref.kind == TraitRefKind::component) return cls->className == ref.name;
    if (ref.kind == TraitRefKind::any) return false;
    // Answers are cached in the class itself, by declaration address or by name, which needs the
    // const taken away. Nothing here clears them, so they hold only while the component's layout
    // stays as it is.
    auto* mutableClass = const_cast<ScriptClass*>(cls);
    if (ref.kind == TraitRefKind::declaration) {
        auto cached = mutableClass->implementsDeclaration.find(ref.declaration);
        if (cached != mutableClass->implementsDeclaration.end()) return cached->second;
    } else {
        auto cached = mutableClass->implementsNamed.find(std::string(ref.name));
        if (cached != mutableClass->implementsNamed.end()) return cached->second;
    }
    // Remains false for a class without a component or layout, and that answer is cached like any
    // other.
    bool found = false;
    if (cls->component != nullptr) {
        if (const ComponentLayout* layout = componentLayoutOf(runtime, *cls->component)) {
            for (const TraitRef& entry : layout->closure) {
                if (ref.kind == TraitRefKind::declaration && entry.kind == TraitRefKind::declaration &&
                    entry.declaration == ref.declaration)
                    found = true;
                if (ref.kind == TraitRefKind::named && entry.kind == TraitRefKind::named && entry.name == ref.name)
                    found = true;
            }
        }
    }
    try {
        if (ref.kind == TraitRefKind::declaration) mutableClass->implementsDeclaration.emplace(ref.declaration, found);
        else mutableClass->implementsNamed.emplace(std::string(ref.name), found);
    } catch (const std::bad_alloc&) {
        // Only the cache is lost.
    }
    return found;
}

// `any` accepts every value, nil included; otherwise a value that gives no object is refused.
// Named traits are tried against the foundation tables first, then the object's own class, then
// the components its roles allow.
bool valueIsTrait(ScriptRuntime& runtime, const ScriptValue& value, const TraitRef& ref) {
    if (ref.kind == TraitRefKind::any) return true;
    ScriptObject* object = objectOfValue(value);
    if (object == nullptr) return false;
    if (ref.kind == TraitRefKind::named) {
        const FoundationTables& tables = runtime.foundationTables();
        if (const TraitRecord* trait = tables.findTrait(ref.name)) {
            // A role is settled here for good. A mark or a host kind can only add a yes: when it
            // does not match, the declared traits below are still tried.
            if (trait->kind == TraitKind::role) {
                // A component is judged by the roles of its host, an object without a host by its
                // own.
                const ScriptObject& holder = object->host != nullptr ? *object->host : *object;
                std::uint8_t bit = trait->name == "Enemy" ? 2 : 1;
                return (holder.roleMask & bit) != 0;
            }
            if (trait->kind == TraitKind::mark) {
                std::size_t bit = 0;
                for (std::size_t i = 0; i < tables.bitNames.size(); ++i)
                    if (tables.bitNames[i] == trait->name) {
                        bit = i;
                        break;
                    }
                if (methodBit(object->methodSet, bit)) return true;
            } else if (!trait->hostKind.empty()) {
                if (hostKindIsA(tables, hostKindOf(runtime, *object), trait->name)) return true;
            }
        }
    }
    if (objectImplements(runtime, *object, ref)) return true;
    // One component that implements the trait makes the whole object count, but only if the
    // object's roles let that component act.
    for (ScriptObject* component : object->components)
        if (evaluateRoleAllows(*object, *component) && objectImplements(runtime, *component, ref)) return true;
    return false;
}

// There are three outcomes: an object, a fault for a value of another kind, and success with null.
// Callers have to test for null before using the pointer.
Result<ScriptObject*> expectObject(ScriptRuntime& runtime, CallFrame& frame, const ScriptValue& value) {
    if (value.kind == ValueKind::object) return objectOfValue(value);  // none for a placeholder
    std::string message;
    writeValue(message, value);
    message += " is no object";
    return scriptFault(runtime, &frame, message);
}

// Passes the result on unchanged. Only script faults are placed; other errors, such as
// StackOverflow, go through as they are.
Result<ScriptValue> placedAtCaller(ScriptRuntime& runtime, const CallFrame& frame, Result<ScriptValue> result) {
    if (!result && result.error() == Error::ScriptFault) placeFaultAtCaller(runtime, frame);
    return result;
}

// A fault that already has a line or a source keeps it, so as it passes outwards through nested
// calls the innermost known place wins.
void placeFaultAtCaller(ScriptRuntime& runtime, const CallFrame& frame) {
    if (runtime.fault.line != 0 || !runtime.fault.source.empty()) return;
    if (frame.function != nullptr) runtime.fault.source = std::string(frame.function->sourceFile);
    runtime.fault.line = frame.line;
}

// Drops the type in front of the last `::` when the registry knows it with tag 1, under its full
// name or the end of it. With `game::Kind` registered so, `Kind::Fast` gives `Fast`. A name whose
// prefix is unknown comes back whole.
std::string_view qualifiedNameText(ScriptRuntime& runtime, std::string_view name) {
    if (name.size() < 2) return name;
    std::size_t split = name.rfind("::");
    if (split == std::string_view::npos || split == 0) return name;
    std::string_view prefix = name.substr(0, split);
    std::string_view rest = name.substr(split + 2);
    if (runtime.registry == nullptr) return name;
    const auto& types = runtime.registry->types;
    auto exact = types.find(std::string(prefix));
    if (exact != types.end() && exact->second.tag == 1) return rest;
    for (const auto& [qualified, type] : types) {
        // At least one character and the `::` must stand before the prefix. This also keeps the
        // subtraction in the next test from going below zero.
        if (type.tag != 1 || qualified.size() <= prefix.size() + 2) continue;
        // The `::` right before the match makes it end on a whole name: `game::SubKind` ends with
        // `Kind` but must not pass for it.
        if (text::endsWith(qualified, prefix) && std::string_view(qualified).substr(qualified.size() - prefix.size() - 2, 2) == "::")
            return rest;
    }
    return name;
}

namespace {

Error faultOfValue(ScriptRuntime& runtime, CallFrame& frame, std::string_view before, const ScriptValue& value,
                   std::string_view after) {
    std::string message(before);
    writeValue(message, value);
    message += after;
    return scriptFault(runtime, &frame, message);
}

// Tries a local that has been set, the object's variable, the object's own name for `this`, and
// then an object of that name. A local not yet set falls through to the variable. An unknown name
// is counted and gives 0 without a fault. Being out of line, this and the helpers below keep their
// locals out of evalExpr's frame, which recursion repeats.
[[gnu::noinline]] Result<ScriptValue> evalClassicName(ScriptRuntime& runtime, CallFrame& frame, const ClassicNameOps& ops) {
    if (ops.hasLocal && ops.slot < frame.localCount && frame.locals[ops.slot].set) return frame.locals[ops.slot].value;
    if (frame.self != nullptr)
        if (VarSlot* slot = findObjectVariable(*frame.self, ops.symbol)) return slot->value;
    if (ops.isThis && frame.self != nullptr) return ScriptValue::ofString(frame.self->name);
    if (ScriptObject* object = objectByName(runtime, ops.name)) return ScriptValue::ofString(object->name);
    countUnknownName(runtime, ops.name);
    return ScriptValue::ofInt(0);
}

// Arguments past the second are not evaluated, and a missing one is passed on as a default
// ScriptValue.
[[gnu::noinline]] Result<ScriptValue> evalClassicOp(ScriptRuntime& runtime, CallFrame& frame, const ClassicOpOps& ops) {
    ScriptValue values[2];
    const std::uint32_t count = ops.args.count < 2 ? ops.args.count : 2;
    // Runs from the last operand to the first, so the right side's calls take effect before the
    // left side's. evalBinary goes the other way, and swapping either would change what scripts
    // see.
    for (std::uint32_t i = count; i-- > 0;) {
        HV_TRY_ASSIGN(values[i], evalExpr(runtime, frame, ops.args[i]));
    }
    return applyClassicOp(ops.op, values[0], values[1]);
}

[[gnu::noinline]] Result<ScriptValue> evalUnary(ScriptRuntime& runtime, CallFrame& frame, const UnaryOps& ops) {
    HV_TRY_ASSIGN(ScriptValue value, evalExpr(runtime, frame, ops.operand));
    return unaryValue(runtime, frame, ops.op, value);
}

[[gnu::noinline]] Result<ScriptValue> evalBinary(ScriptRuntime& runtime, CallFrame& frame, const BinaryOps& ops) {
    HV_TRY_ASSIGN(ScriptValue left, evalExpr(runtime, frame, ops.left));
    HV_TRY_ASSIGN(ScriptValue right, evalExpr(runtime, frame, ops.right));
    // Has to answer as evalBinaryOp would for the same two ints; `answer.truth` marks comparisons,
    // whose result depends on the frame's dialect.
    if (left.kind == ValueKind::int_ && right.kind == ValueKind::int_) {
        // The common case without the general checks.
        const leaf::LeafAnswer answer = leaf::intAnswer(ops.op, left.payload.i, right.payload.i);
        return answer.truth ? truthValue(&frame, answer.number != 0) : leaf::intValue(answer.number);
    }
    return evalBinaryOp(runtime, frame, ops.op, left, right);
}

// The answer is a truth value and never the operand itself.
[[gnu::noinline]] Result<ScriptValue> evalLogical(ScriptRuntime& runtime, CallFrame& frame, const LogicalOps& ops) {
    HV_TRY_ASSIGN(ScriptValue left, evalExpr(runtime, frame, ops.left));
    bool truth = truthOfValue(left);
    // `or` is settled by a true left side and `and` by a false one. The right side is then not
    // evaluated, so its calls and faults do not happen.
    if (ops.mode == LogicalMode::or_ ? truth : !truth) return truthValue(&frame, truth);
    HV_TRY_ASSIGN(ScriptValue right, evalExpr(runtime, frame, ops.right));
    return truthValue(&frame, truthOfValue(right));
}

// The value is complete before the target is touched, so a fault in it leaves the target as it
// was.
[[gnu::noinline]] Result<ScriptValue> evalAssign(ScriptRuntime& runtime, CallFrame& frame, const AssignOps& ops) {
    HV_TRY_ASSIGN(ScriptValue value, evalExpr(runtime, frame, ops.value));
    return storeAssignment(runtime, frame, ops, value);
}

}  // namespace

// `not` takes any value, but a minus needs a number: text faults here, where ClassicOp::neg would
// read its digits.
Result<ScriptValue> unaryValue(ScriptRuntime& runtime, CallFrame& frame, UnaryOp op, const ScriptValue& value) {
    if (op == UnaryOp::not_) return truthValue(&frame, !truthOfValue(value));
    if (value.kind == ValueKind::int_) return ScriptValue::ofInt(intArith(1, 0, value.payload.i));
    if (value.kind == ValueKind::float_) return ScriptValue::ofFloat(-value.payload.f);
    return faultOfValue(runtime, frame, "-", value, "");
}

// The object's own variable hides one of the same name on its host. A name found on neither
// faults, unlike evalClassicName, which gives 0.
Result<ScriptValue> nameValue(ScriptRuntime& runtime, CallFrame& frame, const NameOps& ops) {
    if (frame.self != nullptr) {
        if (auto at = frame.self->vars.indexOf(ops.symbol, ops.slotHint)) return frame.self->vars.slotAt(*at).value;
        if (ScriptObject* host = frame.self->host)
            if (auto at = host->vars.indexOf(ops.symbol, ops.slotHint)) return host->vars.slotAt(*at).value;
    }
    return scriptFault(runtime, &frame, text::cat("no field or host variable ", ops.name));
}

// A map faults for a missing field, while an object answers nil. For objects the order is the
// built-in name, the object's variables, then the hostVariable callback. A map value with a null
// pointer is treated as no object and faults.
Result<ScriptValue> fieldValue(ScriptRuntime& runtime, CallFrame& frame, const ScriptValue& receiver, const FieldOps& ops) {
    if (receiver.kind == ValueKind::map && receiver.payload.map != nullptr) {
        const ScriptMap& map = *receiver.payload.map;
        // Stops at the shorter of the two counts so that no key is read without its value. With
        // duplicate keys the first one wins.
        for (std::uint32_t i = 0; i < map.keyCount && i < map.valueCount; ++i)
            if (map.keys[i].kind == ValueKind::string && map.keys[i].payload.s == ops.name) return map.values[i];
        return scriptFault(runtime, &frame, text::cat("no field ", ops.name));
    }
    HV_TRY_ASSIGN(ScriptObject * object, expectObject(runtime, frame, receiver));
    // A placeholder has no object behind it, so reading any field of it gives nil and no fault.
    if (object == nullptr) return ScriptValue::nil();
    // Tested before the variables and in any letter case, so a variable called `Name` cannot be
    // read this way.
    if (text::equalsNoCase(ops.name, "name")) return ScriptValue::ofString(object->name);
    if (VarSlot* slot = findObjectVariable(*object, ops.symbol)) return slot->value;
    if (runtime.hostVariable != nullptr) {
        auto answer = runtime.hostVariable(runtime.hostVariableContext, *object, ops.name);
        return answer ? *answer : ScriptValue::nil();
    }
    return ScriptValue::nil();
}

// A key missing from a map gives nil, while a bad list index faults. Map keys are compared with
// valuesEqual, so the index 1.0 finds the key 1.
Result<ScriptValue> indexValue(ScriptRuntime& runtime, CallFrame& frame, const ScriptValue& container,
                               const ScriptValue& index) {
    if (container.kind == ValueKind::map && container.payload.map != nullptr) {
        const ScriptMap& map = *container.payload.map;
        for (std::uint32_t i = 0; i < map.keyCount && i < map.valueCount; ++i)
            if (valuesEqual(map.keys[i], index)) return map.values[i];
        return ScriptValue::nil();
    }
    if (container.kind == ValueKind::list) {
        const ListSlice list = container.payload.list;
        // The sign is tested before the cast, which would turn -1 into 4294967295. For a list of 3
        // the indexes 0 to 2 pass; 3, -1 and the float 1.0 all fault.
        if (index.kind == ValueKind::int_ && index.payload.i >= 0 && static_cast<std::uint32_t>(index.payload.i) < list.count)
            return list.items[index.payload.i];
        std::string message = "index ";
        writeValue(message, index);
        message += " of a list of ";
        message += std::to_string(list.count);
        return scriptFault(runtime, &frame, message);
    }
    std::string message;
    writeValue(message, container);
    message += '[';
    writeValue(message, index);
    message += ']';
    return scriptFault(runtime, &frame, message);
}

namespace {

[[gnu::noinline]] Result<ScriptValue> evalField(ScriptRuntime& runtime, CallFrame& frame, const FieldOps& ops) {
    HV_TRY_ASSIGN(ScriptValue receiver, evalExpr(runtime, frame, ops.receiver));
    return fieldValue(runtime, frame, receiver, ops);
}

// Both operands are evaluated before either is checked, so a fault inside the index comes before
// one about the container.
[[gnu::noinline]] Result<ScriptValue> evalIndex(ScriptRuntime& runtime, CallFrame& frame, const IndexOps& ops) {
    HV_TRY_ASSIGN(ScriptValue container, evalExpr(runtime, frame, ops.container));
    HV_TRY_ASSIGN(ScriptValue index, evalExpr(runtime, frame, ops.index));
    return indexValue(runtime, frame, container, index);
}

// Gives null for no items, which is a success and not a failure. The array is taken before the
// items are evaluated, so what nested lists allocate cannot fall between its elements.
Result<ScriptValue*> evalInto(ScriptRuntime& runtime, CallFrame& frame, Span<ExprNode*> items) {
    if (items.count == 0) return static_cast<ScriptValue*>(nullptr);
    // The product is made in 64 bits and reserved against the budget before the memory is taken.
    HV_TRY(reserveScriptBytes(runtime, &frame, sizeof(ScriptValue) * std::uint64_t{items.count}));
    auto* out = static_cast<ScriptValue*>(runtime.scratch.allocate(sizeof(ScriptValue) * items.count, alignof(ScriptValue)));
    for (std::uint32_t i = 0; i < items.count; ++i) {
        // The scratch memory is raw, so each value has to be constructed before it can be assigned
        // to.
        new (out + i) ScriptValue();
        HV_TRY_ASSIGN(out[i], evalExpr(runtime, frame, items[i]));
    }
    return out;
}

[[gnu::noinline]] Result<ScriptValue> evalList(ScriptRuntime& runtime, CallFrame& frame, const ListOps& ops) {
    HV_TRY_ASSIGN(ScriptValue * items, evalInto(runtime, frame, ops.items));
    return ScriptValue::ofList(items, ops.items.count);
}

// All keys are evaluated before the first value: `{a(): b(), c(): d()}` calls a, c, b, d.
// Duplicate keys are kept, and lookups find the first.
[[gnu::noinline]] Result<ScriptValue> evalMap(ScriptRuntime& runtime, CallFrame& frame, const MapOps& ops) {
    ScriptMap* map = runtime.scratch.make<ScriptMap>();
    HV_TRY_ASSIGN(ScriptValue * keys, evalInto(runtime, frame, ops.keys));
    HV_TRY_ASSIGN(ScriptValue * values, evalInto(runtime, frame, ops.values));
    *map = {keys, ops.keys.count, values, ops.values.count};
    return ScriptValue::ofMap(map);
}

// `is` and `as` also accept an object through one of its components, but `as` returns the value
// itself and not that component. `get` returns the first matching component, and the remaining
// mode lists all of them in order.
[[gnu::noinline]] Result<ScriptValue> evalTraitTest(ScriptRuntime& runtime, CallFrame& frame, const TraitTestOps& ops) {
    HV_TRY_ASSIGN(ScriptValue value, evalExpr(runtime, frame, ops.operand));
    static const TraitRef kAny;
    const TraitRef& ref = ops.ref != nullptr ? *ops.ref : kAny;
    switch (ops.mode) {
        case TraitTestMode::is: return truthValue(&frame, valueIsTrait(runtime, value, ref));
        case TraitTestMode::as: return valueIsTrait(runtime, value, ref) ? value : ScriptValue::nil();
        default: break;
    }
    // From here on the value must be an object: a number faults, where `is` would normally just
    // answer false.
    HV_TRY_ASSIGN(ScriptObject * object, expectObject(runtime, frame, value));
    // A placeholder has no components to search, so it gives nil or an empty list without a fault.
    if (object == nullptr) return ops.mode == TraitTestMode::get ? ScriptValue::nil() : ScriptValue::ofList(nullptr, 0);
    std::vector<ScriptObject*> found;
    for (ScriptObject* component : object->components) {
        if (!evaluateRoleAllows(*object, *component) || !objectImplements(runtime, *component, ref)) continue;
        if (ops.mode == TraitTestMode::get) return referenceTo(*component);
        found.push_back(component);
    }
    // `get` returns from inside the loop when it finds something, so reaching this point with it
    // means that nothing matched.
    if (ops.mode == TraitTestMode::get || found.empty()) {
        return ops.mode == TraitTestMode::get ? ScriptValue::nil() : ScriptValue::ofList(nullptr, 0);
    }
    auto* items = static_cast<ScriptValue*>(runtime.scratch.allocate(sizeof(ScriptValue) * found.size(), alignof(ScriptValue)));
    for (std::size_t i = 0; i < found.size(); ++i) new (items + i) ScriptValue(referenceTo(*found[i]));
    return ScriptValue::ofList(items, static_cast<std::uint32_t>(found.size()));
}

// Lowers the count on every way out, early error returns included. A count left too high would
// make later, shallow expressions hit the limit.
struct NestingCount {
    explicit NestingCount(ScriptRuntime& r) : runtime(r) { ++runtime.evalNesting; }
    ~NestingCount() { --runtime.evalNesting; }
    ScriptRuntime& runtime;
};

}  // namespace

bool evalLeafIntBinary(ScriptRuntime& runtime, CallFrame& frame, const ExprNode* node, ScriptValue& out) {
    return leaf::evalLeafIntBinary(runtime, frame, node, out);
}

// Simple leaves are answered before the depth checks, so they neither count as nesting nor fail at
// the limit. The other kinds pass the checks first and are then evaluated under a NestingCount.
Result<ScriptValue> evalExpr(ScriptRuntime& runtime, CallFrame& frame, const ExprNode* node) {
    // Set before anything in this node can fault. Evaluating an operand moves it on to that
    // operand's line.
    frame.line = node->line;
    switch (node->kind) {
        case ExprKind::literal: return node->ops.literal;
        case ExprKind::local: {
            const std::uint16_t slot = node->ops.local.slot;
            // A slot beyond the frame's locals reads as nil and never past the array.
            return slot < frame.localCount ? frame.locals[slot].value : ScriptValue::nil();
        }
        case ExprKind::host:
            return frame.self != nullptr && frame.self->host != nullptr ? referenceTo(*frame.self->host) : ScriptValue::nil();
        case ExprKind::self: return frame.self != nullptr ? referenceTo(*frame.self) : ScriptValue::nil();
        case ExprKind::qualifiedName: return ScriptValue::ofString(qualifiedNameText(runtime, node->ops.text.name));
        case ExprKind::objectRef: {
            ScriptObject* object = objectByName(runtime, node->ops.text.name);
            return object != nullptr ? referenceTo(*object) : ScriptValue::nil();
        }
        default: break;
    }
    // Returned as an error of its own and not as a script fault, so placedAtCaller adds no line to
    // it.
    if (runtime.evalNesting >= kMaxEvalNesting) return Error::StackOverflow;
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    // The outermost counted node sets the base, and deeper ones measure their distance from it,
    // taking the stack to grow downwards. This catches what the count alone would miss: few nodes
    // with large C++ frames between them.
    if (runtime.evalNesting == 0) runtime.stackBase = here;
    else if (runtime.stackBase > here && runtime.stackBase - here > kMaxEvalStack) return Error::StackOverflow;
    // An int operation on two leaves is answered without a nesting count or a helper's frame. It
    // stands after the limits, so it fails at the same depth as any other operation; on false
    // evalBinary does the work.
    if (node->kind == ExprKind::binary) {
        ScriptValue value;
        if (leaf::leafIntBinary(frame, node->ops.binary, value)) return value;
    }
    NestingCount nesting(runtime);
    switch (node->kind) {
        case ExprKind::classicName: return evalClassicName(runtime, frame, node->ops.classicName);
        // A fault raised inside the call may carry no place of its own; it then gets this frame's
        // source and line.
        case ExprKind::call: return placedAtCaller(runtime, frame, evalCall(runtime, frame, node));
        case ExprKind::classicOp: return evalClassicOp(runtime, frame, node->ops.classicOp);
        case ExprKind::unary: return evalUnary(runtime, frame, node->ops.unary);
        case ExprKind::binary: return evalBinary(runtime, frame, node->ops.binary);
        case ExprKind::logical: return evalLogical(runtime, frame, node->ops.logical);
        case ExprKind::assign: return evalAssign(runtime, frame, *static_cast<const AssignOps*>(node->ops.assign));
        case ExprKind::name: return nameValue(runtime, frame, node->ops.name);
        case ExprKind::field: return evalField(runtime, frame, node->ops.field);
        case ExprKind::index: return evalIndex(runtime, frame, node->ops.index);
        case ExprKind::listLiteral: return evalList(runtime, frame, node->ops.list);
        case ExprKind::mapLiteral: return evalMap(runtime, frame, node->ops.map);
        case ExprKind::methodCall: return placedAtCaller(runtime, frame, callMethod(runtime, frame, node));
        case ExprKind::traitTest: return evalTraitTest(runtime, frame, *node->ops.traitTest);
        default: return ScriptValue::nil();
    }
}

}  // namespace halvren::script::runtime
