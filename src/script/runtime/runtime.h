#pragma once

// The interpreter state of one World and the entries that run compiled
// function bodies, evaluate expressions and carry calls.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/result.h"
#include "script/arena.h"
#include "script/declarations.h"
#include "script/runtime/call_state.h"
#include "script/runtime/compiled_code.h"
#include "script/runtime/object.h"
#include "script/runtime/object_tables.h"
#include "script/runtime/runtime_hooks.h"
#include "script/runtime/runtime_types.h"
#include "script/symbols.h"
#include "script/syntax.h"
#include "script/value.h"

namespace halvren::script::runtime {

// The interpreter state of one World, made of its parts; code that needs one
// part takes that part.
struct ScriptRuntime : CallState, ObjectTables, RuntimeHooks, CompiledCode {
    ScriptRuntime();
    ~ScriptRuntime();
    ScriptRuntime(const ScriptRuntime&) = delete;
    ScriptRuntime& operator=(const ScriptRuntime&) = delete;

    // Makes a world object of the name, entered in the registry.
    Result<ScriptObject*> createObject(std::string_view name, ScriptClass* cls);
    ScriptClass* newClass();
    FunctionSlot* newSlot();
    const FoundationTables& foundationTables();
};

// The object whose name equals `name` ignoring ASCII case, or none.
ScriptObject* objectByName(ScriptRuntime& runtime, std::string_view name);

// Running functions.
Result<CallResult> runFunction(ScriptRuntime& runtime, ScriptObject* self, FunctionSlot& slot, const ScriptValue* args,
                               std::uint32_t count);
// runFunction inside a script-call boundary and invokeFunction, for the
// engine's dispatch loops: the answer in `out`, or false with the error in
// `error`. A Status built on the way out costs a store-forwarding stall per
// call.
bool runFunctionInto(ScriptRuntime& runtime, ScriptObject* self, FunctionSlot& slot, const ScriptValue* args,
                     std::uint32_t count, CallResult& out, Error& error);
bool invokeInto(ScriptRuntime& runtime, ScriptObject* self, const ScriptFunction& function, const ScriptValue* args,
                std::uint32_t count, CallResult& out, Error& error, const NamedValue* named = nullptr,
                std::uint32_t namedCount = 0);
Result<const ScriptFunction*> compileFunction(ScriptRuntime& runtime, FunctionSlot& slot);

// The function a trait call or an event runs for a class: the chain's slot
// for `id` and, where it is a .hvs function (whose name is `name`, when
// `checkName`), that function. Remembered in the class under `key` until any
// function table gains an entry. No slot: the chain has none.
struct HandlerLookup {
    FunctionSlot* slot = nullptr;
    const ScriptFunction* function = nullptr;
};
HandlerLookup findHandlerMissed(ScriptClass* cls, std::uintptr_t key, SymbolId id, std::string_view name,
                                bool checkName);
inline HandlerLookup findHandler(ScriptClass* cls, std::uintptr_t key, SymbolId id, std::string_view name,
                                 bool checkName) {
    if (cls != nullptr) {
        const ScriptClass::HandlerSlot& kept = cls->handlerSlots[(key ^ (key >> 4)) & 3];
        if (kept.key == key && kept.edits == idMapEdits() && (kept.slot == nullptr || kept.slot->compiled == kept.function))
            [[likely]]
            return {kept.slot, kept.function};
    }
    return findHandlerMissed(cls, key, id, name, checkName);
}
// runFunctionInto for a slot whose .hvs function findHandler gave.
bool runHandlerInto(ScriptRuntime& runtime, ScriptObject* self, FunctionSlot& slot, const ScriptFunction& function,
                    const ScriptValue* args, std::uint32_t count, CallResult& out, Error& error);
// Binds one parameter of the frame's function as invokeFunction does: the
// named argument of its name, else `given`, else its default, else its
// kind's zero; converted and type tested.
Status bindParameter(ScriptRuntime& runtime, CallFrame& frame, const ScriptParam& param, const ScriptValue* given,
                     const NamedValue* named, std::uint32_t namedCount);
Result<CallResult> invokeFunction(ScriptRuntime& runtime, ScriptObject* self, const ScriptFunction& function,
                                  const ScriptValue* args, std::uint32_t count, const NamedValue* named = nullptr,
                                  std::uint32_t namedCount = 0);
Result<BlockExit> runBlock(ScriptRuntime& runtime, CallFrame& frame, StatementList statements);
Result<ScriptValue> storeAssignment(ScriptRuntime& runtime, CallFrame& frame, const AssignOps& assign,
                                    const ScriptValue& value);
// storeAssignment to a field whose object expression gave `receiver`.
Result<ScriptValue> storeFieldAssignment(ScriptRuntime& runtime, CallFrame& frame, const AssignOps& assign,
                                         const ScriptValue& receiver, const ScriptValue& value);
// What an assignment statement does with its value once evaluated.
Status storeStatementValue(ScriptRuntime& runtime, CallFrame& frame, const AssignOps& assign, const ScriptValue& value);
FunctionSlot* findFunctionInChain(const ScriptClass* cls, SymbolId id);
// Stores a value into an object variable, copying what must outlive the call.
Status storeVariable(ScriptRuntime& runtime, ScriptObject& object, std::uint32_t index, const ScriptValue& value);

// A ScriptFault with the running function's file, the frame's line and the
// message in the fault detail.
Error scriptFault(ScriptRuntime& runtime, const CallFrame* frame, std::string_view message);
// A fault when `bytes` more would take what the runtime's values hold past
// its byte budget; checked where script values grow.
Status reserveScriptBytes(ScriptRuntime& runtime, const CallFrame* frame, std::uint64_t bytes);

// Expressions.
// An int operator between int locals or literals answered without walking
// the node, exactly as evalExpr would; false where evalExpr must run.
bool evalLeafIntBinary(ScriptRuntime& runtime, CallFrame& frame, const ExprNode* node, ScriptValue& out);
Result<ScriptValue> evalExpr(ScriptRuntime& runtime, CallFrame& frame, const ExprNode* node);
// What an operator, a name, a field read and an index give once their
// operands are evaluated.
Result<ScriptValue> unaryValue(ScriptRuntime& runtime, CallFrame& frame, UnaryOp op, const ScriptValue& value);
Result<ScriptValue> nameValue(ScriptRuntime& runtime, CallFrame& frame, const NameOps& ops);
Result<ScriptValue> fieldValue(ScriptRuntime& runtime, CallFrame& frame, const ScriptValue& receiver, const FieldOps& ops);
Result<ScriptValue> indexValue(ScriptRuntime& runtime, CallFrame& frame, const ScriptValue& container,
                               const ScriptValue& index);
Result<ScriptValue> evalBinaryOp(ScriptRuntime& runtime, CallFrame& frame, BinaryOp op, const ScriptValue& left,
                                 const ScriptValue& right);
ScriptValue applyBinaryOp(BinaryOp op, const ScriptValue& left, const ScriptValue& right);
ScriptValue applyClassicOp(ClassicOp op, const ScriptValue& left, const ScriptValue& right);
bool valuesEqual(const ScriptValue& a, const ScriptValue& b);
std::int32_t classicIntOfValue(const ScriptValue& value);
bool valueIsTrait(ScriptRuntime& runtime, const ScriptValue& value, const TraitRef& ref);
bool objectImplements(ScriptRuntime& runtime, ScriptObject& object, const TraitRef& ref);
Result<ScriptObject*> expectObject(ScriptRuntime& runtime, CallFrame& frame, const ScriptValue& value);
std::string_view qualifiedNameText(ScriptRuntime& runtime, std::string_view name);
// A fault that a call gave without a place (the step budget ran out on
// entry, a component failed to attach) takes the caller's file and line.
void placeFaultAtCaller(ScriptRuntime& runtime, const CallFrame& frame);
Result<ScriptValue> placedAtCaller(ScriptRuntime& runtime, const CallFrame& frame, Result<ScriptValue> result);
// The layout the checker stored for a component declaration, or none.
const ComponentLayout* componentLayoutOf(const ScriptRuntime& runtime, const ComponentDecl& declaration);
void countUnknownName(ScriptRuntime& runtime, std::string_view name);
// Truth results: bools in .hvs code (or outside any function), ints in classic.
ScriptValue truthValue(const CallFrame* frame, bool truth);

// Calls.
Result<ScriptValue> callByName(ScriptRuntime& runtime, ScriptObject* self, SymbolId id, std::string_view name,
                               const ScriptValue* args, std::uint32_t count, const CallFrame* caller = nullptr);
Result<ScriptValue> callLinked(ScriptRuntime& runtime, CallFrame& frame, const CallTarget& target,
                               const ScriptValue* args, std::uint32_t count, const ExprNode* node);
Result<ScriptValue> callMethod(ScriptRuntime& runtime, CallFrame& frame, const ExprNode* node);
// A method call node's call once its receiver is evaluated.
Result<ScriptValue> callMethodOn(ScriptRuntime& runtime, CallFrame& frame, const ExprNode* node,
                                 const ScriptValue& receiver);
Result<ScriptValue> callNativeMethod(ScriptRuntime& runtime, CallFrame& frame, ScriptObject& receiver,
                                     const MethodCall& call);
Result<ScriptValue> callWithNamedArgs(ScriptRuntime& runtime, CallFrame& frame, ScriptObject* object,
                                      const ScriptFunction& function, const ScriptValue* args, std::uint32_t count,
                                      Span<NamedArg> named, std::string_view name);
Result<ScriptValue> evalCall(ScriptRuntime& runtime, CallFrame& frame, const ExprNode* node);
// A call node's call once its positional arguments are evaluated.
Result<ScriptValue> finishCall(ScriptRuntime& runtime, CallFrame& frame, const ExprNode* node, const ScriptValue* args);
Result<Span<ScriptValue>> evalArguments(ScriptRuntime& runtime, CallFrame& frame, Span<ExprNode*> expressions);
NativeCallInfo nativeCallInfo(const ScriptRuntime& runtime, SymbolId id);
std::string_view paramTypeAt(std::string_view signature, std::uint32_t n);
std::string formatArgCountError(std::string_view name, std::uint32_t n);
std::string formatNoMethodError(std::string_view x, std::string_view y);
const EnumValue* findNameInList(Span<EnumValue> values, std::string_view name);
Status registerNativeEntry(ScriptRuntime& runtime, std::string_view name, NativeFunction function, void* context,
                           const NativeDescriptor& descriptor);

// Component calls.
Result<CallResult> callComponentFunction(ScriptRuntime& runtime, ScriptObject& object, SymbolId id,
                                         std::string_view name, const ScriptValue* args, std::uint32_t count);
bool functionSlotNameMatches(const FunctionSlot& slot, std::string_view name);
struct ComponentFunction {
    ScriptObject* object = nullptr;
    FunctionSlot* slot = nullptr;
};
std::optional<ComponentFunction> componentCallFallback(ScriptRuntime& runtime, ScriptObject& object, SymbolId id,
                                                       std::string_view name);
std::optional<ComponentFunction> findSiblingFunction(const std::vector<ScriptObject*>& objects, SymbolId id,
                                                     const ScriptObject* exclude);

}  // namespace halvren::script::runtime
