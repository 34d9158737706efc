/*
 * Makes the calls a script asks for: it evaluates the arguments, picks the callee and turns its
 * answer or failure into a script value or an error. A plain call goes from evalCall to
 * finishCall, which takes the linked target when the node has one and looks the name up at run
 * time otherwise; a method call resolves its receiver first and then searches for the function.
 * Arguments live on the runtime's shared argument and named stacks, whose tops move up for a call
 * and back when its scope ends, so nested calls stack above their callers. Natives report through
 * the runtime's single fault record, which has to be cleared just before each native runs and read
 * before anything else writes to it.
 */
#include <new>
#include <string>

#include "base/log.h"
#include "base/text.h"
#include "script/runtime/leaf_ops.h"
#include "script/runtime/runtime.h"
#include "script/runtime/native_calls.h"
#include "script/runtime/script_call_boundary.h"
#include "script/traits.h"

namespace halvren::script::runtime {

namespace {

// A null frame or a frame without a function does not count as classic, so evalCall then reports a
// fault instead of answering 0.
bool inClassic(const CallFrame* frame) {
    return frame != nullptr && frame->function != nullptr && !frame->function->script;
}

// Reserves places on the runtime's argument stack for one call.
class ArgSpace {
public:
    ArgSpace(ScriptRuntime& runtime, std::uint32_t count) : runtime_(runtime), base_(runtime.argTop) {
        // The test subtracts from the stack size because base_ + count could wrap. On failure
        // argTop is untouched and values_ stays null, which the callers turn into StackOverflow.
        if (count > kArgStackSize - base_) return;
        values_ = runtime.argStack.get() + base_;
        // The places still hold what earlier calls left. Clearing them also gives nil to the gaps
        // that named arguments of a native can leave between the filled places.
        for (std::uint32_t i = 0; i < count; ++i) values_[i] = ScriptValue::nil();
        runtime.argTop = base_ + count;
    }
    // Puts the top back to where it stood at construction, so spaces have to end in the reverse
    // order of their making. Scoped locals give that order on early error returns too.
    ~ArgSpace() { runtime_.argTop = base_; }
    ArgSpace(const ArgSpace&) = delete;
    ArgSpace& operator=(const ArgSpace&) = delete;
    ScriptValue* values() const { return values_; }

private:
    ScriptRuntime& runtime_;
    std::uint32_t base_;
    ScriptValue* values_ = nullptr;
};

// Works as ArgSpace does, but on the named stack and without clearing: an entry holds leftovers
// until callWithNamedArgs writes it, so it must fill them all before handing them on.
class NamedSpace {
public:
    NamedSpace(ScriptRuntime& runtime, std::uint32_t count) : runtime_(runtime), base_(runtime.namedTop) {
        if (count > kNamedStackSize - base_) return;
        values_ = runtime.namedStack.get() + base_;
        runtime.namedTop = base_ + count;
    }
    ~NamedSpace() { runtime_.namedTop = base_; }
    NamedSpace(const NamedSpace&) = delete;
    NamedSpace& operator=(const NamedSpace&) = delete;
    NamedValue* values() const { return values_; }

private:
    ScriptRuntime& runtime_;
    std::uint32_t base_;
    NamedValue* values_ = nullptr;
};

// Passes an error through and keeps the value alone of a successful call; the rest of the
// CallResult is dropped.
Result<ScriptValue> valueOf(const Result<CallResult>& result) {
    if (!result) return result.error();
    return result->value;
}

// A native's int answer under a "bool(" signature is a truth value.
ScriptValue applyBoolRule(const NativeEntry& entry, const CallFrame* frame, const ScriptValue& value) {
    // Answers of another kind pass unchanged even under a "bool(" signature. An int 2 becomes the
    // truth value for true, in the form truthValue gives for the calling frame.
    if (!entry.boolResult || value.kind != ValueKind::int_) return value;
    return truthValue(frame, value.payload.i != 0);
}

// The first word of a parameter is its type: "int count" gives "int" and "float..." gives "float".
// The result is a view into the text passed in, so it lives no longer than the signature.
std::string_view typeWordOf(std::string_view param) {
    param = text::trim(param, " ?");
    std::size_t blank = param.find(' ');
    std::string_view word = blank == std::string_view::npos ? param : param.substr(0, blank);
    if (text::endsWith(word, "...")) word.remove_suffix(3);
    return word;
}

// Natives act on the host when a component calls them. An object without a host acts for itself,
// and null stays null.
ScriptObject* actingFor(ScriptObject* self) { return self != nullptr && self->host != nullptr ? self->host : self; }

// A fault record left from before is not the native's.
void clearFault(ScriptRuntime& runtime) {
    runtime.fault.source.clear();
    runtime.fault.message.clear();
    runtime.fault.line = 0;
}

Result<ScriptValue> callNative(ScriptRuntime& runtime, const NativeEntry& entry, ScriptObject* acting,
                               const ScriptValue* args, std::uint32_t count) {
    clearFault(runtime);
    return entry.function(entry.context, runtime, acting, args, count);
}

// A native that ends with a ScriptFault has told it in the fault record (a
// budget's fault has no place yet); any other failure is the native's name
// and the error's.
bool nativeToldFault(const ScriptRuntime& runtime, Error error) {
    return error == Error::ScriptFault && !runtime.fault.message.empty();
}

// The record is tested first because scriptFault writes a new one. A native that left its own
// message keeps it and has it placed at the calling frame; any other failure becomes a message
// such as "name: error".
Error nativeFault(ScriptRuntime& runtime, CallFrame& frame, std::string_view name, Error error) {
    if (!nativeToldFault(runtime, error)) return scriptFault(runtime, &frame, text::cat(name, ": ", errorName(error)));
    placeFaultAtCaller(runtime, frame);
    return Error::ScriptFault;
}

std::string_view traitNameOf(const TraitRef& ref);

}  // namespace

// Gives the type word of parameter n, counted from 0. For "int(string name, float...)" n = 0 gives
// "string", and n = 1 or n = 5 gives "float". Without a variadic last parameter, an n past the end
// gives an empty view, as does a signature without a proper pair of parentheses.
std::string_view paramTypeAt(std::string_view signature, std::uint32_t n) {
    std::size_t open = signature.find('(');
    std::size_t close = signature.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return {};
    std::string_view params = signature.substr(open + 1, close - open - 1);
    std::uint32_t index = 0;
    std::string_view last;
    while (true) {
        std::size_t comma = params.find(',');
        std::string_view param = comma == std::string_view::npos ? params : params.substr(0, comma);
        if (index == n) return typeWordOf(param);
        last = param;
        ++index;
        if (comma == std::string_view::npos) break;
        params.remove_prefix(comma + 1);
    }
    // Reached when n lies past the list. The last parameter repeats if its trimmed text ends in
    // the three dots; registerNativeEntry uses the same test for its variadic flag.
    if (text::endsWith(text::trim(last, " ?"), "...")) return typeWordOf(last);
    return {};
}

std::string formatArgCountError(std::string_view name, std::uint32_t n) { return text::cat(name, " takes ", n, " arguments"); }
std::string formatNoMethodError(std::string_view x, std::string_view y) { return text::cat(x, " has no method ", y); }

// The match is exact and the first one wins. The pointer leads into the caller's span, so it is
// good only as long as those values are.
const EnumValue* findNameInList(Span<EnumValue> values, std::string_view name) {
    for (const EnumValue& value : values)
        if (value.name == name) return &value;
    return nullptr;
}

// Parses the signature once, so that later calls can look up parameter types by index. A name that
// cannot be interned ends the registration before anything is stored.
Status registerNativeEntry(ScriptRuntime& runtime, std::string_view name, NativeFunction function, void* context,
                           const NativeDescriptor& descriptor) {
    HV_TRY_ASSIGN(SymbolId id, internName(name));
    auto entry = std::make_unique<NativeEntry>();
    entry->name = name;
    entry->context = context;
    entry->function = function;
    entry->descriptor = descriptor;
    // A "bool(" signature counts as numeric as well as "int(" does; boolResult then marks the ones
    // whose int answer applyBoolRule converts.
    entry->numeric = text::startsWith(descriptor.signature, "int(") || text::startsWith(descriptor.signature, "bool(");
    entry->boolResult = descriptor.signature.size() >= 5 && text::startsWith(descriptor.signature, "bool(");
    std::string_view params;
    std::size_t open = descriptor.signature.find('(');
    std::size_t close = descriptor.signature.rfind(')');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open)
        params = descriptor.signature.substr(open + 1, close - open - 1);
    // Testing the trimmed rest makes "()" give no parameters and lets a trailing comma end the
    // list without an empty entry.
    for (std::uint32_t i = 0; !text::trim(params).empty(); ++i) {
        std::size_t comma = params.find(',');
        std::string_view param = comma == std::string_view::npos ? params : params.substr(0, comma);
        // The words are views into the descriptor's signature, so that text has to stay alive as
        // long as the entry does.
        entry->paramTypes.push_back(typeWordOf(param));
        if (comma == std::string_view::npos) {
            entry->variadic = text::endsWith(text::trim(param, " ?"), "...");
            break;
        }
        params.remove_prefix(comma + 1);
    }
    // An unlisted native gets no script name, but it is still entered in natives below and can be
    // called by its id.
    if (!descriptor.unlisted) {
        std::string key(descriptor.scriptName.empty() ? name : descriptor.scriptName);
        runtime.scriptNames.emplace(std::move(key), id);
    }
    // Owned before it is entered, so that no table points at a freed entry.
    NativeEntry* raw = entry.get();
    // The move leaves entry null, which is why raw is taken before it.
    runtime.nativeStore.push_back(std::move(entry));
    runtime.natives.put(id, raw);
    return {};
}

NativeCallInfo nativeCallInfo(const ScriptRuntime& runtime, SymbolId id) {
    const NativeEntry* entry = runtime.natives.find(id);
    // An id that also names a classic function gives the same empty answer as an unknown one, even
    // when a native is registered under it.
    if (entry == nullptr || runtime.classicFunctionNames.count(id) != 0) return {};
    return {entry->numeric, entry->descriptor.query != 0, entry->descriptor.setup != 0};
}

namespace {

// Looks for the name in the chain of self's class first, then among the natives, so an object's
// own function hides a native of the same name. A native's failure is logged and answered with
// nil, except running out of memory; a script function's error goes back to the caller as it is.
Result<ScriptValue> callByNameInside(ScriptRuntime& runtime, ScriptObject* self, SymbolId id, std::string_view name,
                                     const ScriptValue* args, std::uint32_t count, const CallFrame* caller) {
    if (name.size() <= kMaxNameBytes) {
        if (self != nullptr)
            if (FunctionSlot* slot = findFunctionInChain(self->cls, id)) return valueOf(runFunction(runtime, self, *slot, args, count));
        if (const NativeEntry* entry = runtime.natives.find(id)) {
            auto answer = [&] {
                // A call by name runs with linkedCall off even when it is made from within a
                // linked native. The lambda limits this to the native itself.
                ScopedValue<bool> linked(runtime.linkedCall, false);
                // The native gets self as it is and the arguments unconverted, whereas
                // callLinkedNative passes the host and turns bools and objects into ints and
                // names.
                return callNative(runtime, *entry, self, args, count);
            }();
            if (!answer) {
                if (answer.error() == Error::OutOfMemory) return Error::OutOfMemory;
                if (nativeToldFault(runtime, answer.error()))
                    logWarningf("builtin ", name, ": ", text::cutLongWords(runtime.fault.message));
                else
                    logWarningf("builtin ", name, ": ", errorName(answer.error()));
                return ScriptValue::nil();
            }
            return applyBoolRule(*entry, caller, *answer);
        }
    }
    // Reached for a name nobody answers and for one longer than kMaxNameBytes, which is not looked
    // up at all. The miss is counted under its name and the script goes on with 0.
    ++runtime.unknownFunctions[std::string(name)];
    return ScriptValue::ofInt(0);
}

}  // namespace

Result<ScriptValue> callByName(ScriptRuntime& runtime, ScriptObject* self, SymbolId id, std::string_view name,
                               const ScriptValue* args, std::uint32_t count, const CallFrame* caller) {
    return atScriptCallBoundary(runtime, [&] { return callByNameInside(runtime, self, id, name, args, count, caller); });
}

// The positional arguments arrive evaluated and the named ones are evaluated here, after them.
// Their expressions run in the caller's frame, although the function itself runs on object.
Result<ScriptValue> callWithNamedArgs(ScriptRuntime& runtime, CallFrame& frame, ScriptObject* object,
                                      const ScriptFunction& function, const ScriptValue* args, std::uint32_t count,
                                      Span<NamedArg> named, std::string_view name) {
    if (named.count == 0) return valueOf(invokeFunction(runtime, object, function, args, count));
    if (named.count > kMaxNamedArgs) return scriptFault(runtime, &frame, text::cat(name, ": too many named arguments"));
    // The room is taken before the expressions run, so calls inside them use places above it and
    // cannot overwrite values already stored. An expression that fails gives the room back on
    // return.
    NamedSpace space(runtime, named.count);
    if (named.count > 0 && space.values() == nullptr) return Error::StackOverflow;
    for (std::uint32_t i = 0; i < named.count; ++i) {
        HV_TRY_ASSIGN(ScriptValue value, evalExpr(runtime, frame, named[i].value));
        space.values()[i] = {named[i].name, value};
    }
    return valueOf(invokeFunction(runtime, object, function, args, count, space.values(), named.count));
}

namespace {

std::string_view traitNameOf(const TraitRef& ref) {
    if (!ref.name.empty() || ref.declaration == nullptr) return ref.name;
    return ref.declaration->name;
}

// Lays positional and named arguments out in one row, converts them to what the native's parameter
// types want and calls it for the frame's object. Named arguments beyond the target's map are
// neither evaluated nor passed.
[[gnu::noinline]] Result<ScriptValue> callLinkedNative(ScriptRuntime& runtime, CallFrame& frame, const CallTarget& target,
                                                       const ScriptValue* args, std::uint32_t count, const CallOps& call) {
    const NativeEntry* entry = runtime.natives.find(target.native);
    if (entry == nullptr) return scriptFault(runtime, &frame, text::cat(call.name, ": no builtin"));
    std::uint32_t total = count;
    for (std::uint32_t i = 0; i < call.named.count && i < target.namedArgumentMap.count; ++i) {
        std::uint32_t at = target.namedArgumentMap[i];
        // This has to come before the sum below: it bounds the place, so at + 1 cannot wrap.
        if (at >= kMaxPositionalArgs) return scriptFault(runtime, &frame, text::cat(call.name, ": more than 32 arguments"));
        // The row reaches to the highest mapped place. One positional argument and a named one
        // mapped to place 3 give a total of 4, with places 1 and 2 left nil.
        if (at + 1 > total) total = at + 1;
    }
    ArgSpace space(runtime, total);
    if (total > 0 && space.values() == nullptr) return Error::StackOverflow;
    ScriptValue* values = space.values();
    // The arguments are copied because the conversion below rewrites values in place and args
    // belongs to the caller.
    for (std::uint32_t i = 0; i < count; ++i) values[i] = args[i];
    for (std::uint32_t i = 0; i < call.named.count && i < target.namedArgumentMap.count; ++i) {
        // Runs after the copy, so a named argument mapped to a place below count replaces the
        // positional one there.
        HV_TRY_ASSIGN(values[target.namedArgumentMap[i]], evalExpr(runtime, frame, call.named[i].value));
    }
    for (std::uint32_t i = 0; i < total; ++i) {
        std::string_view type;
        if (i < entry->paramTypes.size()) type = entry->paramTypes[i];
        else if (entry->variadic && !entry->paramTypes.empty()) type = entry->paramTypes.back();
        // Only "any" takes bools and objects as they are. An argument past the declared parameters
        // of a native that is not variadic has an empty type and is converted as well.
        if (type == "any") continue;
        ScriptValue& value = values[i];
        if (value.kind == ValueKind::bool_) {
            value = ScriptValue::ofInt(value.payload.b ? 1 : 0);
        } else if (value.kind == ValueKind::object) {
            ScriptObject* object = objectOfValue(value);
            // A reference that no longer leads to an object still gives the name it carries. A
            // component is passed under its host's name, in line with actingFor.
            std::string_view name = object == nullptr ? value.payload.object->name
                                    : object->host != nullptr ? object->host->name
                                                              : object->name;
            value = ScriptValue::ofString(name);
        }
    }
    auto answer = [&] {
        ScopedValue<bool> linked(runtime.linkedCall, true);
        // actingObject keeps the calling object itself, perhaps a component, while the native's
        // own parameter gets the host.
        ScopedValue<ScriptObject*> acting(runtime.actingObject, frame.self);
        return callNative(runtime, *entry, actingFor(frame.self), values, total);
    }();
    if (!answer) {
        if (answer.error() == Error::OutOfMemory) return Error::OutOfMemory;
        return nativeFault(runtime, frame, call.name, answer.error());
    }
    return applyBoolRule(*entry, &frame, *answer);
}

}  // namespace

// Tells whether the conversion in callLinkedNative would leave these arguments alone, in which
// case the caller may hand them over in place. The type lookup here must stay in step with that
// loop. Named arguments are not looked at, so the caller has to rule them out first.
const NativeEntry* nativeTakingAsIs(const ScriptRuntime& runtime, const CallTarget& target, const ScriptValue* args,
                                    std::uint32_t count) {
    // Nothing is reserved here, but a row that would not fit the argument stack is refused, so
    // that the general path reports the overflow as it does for other calls.
    if (target.kind != CallTargetKind::native || count > kArgStackSize - runtime.argTop) return nullptr;
    const NativeEntry* entry = runtime.natives.find(target.native);
    if (entry == nullptr) return nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (args[i].kind != ValueKind::bool_ && args[i].kind != ValueKind::object) continue;
        std::string_view type;
        if (i < entry->paramTypes.size()) type = entry->paramTypes[i];
        else if (entry->variadic && !entry->paramTypes.empty()) type = entry->paramTypes.back();
        if (type != "any") return nullptr;
    }
    return entry;
}

// The same call as the end of callLinkedNative without the copy and conversion. It expects an
// entry that nativeTakingAsIs returned for these very arguments.
Result<ScriptValue> callNativeAsIs(ScriptRuntime& runtime, CallFrame& frame, const NativeEntry& entry,
                                   const ScriptValue* args, std::uint32_t count, std::string_view name) {
    auto answer = [&] {
        ScopedValue<bool> linked(runtime.linkedCall, true);
        ScopedValue<ScriptObject*> acting(runtime.actingObject, frame.self);
        return callNative(runtime, entry, actingFor(frame.self), args, count);
    }();
    if (!answer) {
        if (answer.error() == Error::OutOfMemory) return Error::OutOfMemory;
        return nativeFault(runtime, frame, name, answer.error());
    }
    return applyBoolRule(entry, &frame, *answer);
}

namespace {

// Builds a map with one key per declared field, in declaration order. A named argument that
// matches no field is ignored without being evaluated.
[[gnu::noinline]] Result<ScriptValue> callRecord(ScriptRuntime& runtime, CallFrame& frame, const TypeDecl& record,
                                                 const CallOps& call) {
    const std::uint32_t count = record.fields.count;
    ScriptValue* keys = nullptr;
    ScriptValue* values = nullptr;
    // The size is charged before the scratch memory is taken, in 64 bits so that a large count
    // does not wrap. Three fields cost the map itself plus six values.
    HV_TRY(reserveScriptBytes(runtime, &frame, sizeof(ScriptMap) + 2 * sizeof(ScriptValue) * std::uint64_t{count}));
    ScriptMap* map = runtime.scratch.make<ScriptMap>();
    if (count > 0) {
        keys = static_cast<ScriptValue*>(runtime.scratch.allocate(sizeof(ScriptValue) * count, alignof(ScriptValue)));
        values = static_cast<ScriptValue*>(runtime.scratch.allocate(sizeof(ScriptValue) * count, alignof(ScriptValue)));
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const FieldDecl& field = record.fields[i];
        new (keys + i) ScriptValue(ScriptValue::ofString(field.name));
        // The zero of the field's kind remains when the field has neither a default nor an
        // argument.
        new (values + i) ScriptValue(zeroOfKind(field.kind));
        const ExprNode* expression = field.defaultValue;
        // The loop does not stop at a match, so the last of several arguments with one name wins.
        // Only the expression chosen in the end is evaluated.
        for (const NamedArg& arg : call.named)
            if (arg.name == field.name) expression = arg.value;
        if (expression == nullptr) continue;
        ScriptValue value;
        // An object reference given to a string or object field is taken as its name, without
        // being evaluated.
        if (expression->kind == ExprKind::objectRef && (field.kind == VarKind::string || field.kind == VarKind::object)) {
            value = ScriptValue::ofString(expression->ops.text.name);
        } else {
            HV_TRY_ASSIGN(value, evalExpr(runtime, frame, expression));
        }
        HV_TRY_ASSIGN(values[i], coerceValue(value, field.kind, runtime.scratch));
    }
    *map = {keys, count, values, count};
    return ScriptValue::ofMap(map);
}

}  // namespace

// Expects count evaluated positional arguments in args; named ones are still expressions in the
// node, and each kind of target deals with them itself.
Result<ScriptValue> callLinked(ScriptRuntime& runtime, CallFrame& frame, const CallTarget& target,
                               const ScriptValue* args, std::uint32_t count, const ExprNode* node) {
    const CallOps& call = *node->ops.call;
    switch (target.kind) {
        case CallTargetKind::unlinked: return scriptFault(runtime, &frame, text::cat(call.name, ": not linked"));
        case CallTargetKind::function:
            return callWithNamedArgs(runtime, frame, frame.self, *target.function, args, count, call.named, call.name);
        case CallTargetKind::componentFunction: {
            if (!target.objectFirst) {
                // With no function behind the target the answer is nil and the named expressions
                // do not run, but too many of them still fault as they would in callWithNamedArgs.
                if (target.function == nullptr) {
                    if (call.named.count > kMaxNamedArgs)
                        return scriptFault(runtime, &frame, text::cat(call.name, ": too many named arguments"));
                    return ScriptValue::nil();
                }
                return callWithNamedArgs(runtime, frame, frame.self, *target.function, args, count, call.named, call.name);
            }
            // The first argument is the object the function runs on and is not passed on: three
            // arguments become self and two parameters. The trait is checked before the missing
            // function, so a wrong object faults even where the answer would be nil.
            ScriptObject* object = count > 0 ? objectOfValue(args[0]) : nullptr;
            if (object == nullptr || !objectImplements(runtime, *object, target.trait))
                return scriptFault(runtime, &frame, text::cat(call.name, ": self is not ", traitNameOf(target.trait)));
            if (target.function == nullptr) return ScriptValue::nil();
            return callWithNamedArgs(runtime, frame, object, *target.function, args + 1, count - 1, call.named, call.name);
        }
        case CallTargetKind::selfMethod: {
            // The method is looked up in the class of the frame's object at each call, so one call
            // node can reach different functions for different objects.
            FunctionSlot* slot = frame.self != nullptr ? findFunctionInChain(frame.self->cls, call.symbol) : nullptr;
            if (slot == nullptr)
                return scriptFault(runtime, &frame,
                                   formatNoMethodError(frame.self != nullptr ? frame.self->name : std::string_view(), call.name));
            HV_TRY_ASSIGN(const ScriptFunction* function, compileFunction(runtime, *slot));
            return callWithNamedArgs(runtime, frame, frame.self, *function, args, count, call.named, call.name);
        }
        case CallTargetKind::native: return callLinkedNative(runtime, frame, target, args, count, call);
        case CallTargetKind::record:
            if (target.record == nullptr) return ScriptValue::nil();
            return callRecord(runtime, frame, *target.record, call);
        case CallTargetKind::enumValue: {
            // The call wants exactly one string naming a value of the enum. Anything else gives
            // nil, not a fault.
            if (target.enumDecl == nullptr || count != 1 || args[0].kind != ValueKind::string) return ScriptValue::nil();
            const EnumValue* value = findNameInList(target.enumDecl->values, args[0].payload.s);
            return value != nullptr ? ScriptValue::ofString(value->name) : ScriptValue::nil();
        }
    }
    return ScriptValue::nil();
}

// Reserves the argument row before evaluating into it, so that calls nested in the arguments build
// theirs above. The row stays reserved until finishCall has returned.
Result<ScriptValue> evalCall(ScriptRuntime& runtime, CallFrame& frame, const ExprNode* node) {
    const CallOps& call = *node->ops.call;
    if (call.args.count > kMaxPositionalArgs) {
        // Classic code gets 0 for too many arguments where other code faults; in both cases no
        // argument has been evaluated.
        if (inClassic(&frame)) return ScriptValue::ofInt(0);
        return scriptFault(runtime, &frame, text::cat(call.name, ": more than ", kMaxPositionalArgs, " arguments"));
    }
    ArgSpace space(runtime, call.args.count);
    if (call.args.count > 0 && space.values() == nullptr) return Error::StackOverflow;
    ScriptValue* args = space.values();
    for (std::uint32_t i = 0; i < call.args.count; ++i) {
        // Simple values and int operators on leaves are answered directly; what neither helper
        // takes goes through evalExpr.
        if (leaf::simpleValue(frame, call.args[i], args[i]) ||
            leaf::evalLeafIntBinary(runtime, frame, call.args[i], args[i]))
            continue;
        HV_TRY_ASSIGN(args[i], evalExpr(runtime, frame, call.args[i]));
    }
    return finishCall(runtime, frame, node, args);
}

// Also the entry for the compiled loop, which has its arguments in temporaries. args must hold
// call.args.count evaluated values; the named arguments must not have been evaluated yet.
Result<ScriptValue> finishCall(ScriptRuntime& runtime, CallFrame& frame, const ExprNode* node, const ScriptValue* args) {
    const CallOps& call = *node->ops.call;
    if (call.target != nullptr) {
        // A linked function without named arguments: what callLinked and
        // callWithNamedArgs would do, without passing through them.
        if (call.target->kind == CallTargetKind::function && call.named.count == 0)
            return valueOf(invokeFunction(runtime, frame.self, *call.target->function, args, call.args.count));
        return callLinked(runtime, frame, *call.target, args, call.args.count, node);
    }
    // A call without a target is resolved by name with its positional arguments alone.
    return callByName(runtime, frame.self, call.symbol, call.name, args, call.args.count, &frame);
}

// The values go into scratch memory instead of the argument stack, so they are not tied to a scope
// here. No expressions give an empty span without an allocation.
Result<Span<ScriptValue>> evalArguments(ScriptRuntime& runtime, CallFrame& frame, Span<ExprNode*> expressions) {
    Span<ScriptValue> out;
    if (expressions.count == 0) return out;
    out.data = static_cast<ScriptValue*>(runtime.scratch.allocate(sizeof(ScriptValue) * expressions.count, alignof(ScriptValue)));
    out.count = expressions.count;
    for (std::uint32_t i = 0; i < expressions.count; ++i) {
        new (out.data + i) ScriptValue();
        HV_TRY_ASSIGN(out.data[i], evalExpr(runtime, frame, expressions[i]));
    }
    return out;
}

namespace {

bool roleAllows(const ScriptObject& host, const ScriptObject& component) {
    // One shared bit is enough: a component needing roles 0b110 fits a host with 0b010. A
    // component that needs none fits any host.
    return component.neededRoles == 0 || (component.neededRoles & host.roleMask) != 0;
}

// Runs a method's function on its target with the call's arguments.
Result<ScriptValue> runMethodOn(ScriptRuntime& runtime, CallFrame& frame, ScriptObject& target, FunctionSlot& slot,
                                const MethodCall& call) {
    // A slot without a declaration already holds its function; one with a declaration, or with
    // nothing compiled, goes through compileFunction, which can fail.
    const ScriptFunction* function = slot.declaration == nullptr ? slot.compiled : nullptr;
    if (function == nullptr) {
        HV_TRY_ASSIGN(function, compileFunction(runtime, slot));
    }
    if (call.args.count > kMaxPositionalArgs)
        return scriptFault(runtime, &frame, text::cat(call.name, ": more than ", kMaxPositionalArgs, " arguments"));
    // The arguments are evaluated only now that the function is known, in the caller's frame, so a
    // failed lookup runs none of them.
    ArgSpace space(runtime, call.args.count);
    if (call.args.count > 0 && space.values() == nullptr) return Error::StackOverflow;
    for (std::uint32_t i = 0; i < call.args.count; ++i) {
        if (leaf::simpleValue(frame, call.args[i], space.values()[i]) ||
            leaf::evalLeafIntBinary(runtime, frame, call.args[i], space.values()[i]))
            continue;
        HV_TRY_ASSIGN(space.values()[i], evalExpr(runtime, frame, call.args[i]));
    }
    if (call.named.count == 0)
        return valueOf(invokeFunction(runtime, &target, *function, space.values(), call.args.count));
    return callWithNamedArgs(runtime, frame, &target, *function, space.values(), call.args.count, call.named, call.name);
}

}  // namespace

Result<ScriptValue> callMethod(ScriptRuntime& runtime, CallFrame& frame, const ExprNode* node) {
    const MethodCall& call = *node->ops.methodCall;
    if (call.receiver->kind == ExprKind::self && frame.self != nullptr) {
        // What evaluating `self` would leave: the line, the reference's name.
        frame.line = call.receiver->line;
        return callMethodOn(runtime, frame, node, referenceTo(*frame.self));
    }
    HV_TRY_ASSIGN(ScriptValue receiver, evalExpr(runtime, frame, call.receiver));
    return callMethodOn(runtime, frame, node, receiver);
}

// Searches the target's own functions first, then those of its components, and last the native
// methods of the traits.
Result<ScriptValue> callMethodOn(ScriptRuntime& runtime, CallFrame& frame, const ExprNode* node,
                                 const ScriptValue& receiver) {
    const MethodCall& call = *node->ops.methodCall;
    ScriptObject* object = objectOfValue(receiver);
    if (receiver.kind != ValueKind::object) {
        HV_TRY_ASSIGN(object, expectObject(runtime, frame, receiver));
    }
    // A receiver that leads to no object makes the whole call nil, and the arguments are not
    // evaluated.
    if (object == nullptr) return ScriptValue::nil();
    ScriptObject* target = object;
    const bool viaTest = call.receiver->kind == ExprKind::traitTest;
    if (viaTest && call.receiver->ops.traitTest->mode == TraitTestMode::as && call.receiver->ops.traitTest->ref != nullptr) {
        const TraitRef& ref = *call.receiver->ops.traitTest->ref;
        // For a receiver written with an `as` test, an object that lacks the declared trait itself
        // hands the call to its first component that has it and whose roles fit. Without such a
        // component the object stays the target.
        if (ref.kind == TraitRefKind::declaration && !objectImplements(runtime, *object, ref)) {
            for (ScriptObject* component : object->components)
                if (roleAllows(*object, *component) && objectImplements(runtime, *component, ref)) {
                    target = component;
                    break;
                }
        }
    }
    if (FunctionSlot* slot = findFunctionInChain(target->cls, call.symbol)) {
        // The lookup goes by symbol, so the slot's name is compared with the call's before it is
        // run.
        if (!functionSlotNameMatches(*slot, call.name))
            return scriptFault(runtime, &frame, text::cat(target->name, " has no function ", call.name));
        return runMethodOn(runtime, frame, *target, *slot, call);
    }
    // After a trait test the target is already settled, so its components are not searched.
    if (!viaTest) {
        for (ScriptObject* component : target->components) {
            // Skipping the calling object keeps a component that calls a method on its host from
            // being found as the answer to its own call.
            if (component == frame.self || component->cls == nullptr || component->cls->component == nullptr) continue;
            if (FunctionSlot* slot = findFunctionInChain(component->cls, call.symbol))
                return runMethodOn(runtime, frame, *component, *slot, call);
        }
    }
    return callNativeMethod(runtime, frame, *target, call);
}

Result<ScriptValue> callNativeMethod(ScriptRuntime& runtime, CallFrame& frame, ScriptObject& receiver,
                                     const MethodCall& call) {
    const FoundationTables& tables = runtime.foundationTables();
    const TraitRecord* trait = nullptr;
    const TraitMethod* method = nullptr;
    // The first native method of that name across the trait tables is taken, before the receiver
    // is looked at; the check further down then asks whether the receiver has that method's trait.
    for (const TraitRecord& record : tables.traits) {
        for (const TraitMethod& candidate : record.methods)
            if (candidate.native && candidate.name == call.name) {
                trait = &record;
                method = &candidate;
                break;
            }
        if (method != nullptr) break;
    }
    if (method == nullptr) return scriptFault(runtime, &frame, text::cat(receiver.name, " has no function ", call.name));
    TraitRef ref;
    ref.name = trait->name;
    ref.kind = TraitRefKind::named;
    if (!valueIsTrait(runtime, referenceTo(receiver), ref))
        return scriptFault(runtime, &frame, text::cat(call.name, ": ", receiver.name, " is not ", trait->name));
    // The parameter count comes from the text: blank gives 0, "a" gives 1 and "a, b" gives 2, one
    // more than its commas.
    std::uint32_t arity = 0;
    if (!text::trim(method->parameterText).empty()) {
        arity = 1;
        for (char c : method->parameterText)
            if (c == ',') ++arity;
    }
    if (call.args.count != arity || call.named.count != 0)
        return scriptFault(runtime, &frame, formatArgCountError(call.name, arity));
    // Without a handler for native methods the answer is nil, after the trait and count checks but
    // before the arguments run.
    if (runtime.nativeMethod == nullptr) return ScriptValue::nil();
    ArgSpace space(runtime, arity);
    if (arity > 0 && space.values() == nullptr) return Error::StackOverflow;
    for (std::uint32_t i = 0; i < arity; ++i) {
        HV_TRY_ASSIGN(space.values()[i], evalExpr(runtime, frame, call.args[i]));
    }
    // Cleared after the arguments, whose evaluation may call natives of its own, so that
    // nativeFault sees only what this method reported.
    clearFault(runtime);
    auto answer = runtime.nativeMethod(runtime.nativeMethodContext, runtime, actingFor(&receiver), call.name,
                                       space.values(), arity);
    if (!answer) {
        if (answer.error() == Error::OutOfMemory) return Error::OutOfMemory;
        return nativeFault(runtime, frame, call.name, answer.error());
    }
    return *answer;
}

}  // namespace halvren::script::runtime
