/*
 * Runs script functions by walking their statements, or through a compiled body when one is
 * chosen, and keeps the runtime's objects, classes and slots. A call takes its function from a
 * FunctionSlot, compiling a classic declaration on demand, and invokeInto builds the frame, binds
 * parameters and runs the body. runBlock hands a BlockExit upward so that break, continue and
 * return reach the loop or call they belong to. Assignments try quick stores before the general
 * storeInto. Depth, step and byte counts sit on the shared ScriptRuntime, and leaving depth 0
 * moves the answer out of scratch memory and drops temporaries.
 */
#include <new>
#include <string>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "data/name_list.h"
#include "script/runtime/compiled_body.h"
#include "script/runtime/leaf_ops.h"
#include "script/runtime/runtime.h"
#include "script/runtime/script_call_boundary.h"
#include "script/traits.h"

namespace halvren::script::runtime {

CompiledCode::CompiledCode() : codeId(nextCodeId()) {}

ScriptRuntime::ScriptRuntime() = default;
ScriptRuntime::~ScriptRuntime() = default;

Result<ScriptObject*> ScriptRuntime::createObject(std::string_view name, ScriptClass* cls) {
    // An entry of its own: tools and the level start create objects outside
    // any script call. The object is entered in both tables or in neither.
    return withMemoryBoundary([&]() -> Result<ScriptObject*> {
        auto object = std::make_unique<ScriptObject>();
        object->name = arena.copyText(name);
        object->cls = cls;
        ScriptObject* raw = object.get();
        // Room is made before the name is indexed, so the push_back below cannot reallocate and
        // throw after the emplace has succeeded. Capacity goes 16, 32, 64 and so on. If the
        // reserve or the emplace throws, the unique_ptr still owns the object and frees it.
        if (objects.size() == objects.capacity()) objects.reserve(objects.empty() ? 16 : objects.size() * 2);
        // emplace keeps the entry already there, so of two objects whose names differ at most in
        // case the first created stays the one found by name. Names over 256 bytes are left out of
        // the index, and objectByName has to use the same limit.
        if (name.size() <= 256) objectsByName.emplace(text::toLowerAscii(name), raw);
        objects.push_back(std::move(object));
        return raw;
    });
}

// The runtime owns the class. Each one sits behind its own unique_ptr, so the returned pointer
// stays good when the vector grows; newSlot works the same way.
ScriptClass* ScriptRuntime::newClass() {
    classes.push_back(std::make_unique<ScriptClass>());
    return classes.back().get();
}

FunctionSlot* ScriptRuntime::newSlot() {
    slots.push_back(std::make_unique<FunctionSlot>());
    return slots.back().get();
}

// The tables are loaded at the first request and kept by address, so later calls return the same
// ones without loading again.
const FoundationTables& ScriptRuntime::foundationTables() {
    if (foundation == nullptr) foundation = &loadFoundation();
    return *foundation;
}

// Finds an object by name without regard to ASCII case, or returns null. The lowering here must
// match the one createObject applies to its index keys, or indexed objects would not be found.
ScriptObject* objectByName(ScriptRuntime& runtime, std::string_view name) {
    if (name.size() <= 256) {
        char buffer[256];
        for (std::size_t i = 0; i < name.size(); ++i) buffer[i] = text::lowerAscii(name[i]);
        auto found = runtime.objectsByName.find(std::string(buffer, name.size()));
        return found == runtime.objectsByName.end() ? nullptr : found->second;
    }
    // Names longer than 256 bytes are not in the index, so they are searched for in creation
    // order. That gives the first created among equals, as the index does.
    for (const auto& object : runtime.objects)
        if (text::equalsNoCase(object->name, name)) return object.get();
    return nullptr;
}

// Records the fault on the runtime, replacing the one before it, and returns the error code so
// that a caller can write it straight into its return. The message is copied, so a temporary will
// do. Without a frame the source is empty and the line is 0, until someone such as
// placeFaultAtCaller gives it a place.
Error scriptFault(ScriptRuntime& runtime, const CallFrame* frame, std::string_view message) {
    runtime.fault.source = frame != nullptr && frame->function != nullptr ? std::string(frame->function->sourceFile) : "";
    runtime.fault.message = std::string(message);
    runtime.fault.line = frame != nullptr ? frame->line : 0;
    return Error::ScriptFault;
}

// Checks a request against the byte budget and changes no counter; whoever then takes the memory
// does the counting. Text that was replaced but not yet freed counts as held.
Status reserveScriptBytes(ScriptRuntime& runtime, const CallFrame* frame, std::uint64_t bytes) {
    const std::uint64_t held = runtime.scratch.bytesUsed() + runtime.arena.bytesUsed() + runtime.variableTextBytes +
                               runtime.retiredTextBytes;
    // The first test keeps the subtraction in the second from wrapping below zero. With a budget
    // of 100 and a request of 30, 70 bytes held pass and 71 fail.
    if (bytes > runtime.byteBudget || held > runtime.byteBudget - bytes)
        return scriptFault(runtime, frame, "script used too much memory");
    return {};
}

// The nearest class wins, so a function in a child hides its parent's of the same id. A null class
// gives null.
FunctionSlot* findFunctionInChain(const ScriptClass* cls, SymbolId id) {
    for (; cls != nullptr; cls = cls->parent)
        if (FunctionSlot* slot = cls->functions.find(id)) return slot;
    return nullptr;
}

// Looks a handler up through the class chain and stores the answer in the small table on the
// class. A result returned early is not stored, so such a call comes through here again.
HandlerLookup findHandlerMissed(ScriptClass* cls, std::uintptr_t key, SymbolId id, std::string_view name,
                                bool checkName) {
    FunctionSlot* slot = findFunctionInChain(cls, id);
    HandlerLookup found{slot, nullptr};
    if (slot != nullptr) {
        // A classic slot compiles by generation, and a name that differs
        // from the call's is no answer: the caller's general path.
        if (slot->declaration != nullptr || slot->compiled == nullptr) return found;
        if (checkName && !functionSlotNameMatches(*slot, name)) return found;
        found.function = slot->compiled;
    }
    // The key picks one of four entries and overwrites what was there: key 0x120 gives 0x120 ^
    // 0x12 = 0x132, whose low two bits select entry 2. A handler that was not found is stored too,
    // as null pointers. The idMapEdits() count goes in with it, so an entry filled before a later
    // edit can be told from a current one.
    if (cls != nullptr) cls->handlerSlots[(key ^ (key >> 4)) & 3] = {key, idMapEdits(), found.slot, found.function};
    return found;
}

namespace {

// Whether a value reaches into the scratch arena, so it cannot outlive the
// top-level call as it is.
bool needsCopy(const ScriptRuntime& runtime, const ScriptValue& value) {
    // A string needs a copy when its bytes lie in scratch. Lists and maps are copied without a
    // look at where they live, because their contents may point into scratch even if they do not.
    switch (value.kind) {
        case ValueKind::string: return !value.payload.s.empty() && runtime.scratch.owns(value.payload.s.data());
        case ValueKind::list:
        case ValueKind::map: return true;
        default: return false;
    }
}

// Leaving depth 0: what the engine gets back moves to the World's arena,
// then the temporaries go.
[[gnu::noinline]] void endTopLevelSlow(ScriptRuntime& runtime, bool& failed, Error& error, CallResult& out) {
    // The copy has to come before the temporaries are dropped, since the value may still point
    // into them. A failed copy turns a call that succeeded into a failed one, and the temporaries
    // go in either case.
    if (!failed && needsCopy(runtime, out.value)) {
        auto copy = cloneScriptValue(out.value, runtime.arena);
        if (copy) {
            out.value = *copy;
        } else {
            failed = true;
            error = copy.error();
        }
    }
    dropTopLevelTemporaries(runtime);
}

// Most calls the engine makes answer a number and leave no temporaries:
// nothing to move, nothing to give back.
[[gnu::always_inline]] inline void endTopLevel(ScriptRuntime& runtime, bool& failed, Error& error, CallResult& out) {
    // The quick way out needs every one of these tests: a string, list or map might point into
    // scratch, and a number can still leave scratch bytes or retired texts behind that must be
    // given back.
    const bool plain = out.value.kind != ValueKind::string && out.value.kind != ValueKind::list &&
                       out.value.kind != ValueKind::map;
    if (plain && runtime.scratch.bytesUsed() == 0 && runtime.retiredTexts.empty() && runtime.retiredTextBytes == 0)
        [[likely]]
        return;
    endTopLevelSlow(runtime, failed, error, out);
}

bool isInitName(std::string_view name) {
    for (std::string_view word : {"init", "restore", "postinit", "post_init", "initcamera"})
        if (text::equalsNoCase(name, word)) return true;
    return false;
}

}  // namespace

Result<CallResult> runRecordedInit(ScriptRuntime& runtime, ScriptObject* self, FunctionSlot& slot,
                                   const ScriptFunction& function, const ScriptValue* args, std::uint32_t count);

namespace {

// What a call by slot and a handler's call do on entry: the depth limit, and
// for a call the engine makes, a fresh step count.
[[gnu::always_inline]] inline bool enterSlotCall(ScriptRuntime& runtime, Error& error) {
    // This checks the depth without raising it; the guard in invokeInto does the raising. A
    // handler answered by answerOneStatement is therefore checked here and nowhere else.
    if (runtime.callDepth >= kMaxCallDepth) [[unlikely]] {
        error = Error::StackOverflow;
        return false;
    }
    if (runtime.callDepth == 0) {
        ++runtime.topLevelCalls;
        runtime.stepsUsed = 0;
    }
    return true;
}

}  // namespace

// Runs a slot's function, writing the answer to out and returning true, or writing error and
// returning false. It has no memory boundary of its own; runFunction is the form that adds one.
bool runFunctionInto(ScriptRuntime& runtime, ScriptObject* self, FunctionSlot& slot, const ScriptValue* args,
                     std::uint32_t count, CallResult& out, Error& error) {
    if (!enterSlotCall(runtime, error)) return false;
    // A slot without a declaration is used as it stands. A classic slot goes through
    // compileFunction at every call, since its code may belong to an older generation. An empty
    // slot goes there too and comes back as ScriptNotFound.
    const ScriptFunction* function = slot.declaration == nullptr ? slot.compiled : nullptr;
    if (function == nullptr) {
        Result<const ScriptFunction*> compiled = compileFunction(runtime, slot);
        if (!compiled) {
            error = compiled.error();
            return false;
        }
        function = *compiled;
    }
    // The last test holds when the slot kept this very function. Code that the generator asked not
    // to keep fails it and runs as an ordinary call, even under an init name.
    if (runtime.recordedInit && isInitName(function->name) && slot.compiled == function) {
        Result<CallResult> recorded = runRecordedInit(runtime, self, slot, *function, args, count);
        if (!recorded) {
            error = recorded.error();
            return false;
        }
        out = *recorded;
        return true;
    }
    return invokeInto(runtime, self, *function, args, count, out, error);
}

// The quicker entry for a handler whose function is already known. With a recording on it hands
// over before enterSlotCall, because runFunctionInto makes that call itself and the top-level
// count would otherwise rise twice.
bool runHandlerInto(ScriptRuntime& runtime, ScriptObject* self, FunctionSlot& slot, const ScriptFunction& function,
                    const ScriptValue* args, std::uint32_t count, CallResult& out, Error& error) {
    // The init names a recording runs are runFunctionInto's to tell apart.
    if (runtime.recordedInit) return runFunctionInto(runtime, self, slot, args, count, out, error);
    if (!enterSlotCall(runtime, error)) return false;
    // A body simple enough to be answered directly skips the frame and the parameter binding. When
    // this returns false, the full call below does the work.
    if (answerOneStatement(runtime, self, function, args, count, out)) {
        // The short way bypasses invokeInto, so it must do the end-of-call work itself. At depth 0
        // the answer may still need moving out of scratch, and failing to move it is the one way
        // this path fails.
        if (runtime.callDepth == 0) {
            bool failed = false;
            endTopLevel(runtime, failed, error, out);
            return !failed;
        }
        return true;
    }
    return invokeInto(runtime, self, function, args, count, out, error);
}

Result<CallResult> runFunction(ScriptRuntime& runtime, ScriptObject* self, FunctionSlot& slot, const ScriptValue* args,
                               std::uint32_t count) {
    return atScriptCallBoundary(runtime, [&]() -> Result<CallResult> {
        CallResult out;
        Error error;
        if (!runFunctionInto(runtime, self, slot, args, count, out, error)) return error;
        return out;
    });
}

// Returns the slot's function, compiling a classic declaration when the slot has none for the
// current generation. A reload that changes runtime.generation thus takes effect at the next call,
// and functions not called again are not recompiled.
Result<const ScriptFunction*> compileFunction(ScriptRuntime& runtime, FunctionSlot& slot) {
    if (slot.declaration == nullptr) {
        if (slot.compiled == nullptr) return Error::ScriptNotFound;
        return slot.compiled;
    }
    if (slot.compiled != nullptr && slot.generation == runtime.generation) return slot.compiled;
    if (runtime.classicCompiler == nullptr) return Error::ScriptNotFound;
    ClassicCompiler& compiler = *runtime.classicCompiler;
    const void* context = nullptr;
    // A parse that fails for a reason other than memory does not end the compile: the generator is
    // started with a null context instead.
    auto parsed = compiler.parseClassicFunctions(runtime, slot.sourcePath);
    if (parsed) context = *parsed;
    else if (parsed.error() == Error::OutOfMemory) return Error::OutOfMemory;
    HV_TRY_ASSIGN(std::unique_ptr<ClassicCodeGen> gen, compiler.beginFunction(runtime, slot.owner, context));
    const ClassicFunctionDecl& decl = *slot.declaration;
    // The slot takes the function only once it is whole.
    std::vector<ScriptParam> params;
    // Parameters take their local slots before the body is compiled, so the body's references to
    // those names can resolve to them.
    for (const ClassicParamDecl& p : decl.params) {
        HV_TRY_ASSIGN(std::uint16_t local, gen->localSlot(p.typeCode, p.name));
        ScriptParam param;
        param.name = p.name;
        param.slot = local;
        param.kind = varKindOfByte(p.typeCode);
        params.push_back(param);
    }
    std::vector<ScriptStatement> body;
    for (const void* statement : decl.body) HV_TRY(gen->compileStatement(body, statement));
    auto* function = runtime.arena.make<ScriptFunction>();
    function->name = decl.name;
    function->line = decl.line;
    function->sourceFile = slot.sourcePath;
    function->params = runtime.arena.copySpan(params);
    function->body = runtime.arena.copySpan(body);
    // The names are taken after the body, so that locals the body introduced are counted as well.
    // Their number becomes localCount, which sizes the frame and bounds the slot checks made when
    // the function runs.
    HV_TRY_ASSIGN(auto names, data::takeNameList(gen->localNames(), runtime.arena));
    function->localNames = {names.first, names.second};
    function->localCount = static_cast<std::uint16_t>(names.second);
    // With script at 0, invokeInto starts the return value as the int 0 rather than nil, which is
    // what a classic function that returns nothing answers.
    function->script = 0;
    // When the generator says not to keep the result, the slot stays as it was and the next call
    // compiles again. The function returned is still good for this call.
    if (gen->keepResult()) {
        slot.compiled = function;
        slot.generation = runtime.generation;
    }
    return function;
}

namespace {

// The is test of a parameter's declared type; an unresolved type passes.
bool passesDeclaredType(ScriptRuntime& runtime, const ScriptParam& param, const ScriptValue& value) {
    // Nil passes whatever type is declared, so a typed parameter can be left without an object.
    if (param.typeRef == nullptr || param.typeRef->kind == 0 || value.kind == ValueKind::nil) return true;
    TraitRef ref;
    ref.name = param.typeRef->name;
    ref.kind = static_cast<TraitRefKind>(param.typeRef->kind);
    ref.declaration = param.typeRef->declaration;
    return valueIsTrait(runtime, value, ref);
}

}  // namespace

// A parameter that needs a named argument, a default, a conversion or a
// type test; kept out of the call path that binds plain positional values.
[[gnu::noinline]] Status bindParameter(ScriptRuntime& runtime, CallFrame& frame, const ScriptParam& param,
                                       const ScriptValue* given, const NamedValue* named, std::uint32_t namedCount) {
    const ScriptFunction& function = *frame.function;
    // A named argument beats a positional one, and if the same name is given twice the later one
    // counts.
    for (std::uint32_t k = 0; k < namedCount; ++k)
        if (named[k].name == param.name) given = &named[k].value;
    ScriptValue value;
    if (given != nullptr) {
        value = *given;
    } else if (param.defaultValue != nullptr) {
        // The default is evaluated in the frame of the function being called, not the caller's, so
        // it sees that function's self and locals.
        HV_TRY_ASSIGN(value, evalExpr(runtime, frame, param.defaultValue));
    } else {
        value = zeroOfKind(param.kind);
    }
    // Conversion comes first, so the type test below judges the value the function will really
    // receive.
    HV_TRY_ASSIGN(value, coerceValue(value, param.kind, runtime.scratch));
    if (!passesDeclaredType(runtime, param, value)) {
        // The fault is placed at the function's own line, whatever a default expression may have
        // left in the frame.
        frame.line = function.line;
        // Reading typeRef is sound here: passesDeclaredType returns true for a null typeRef, so a
        // failed test means there is one.
        std::string_view type = param.typeText.empty() ? param.typeRef->name : param.typeText;
        return scriptFault(runtime, &frame, text::cat(function.name, ": ", param.name, " is not ", type));
    }
    if (param.slot < frame.localCount) fillLocal(frame.locals[param.slot], value, param.kind);
    return {};
}

// The full call: limits, frame, binding, body, then the end of a top-level call. It can be entered
// without enterSlotCall, hence the depth check and step reset of its own. The value and the
// answered flag are written to out once the body has succeeded; on failure error says why.
bool invokeInto(ScriptRuntime& runtime, ScriptObject* self, const ScriptFunction& function, const ScriptValue* args,
                std::uint32_t count, CallResult& out, Error& error, const NamedValue* named, std::uint32_t namedCount) {
    if (runtime.callDepth >= kMaxCallDepth) {
        error = Error::StackOverflow;
        return false;
    }
    if (runtime.callDepth == 0) runtime.stepsUsed = 0;
    // Each call costs a step, as each loop round does in runLoopBody, so endless recursion and
    // endless loops draw on one budget. No frame exists yet, so this fault carries no source or
    // line.
    if (++runtime.stepsUsed > runtime.stepBudget) {
        error = scriptFault(runtime, nullptr, "script ran too long");
        return false;
    }
    ++runtime.callSerial;
    bool failed = false;
    {
        // The guard lives in this inner block so that the depth is back to its old value when the
        // test for depth 0 is made below. Moving that test inside the block would keep a top-level
        // call from ever ending as one.
        CallDepthGuard depth(runtime);
        // Stack room for the function's own locals only (at most sixteen), so
        // that deep recursion keeps its frames small.
        std::unique_ptr<LocalSlot[]> onHeap;
        CallFrame frame;
        frame.self = self;
        frame.function = &function;
        frame.line = function.line;
        frame.localCount = function.localCount;
        if (function.localCount <= kFrameLocals) {
            // The room lasts until invokeInto returns, so it must be taken here and not in a
            // helper. The extra slot keeps the size above zero for a function without locals. The
            // memory is raw, which is why each slot is constructed in place.
            void* room = __builtin_alloca(sizeof(LocalSlot) * (function.localCount + 1));
            frame.locals = static_cast<LocalSlot*>(room);
            for (std::uint32_t i = 0; i < function.localCount; ++i) new (frame.locals + i) LocalSlot();
        } else {
            onHeap.reset(new (std::nothrow) LocalSlot[function.localCount]);
            if (!onHeap) {
                error = Error::OutOfMemory;
                return false;
            }
            frame.locals = onHeap.get();
        }
        // This is the answer of a body that runs off its end or uses a bare return, because
        // neither writes returnValue.
        frame.returnValue = function.script ? ScriptValue::nil() : ScriptValue::ofInt(0);
        if (Status bound = bindParameters(runtime, frame, args, count, named, namedCount); !bound) {
            failed = true;
            error = bound.error();
        } else {
            const CompiledBody* compiled = compiledBodyToRun(runtime, function);
            auto exit = compiled != nullptr ? runCompiled(runtime, frame, *compiled) : runBlock(runtime, frame, function.body);
            if (!exit) {
                failed = true;
                error = exit.error();
            } else {
                leaf::copyWords(out.value, frame.returnValue);
                out.answered = true;
            }
        }
    }
    // The block above has closed, so a depth of 0 means this was the outermost call. It also runs
    // after a failed body, since that leaves temporaries too.
    if (runtime.callDepth == 0) endTopLevel(runtime, failed, error, out);
    return !failed;
}

Result<CallResult> invokeFunction(ScriptRuntime& runtime, ScriptObject* self, const ScriptFunction& function,
                                  const ScriptValue* args, std::uint32_t count, const NamedValue* named,
                                  std::uint32_t namedCount) {
    CallResult out;
    Error error;
    if (!invokeInto(runtime, self, function, args, count, out, error, named, namedCount)) return error;
    return out;
}

namespace {

// A statement storing an int operator between leaves into a local, run as
// runBlock would run it; false, with nothing done, for any other.
[[gnu::always_inline]] inline bool runLeafAssignment(ScriptRuntime& runtime, CallFrame& frame, const ScriptStatement& statement) {
    // The tests up to the leaf operator change nothing, so a refusal leaves the statement whole
    // for runBlock. Setting the line early does no harm, as runBlock sets the same one again.
    if (statement.kind != StatementKind::assignment) return false;
    const AssignOps& assign = statement.ops.assign;
    if (assign.targetKind != AssignTarget::local || assign.op != AssignOp::set ||
        assign.target.local.slot >= frame.localCount)
        return false;
    LocalSlot& local = frame.locals[assign.target.local.slot];
    // An unset local is left to the general path, which also marks it set and gives it a kind.
    if (!local.set) return false;
    const ExprNode* node = assign.value;
    if (node->kind != ExprKind::binary || !leaf::leafAllowed(runtime)) return false;
    frame.line = statement.line;
    // The answer stays in registers until it is stored.
    leaf::LeafAnswer answer;
    if (!leaf::leafIntAnswer(frame, node->ops.binary, answer)) return false;
    // An int local takes a plain number but not an answer marked truth; a local of kind any takes
    // both. On refusal the answer is thrown away and runBlock works it out afresh.
    if (local.kind != VarKind::any && (local.kind != VarKind::int_ || answer.truth)) return false;
    local.value = leaf::valueOfAnswer(answer);
    return true;
}

// A body's leading leaf assignments run here; runBlock takes the rest from
// the first statement that is not one.
[[gnu::always_inline]] inline Result<BlockExit> runLoopBody(ScriptRuntime& runtime, CallFrame& frame, StatementList body, bool& stop) {
    // The step is counted before the body is looked at, so a loop with an empty body still runs
    // into the budget and ends.
    if (++runtime.stepsUsed > runtime.stepBudget) return scriptFault(runtime, &frame, "script ran too long");
    std::uint32_t at = 0;
    while (at < body.count && runLeafAssignment(runtime, frame, body[at])) ++at;
    if (at == body.count) {
        stop = false;
        return BlockExit::normal;
    }
    // If the first two of five statements ran above, runBlock gets the remaining three, starting
    // at data + 2. None may run twice, so at must count exactly the statements already done.
    HV_TRY_ASSIGN(BlockExit exit, runBlock(runtime, frame, StatementList{body.data + at, body.count - at}));
    // A continue leaves stop false, so the loop goes on to its next round. Callers look at stop
    // first and then tell return from break by the exit.
    stop = exit == BlockExit::break_ || exit == BlockExit::return_;
    return exit;
}

// The variable is refilled with kind any, so a list may hold items of different kinds. A slot
// outside the frame is ignored and the rounds still run.
void setLoopVar(CallFrame& frame, std::uint16_t slot, const ScriptValue& value) {
    if (slot < frame.localCount) fillLocal(frame.locals[slot], value, VarKind::any);
}

// The rounds of `for i in first .. end`, apart from the rest of runFor so
// that the loop keeps its values in registers.
[[gnu::noinline]] Result<BlockExit> runRange(ScriptRuntime& runtime, CallFrame& frame, const ForOps& loop,
                                             std::int32_t first, std::int32_t end) {
    bool stop = false;
    // The end is exclusive: 0 .. 3 runs for 0, 1 and 2, and a first at or above the end runs no
    // round. The counter is separate from the script's variable, so a body that assigns to it does
    // not change the number of rounds.
    for (std::int64_t i = first; i < end; ++i) {
        setLoopVar(frame, loop.slot, leaf::intValue(static_cast<std::int32_t>(i)));
        HV_TRY_ASSIGN(BlockExit exit, runLoopBody(runtime, frame, loop.body, stop));
        // A break ends here and becomes normal, or it would go on to leave the loop around this
        // one. A return is passed up unchanged.
        if (stop) return exit == BlockExit::return_ ? BlockExit::return_ : BlockExit::normal;
    }
    return BlockExit::normal;
}

[[gnu::noinline]] Result<BlockExit> runFor(ScriptRuntime& runtime, CallFrame& frame, const ForOps& loop) {
    // Both bounds are evaluated once, first before end, ahead of the first round. Changes the body
    // makes to what they were computed from have no effect on the range.
    HV_TRY_ASSIGN(ScriptValue first, evalExpr(runtime, frame, loop.first));
    bool stop = false;
    auto finish = [](BlockExit exit) { return exit == BlockExit::return_ ? BlockExit::return_ : BlockExit::normal; };
    if (loop.end != nullptr) {
        HV_TRY_ASSIGN(ScriptValue end, evalExpr(runtime, frame, loop.end));
        if (first.kind != ValueKind::int_ || end.kind != ValueKind::int_) {
            std::string message = "a range is of ints: ";
            writeValue(message, first);
            message += "..";
            writeValue(message, end);
            return scriptFault(runtime, &frame, message);
        }
        return runRange(runtime, frame, loop, first.payload.i, end.payload.i);
    }
    if (first.kind == ValueKind::list) {
        // The slice is copied before the first round, so the item pointer and count stay fixed
        // while the body runs.
        ListSlice items = first.payload.list;
        for (std::uint32_t i = 0; i < items.count; ++i) {
            setLoopVar(frame, loop.slot, items.items[i]);
            HV_TRY_ASSIGN(BlockExit exit, runLoopBody(runtime, frame, loop.body, stop));
            if (stop) return finish(exit);
        }
        return BlockExit::normal;
    }
    // Iterating a map gives its keys, not its values. A null map does not count as empty: it falls
    // through to the fault at the end.
    if (first.kind == ValueKind::map && first.payload.map != nullptr) {
        const ScriptMap& map = *first.payload.map;
        for (std::uint32_t i = 0; i < map.keyCount; ++i) {
            setLoopVar(frame, loop.slot, map.keys[i]);
            HV_TRY_ASSIGN(BlockExit exit, runLoopBody(runtime, frame, loop.body, stop));
            if (stop) return finish(exit);
        }
        return BlockExit::normal;
    }
    std::string message = "for over ";
    writeValue(message, first);
    return scriptFault(runtime, &frame, message);
}

[[gnu::noinline]] Result<BlockExit> runWhile(ScriptRuntime& runtime, CallFrame& frame, const WhileOps& loop) {
    for (;;) {
        // The condition is evaluated again before each round, and a continue in the body comes
        // back to it. Steps are counted in runLoopBody, so a while whose condition is false at
        // once costs none here.
        HV_TRY_ASSIGN(ScriptValue condition, evalExpr(runtime, frame, loop.condition));
        if (!truthOfValue(condition)) break;
        bool stop = false;
        HV_TRY_ASSIGN(BlockExit exit, runLoopBody(runtime, frame, loop.body, stop));
        if (exit == BlockExit::return_) return exit;
        if (stop) break;
    }
    return BlockExit::normal;
}

// A fail statement carries a fault prepared beforehand, and it goes to runtime.diagnostic, not to
// the runtime.fault that scriptFault fills. ScriptNotFound and IncludeCycle leave the last
// diagnostic untouched.
[[gnu::noinline]] Error failWith(ScriptRuntime& runtime, const ClassicFault& fault) {
    auto error = static_cast<Error>(fault.error);
    if (error != Error::ScriptNotFound && error != Error::IncludeCycle) {
        runtime.diagnostic.source = std::string(fault.file);
        runtime.diagnostic.message = std::string(fault.message);
        runtime.diagnostic.line = fault.line;
    }
    return error;
}



}  // namespace

// Stores a value already computed, for a caller that does not need the stored result back. The
// attempts run from cheapest to fullest, and each quick one must refuse without side effects so
// that the next can start clean.
Status storeStatementValue(ScriptRuntime& runtime, CallFrame& frame, const AssignOps& assign, const ScriptValue& value) {
    if (assign.targetKind == AssignTarget::local && assign.op == AssignOp::set &&
        assign.target.local.slot < frame.localCount) {
        LocalSlot& local = frame.locals[assign.target.local.slot];
        if (storesAsIs(local, value)) {
            local.value = value;
            return {};
        }
    }
    if (addToOwnInt(frame, assign, value) || setOwnPlain(frame, assign, value)) return {};
    HV_TRY(storeAssignment(runtime, frame, assign, value));
    return {};
}

Result<BlockExit> runBlock(ScriptRuntime& runtime, CallFrame& frame, StatementList statements) {
    for (const ScriptStatement& statement : statements) {
        // The line is set before the statement runs, so a fault raised inside it is reported at
        // the right place.
        frame.line = statement.line;
        switch (statement.kind) {
            case StatementKind::expressionStatement:
                HV_TRY(evalExpr(runtime, frame, statement.ops.expr));
                break;
            case StatementKind::localDeclaration: {
                const LocalDeclOps& decl = statement.ops.localDecl;
                // A declaration resets its local to the zero of its kind each time it is reached,
                // so one inside a loop body starts over every round.
                if (decl.slot < frame.localCount) fillLocal(frame.locals[decl.slot], zeroOfKind(decl.kind), decl.kind);
                break;
            }
            case StatementKind::assignment: {
                const AssignOps& assign = statement.ops.assign;
                ScriptValue value;
                // The attempts go from a plain leaf, through an int operator between leaves, to
                // the full evaluator. The first that succeeds fills value and the rest are
                // skipped.
                if (!leaf::simpleValue(frame, assign.value, value) &&
                    !leaf::evalLeafIntBinary(runtime, frame, assign.value, value)) {
                    HV_TRY_ASSIGN(value, evalExpr(runtime, frame, assign.value));
                }
                if (assign.targetKind == AssignTarget::local && assign.op == AssignOp::set &&
                    assign.target.local.slot < frame.localCount) {
                    LocalSlot& local = frame.locals[assign.target.local.slot];
                    if (storesAsIs(local, value)) {
                        local.value = value;
                        break;
                    }
                }
                // Here, not behind a call that returns a Status.
                if (addToOwnInt(frame, assign, value) || setOwnPlain(frame, assign, value)) break;
                HV_TRY(storeStatementValue(runtime, frame, assign, value));
                break;
            }
            case StatementKind::ifStatement: {
                const ExprNode* test = statement.ops.ifStmt.condition;
                bool truth;
                leaf::LeafAnswer answer;
                if (test->kind == ExprKind::binary && leaf::leafAllowed(runtime) &&
                    leaf::leafIntAnswer(frame, test->ops.binary, answer)) {
                    truth = answer.number != 0;
                } else {
                    HV_TRY_ASSIGN(ScriptValue condition, evalExpr(runtime, frame, test));
                    truth = condition.kind == ValueKind::bool_ ? condition.payload.b : truthOfValue(condition);
                }
                StatementList branch = truth ? statement.ops.ifStmt.thenBody : statement.ops.ifStmt.elseBody;
                if (branch.count == 0) break;
                // This common shape saves a nested runBlock. It must do what the returnStatement
                // case does, including leaving returnValue alone for a bare return, so a change to
                // one belongs in the other.
                if (branch.count == 1 && branch[0].kind == StatementKind::returnStatement) {
                    // `{ return x; }` without entering a block for it.
                    frame.line = branch[0].line;
                    const ExprNode* answer = branch[0].ops.expr;
                    if (answer != nullptr && !leaf::simpleValue(frame, answer, frame.returnValue) &&
                        !leaf::evalLeafIntBinary(runtime, frame, answer, frame.returnValue)) {
                        HV_TRY_ASSIGN(frame.returnValue, evalExpr(runtime, frame, answer));
                    }
                    return BlockExit::return_;
                }
                HV_TRY_ASSIGN(BlockExit exit, runBlock(runtime, frame, branch));
                // Break, continue and return pass through an if untouched, since they belong to a
                // loop or call further out.
                if (exit != BlockExit::normal) return exit;
                break;
            }
            case StatementKind::returnStatement:
                // Leaves and int operators of leaves straight into the frame:
                // through a Result the answer waits in memory.
                if (const ExprNode* answer = statement.ops.expr;
                    answer != nullptr && !leaf::simpleValue(frame, answer, frame.returnValue) &&
                    !leaf::evalLeafIntBinary(runtime, frame, answer, frame.returnValue)) {
                    HV_TRY_ASSIGN(frame.returnValue, evalExpr(runtime, frame, answer));
                }
                return BlockExit::return_;
            case StatementKind::whileStatement: {
                HV_TRY_ASSIGN(BlockExit exit, runWhile(runtime, frame, statement.ops.whileStmt));
                // runWhile and runFor have already dealt with break and continue, so a return is
                // the one exit left to pass on.
                if (exit == BlockExit::return_) return exit;
                break;
            }
            case StatementKind::forStatement: {
                HV_TRY_ASSIGN(BlockExit exit, runFor(runtime, frame, statement.ops.forStmt));
                if (exit == BlockExit::return_) return exit;
                break;
            }
            case StatementKind::breakStatement: return BlockExit::break_;
            case StatementKind::continueStatement: return BlockExit::continue_;
            case StatementKind::failStatement: return failWith(runtime, *statement.ops.fault);
        }
    }
    return BlockExit::normal;
}

// Writes a value into an object's variable so that it outlasts the call. It does not convert to
// the variable's kind; storeInto does that first.
Status storeVariable(ScriptRuntime& runtime, ScriptObject& object, std::uint32_t index, const ScriptValue& value) {
    if (value.kind == ValueKind::string) {
        // The new copy is held beside the old one until the top-level call ends.
        HV_TRY(reserveScriptBytes(runtime, nullptr, value.payload.s.size()));
        // The old size must be read before storeText replaces the text.
        const std::uint64_t replaced = object.vars.textBytesAt(index);
        HV_TRY(object.vars.storeText(index, value.payload.s, runtime.retiredTexts));
        // Replacing 10 bytes with 4 takes a total of 100 to 94: the unsigned difference wraps, and
        // adding it wraps back. The old 10 bytes move to retiredTextBytes, so the budget goes on
        // counting them. Both counters change after the store has succeeded.
        runtime.variableTextBytes += value.payload.s.size() - replaced;
        runtime.retiredTextBytes += replaced;
        return {};
    }
    if (value.kind == ValueKind::list || value.kind == ValueKind::map) {
        // Lists and maps built in a call may lie in scratch, which is emptied when the top-level
        // call ends, so the variable gets a copy in the lasting arena.
        HV_TRY_ASSIGN(ScriptValue copy, cloneScriptValue(value, runtime.arena));
        object.vars.slotAt(index).value = copy;
        return {};
    }
    object.vars.slotAt(index).value = value;
    return {};
}

namespace {

bool isNameField(std::string_view name) { return text::equalsNoCase(name, "name"); }

// With `receiver`, a field target's object expression has given it already.
Result<ScriptValue> storeInto(ScriptRuntime& runtime, CallFrame& frame, const AssignOps& assign, const ScriptValue& value,
                              const ScriptValue* receiver) {
    LocalSlot* local = nullptr;
    ScriptObject* object = nullptr;
    std::uint32_t index = 0;
    switch (assign.targetKind) {
        case AssignTarget::local:
            if (assign.target.local.slot < frame.localCount) local = &frame.locals[assign.target.local.slot];
            break;
        case AssignTarget::classicName: {
            const ClassicNameOps& name = assign.target.classicName;
            // A classic name means the local once that local has been set; until then it means the
            // variable of the same name on self.
            if (name.hasLocal && name.slot < frame.localCount && frame.locals[name.slot].set) {
                local = &frame.locals[name.slot];
                break;
            }
            auto at = frame.self != nullptr ? frame.self->vars.indexOf(name.symbol) : std::nullopt;
            if (!at) {
                // An unknown classic name is counted and the script goes on with the value
                // unstored, whereas the name and field targets below raise a fault.
                countUnknownName(runtime, name.name);
                return value;
            }
            object = frame.self;
            index = *at;
            break;
        }
        case AssignTarget::name: {
            const NameOps& name = assign.target.name;
            // The object itself comes before its host, so its own variable hides one of the same
            // name on the host.
            for (ScriptObject* candidate : {frame.self, frame.self != nullptr ? frame.self->host : nullptr}) {
                if (candidate == nullptr) continue;
                if (auto at = candidate->vars.indexOf(name.symbol, name.slotHint)) {
                    object = candidate;
                    index = *at;
                    break;
                }
            }
            if (object == nullptr) return scriptFault(runtime, &frame, text::cat("no field or host variable ", name.name));
            break;
        }
        case AssignTarget::field: {
            const FieldOps& field = assign.target.field;
            ScriptValue given;
            if (receiver == nullptr) {
                HV_TRY_ASSIGN(given, evalExpr(runtime, frame, field.receiver));
                receiver = &given;
            }
            HV_TRY_ASSIGN(ScriptObject * target, expectObject(runtime, frame, *receiver));
            if (target == nullptr) {  // a saved reference whose object is gone
                std::string message;
                writeValue(message, *receiver);
                return scriptFault(runtime, &frame, text::cat(message, ".", field.name, ": the object is gone"));
            }
            // An object's name is read-only because the name index was filled from it at creation
            // and would no longer match.
            if (isNameField(field.name))
                return scriptFault(runtime, &frame, text::cat(target->name, ".", field.name, " is read-only"));
            auto at = target->vars.indexOf(field.symbol);
            if (!at) return scriptFault(runtime, &frame, text::cat(target->name, " has no variable ", field.name));
            object = target;
            index = *at;
            break;
        }
    }
    if (local == nullptr && object == nullptr) return value;  // a slot the function does not have
    ScriptValue current = local != nullptr ? local->value : object != nullptr ? object->vars.slotAt(index).value : ScriptValue();
    // An unset local counts as kind any, so its first store converts nothing.
    VarKind kind = local != nullptr ? (local->set ? local->kind : VarKind::any) : object->vars.slotAt(index).kind;
    ScriptValue stored = value;
    if (assign.op != AssignOp::set && current.kind == ValueKind::int_ && value.kind == ValueKind::int_ &&
        (kind == VarKind::int_ || kind == VarKind::any)) {
        // `+=` and `-=` of ints: wrapping, and nothing to convert.
        const auto a = static_cast<std::uint32_t>(current.payload.i);
        const auto b = static_cast<std::uint32_t>(value.payload.i);
        stored = ScriptValue::ofInt(static_cast<std::int32_t>(assign.op == AssignOp::add ? a + b : a - b));
        if (local != nullptr) {
            local->value = stored;
            if (!local->set) {
                local->set = true;
                local->kind = VarKind::any;
            }
            return stored;
        }
        VarSlot& slot = object->vars.slotAt(index);
        slot.value = stored;
        return stored;
    }
    if (assign.op != AssignOp::set) {
        HV_TRY_ASSIGN(stored, evalBinaryOp(runtime, frame, assign.op == AssignOp::add ? BinaryOp::add : BinaryOp::sub,
                                           current, value));
    }
    bool named = false;
    // Text meant for an int variable is first offered to the nameToNumber callback together with
    // the variable's name. If it gives a number, that is stored as it is; if not, the ordinary
    // conversion below decides.
    if (kind == VarKind::int_ && stored.kind == ValueKind::string && runtime.nameToNumber != nullptr) {
        std::string_view variable;
        if (local != nullptr) {
            // The distance from the first local is the slot number, which also indexes localNames.
            // Beyond that list the callback gets an empty variable name.
            const auto slot = static_cast<std::uint32_t>(local - frame.locals);
            if (frame.function != nullptr && slot < frame.function->localNames.count)
                variable = frame.function->localNames[slot];
        } else {
            variable = symbolName(object->vars.keyAt(index));
        }
        if (auto number = runtime.nameToNumber(runtime.nameToNumberContext, variable, stored.payload.s)) {
            stored = ScriptValue::ofInt(*number);
            named = true;
        }
    }
    if (!named) {
        HV_TRY_ASSIGN(stored, coerceValue(stored, kind, runtime.scratch));
    }
    if (local != nullptr) {
        local->value = stored;
        if (!local->set) {
            local->set = true;
            local->kind = VarKind::any;
        }
        return stored;
    }
    if (Status kept = storeVariable(runtime, *object, index, stored); !kept) {
        // The byte budget's fault has no place of its own: the statement's.
        if (kept.error() == Error::ScriptFault) placeFaultAtCaller(runtime, frame);
        return kept.error();
    }
    // The value is read back because a list or map was cloned on the way in, and the caller should
    // get the lasting copy rather than the temporary.
    return object->vars.slotAt(index).value;
}

}  // namespace

Result<ScriptValue> storeAssignment(ScriptRuntime& runtime, CallFrame& frame, const AssignOps& assign,
                                    const ScriptValue& value) {
    return storeInto(runtime, frame, assign, value, nullptr);
}

// For a caller that has already evaluated the receiver: evaluating it again would repeat any call
// inside that expression.
Result<ScriptValue> storeFieldAssignment(ScriptRuntime& runtime, CallFrame& frame, const AssignOps& assign,
                                         const ScriptValue& receiver, const ScriptValue& value) {
    return storeInto(runtime, frame, assign, value, &receiver);
}

}  // namespace halvren::script::runtime
