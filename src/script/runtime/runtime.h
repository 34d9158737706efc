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
#include "script/runtime/object.h"
#include "script/symbols.h"
#include "script/syntax.h"
#include "script/value.h"

namespace halvren::script {
struct FoundationTables;
}

namespace halvren::script::runtime {

struct ScriptRuntime;

inline constexpr std::uint32_t kMaxCallDepth = 64;
inline constexpr std::uint32_t kMaxPositionalArgs = 32;
inline constexpr std::uint32_t kMaxNamedArgs = 16;
inline constexpr std::uint32_t kFrameLocals = 16;
inline constexpr std::size_t kMaxNameBytes = 128;
// Nested expression evaluation across all running calls; deeper is
// StackOverflow, so that the C++ stack cannot run out.
inline constexpr std::uint32_t kMaxEvalNesting = 3000;
// Stack bytes that nested evaluation may take, whatever the frame sizes.
inline constexpr std::uintptr_t kMaxEvalStack = 4u << 20;
// Loop rounds and calls of one top-level call before "script ran too long".
inline constexpr std::uint64_t kDefaultStepBudget = 200'000'000;
// Bytes the values scripts make (strings, lists, maps) may hold in one
// runtime, a World's, before "script used too much memory".
inline constexpr std::uint64_t kDefaultByteBudget = 256ull << 20;
inline constexpr std::uint32_t kArgStackSize = 4096;
inline constexpr std::uint32_t kNamedStackSize = 1024;

// A classic function as the class loader parsed it; the classic compiler
// alone reads its body.
struct ClassicParamDecl {
    std::string_view name;
    std::uint8_t typeCode = 5;  // a VarKind byte
    SymbolId symbol = 0;
};
// A variable a classic class or function body declares.
struct ClassicDeclaration {
    std::string_view name;
    std::uint32_t line = 0;
    SymbolId symbol = 0;
    bool symbolPresent = false;
    std::uint32_t start = 0;  // of the type word
    std::uint32_t end = 0;  // after the ';'
    std::uint8_t typeCode = 0;  // a VarKind byte, int to object
};
struct ClassicFunctionDecl {
    std::string_view name;
    Span<ClassicParamDecl> params;
    Span<const void*> body;  // the classic compiler's parsed statements
    std::uint32_t line = 0;
};

struct ScriptClass;

struct FunctionSlot {
    const ClassicFunctionDecl* declaration = nullptr;  // none: compiled ahead
    std::string_view sourcePath;
    const ScriptFunction* compiled = nullptr;
    ScriptClass* owner = nullptr;
    std::uint32_t generation = 0;
};

// SymbolId to pointer, open addressing; small and flat for hot lookups.
template <class T>
class IdMap {
public:
    T* find(SymbolId id) const {
        if (entries_.empty()) return nullptr;
        const auto mask = static_cast<std::uint32_t>(entries_.size() - 1);
        for (std::uint32_t at = (id * 2654435761u) & mask;; at = (at + 1) & mask) {
            const Entry& e = entries_[at];
            if (e.value == nullptr) return nullptr;
            if (e.id == id) return e.value;
        }
    }
    // Enters or replaces; a null value keeps the key without a slot.
    void put(SymbolId id, T* value) {
        if ((count_ + 1) * 2 > entries_.size()) grow();
        const auto mask = static_cast<std::uint32_t>(entries_.size() - 1);
        for (std::uint32_t at = (id * 2654435761u) & mask;; at = (at + 1) & mask) {
            Entry& e = entries_[at];
            if (e.value == nullptr) {
                e = {id, value};
                ++count_;
                return;
            }
            if (e.id == id) {
                e.value = value;
                return;
            }
        }
    }
    std::uint32_t size() const { return count_; }
    // Every key with a slot, in no particular order.
    template <class F>
    void forEach(F&& visit) const {
        for (const Entry& e : entries_)
            if (e.value != nullptr) visit(e.id, e.value);
    }

private:
    struct Entry {
        SymbolId id = 0;
        T* value = nullptr;
    };
    void grow() {
        std::vector<Entry> old = std::move(entries_);
        entries_.assign(old.empty() ? 16 : old.size() * 2, Entry{});
        count_ = 0;
        for (const Entry& e : old)
            if (e.value != nullptr) put(e.id, e.value);
    }
    std::vector<Entry> entries_;
    std::uint32_t count_ = 0;
};

struct ScriptClass {
    std::string_view sourcePath;
    ScriptClass* parent = nullptr;
    std::string_view className;
    const ComponentDecl* component = nullptr;
    std::array<std::uint64_t, 4> methodSet{};
    const void* nativeHandlers = nullptr;
    std::uint8_t nativeKind = 0;
    IdMap<FunctionSlot> functions;
    // Classic classes: declared variables, own and inherited, in order.
    std::vector<ClassicDeclaration> declaredVars;
    std::uint8_t hostGroup = 0;
    bool groupKnown = false;
    bool loading = false;
    // Whether this class implements a trait: by declaration, and by name.
    std::unordered_map<const TraitDecl*, bool> implementsDeclaration;
    std::unordered_map<std::string, bool> implementsNamed;
    // objectClassName's answer, kept once found (text in the runtime's arena).
    std::string_view cachedClassName;
    bool classNameCached = false;
};

struct CallResult {
    ScriptValue value;
    bool answered = false;
    std::optional<Error> error;
};

enum class BlockExit : std::uint8_t { normal = 0, return_ = 1, break_ = 2, continue_ = 3 };

struct LocalSlot {
    ScriptValue value;
    VarKind kind = VarKind::any;
    bool set = false;
};

struct CallFrame {
    ScriptObject* self = nullptr;
    LocalSlot* locals = nullptr;
    std::uint32_t localCount = 0;
    ScriptValue returnValue;
    const ScriptFunction* function = nullptr;
    std::uint32_t line = 0;
};

struct NamedValue {
    std::string_view name;
    ScriptValue value;
};

// The records the checker fills for the runtime.
struct MethodBinding {
    const ScriptFunction* function = nullptr;
    const TraitDecl* trait = nullptr;  // none: the component's own
};
struct ComponentLayout {
    Span<TraitRef> closure;
    Span<MethodBinding> methods;
    Span<FieldDecl> params;
    std::uint8_t roleMask = 0;
};

using NativeFunction = Result<ScriptValue> (*)(void* context, ScriptRuntime& runtime, ScriptObject* acting,
                                               const ScriptValue* args, std::uint32_t count);

struct NativeDescriptor {
    std::string_view signature;  // "int(string, ?int)"
    std::string_view scriptName;  // "object::Enable", or empty
    std::uint8_t query = 0;
    std::uint8_t setup = 0;
    std::uint8_t unlisted = 0;
    std::uint8_t thisArg = 0;  // a first argument "this" stands for self
};

struct NativeEntry {
    std::string_view name;
    void* context = nullptr;
    NativeFunction function = nullptr;
    NativeDescriptor descriptor;
    bool numeric = false;  // signature begins "int(" or "bool("
    bool boolResult = false;
    // The type word of each parameter, parsed once at registration; the
    // last repeats for a final "..." parameter.
    std::vector<std::string_view> paramTypes;
    bool variadic = false;
};

struct NativeCallInfo {
    bool numeric = false;
    bool query = false;
    bool setup = false;
};

// One recorded effect of an init-like function.
struct InitEffect {
    bool isNative = false;
    std::string_view name;
    SymbolId symbol = 0;
    ScriptValue value;  // a variable setting
    std::vector<ScriptValue> args;  // a native call
};
struct InitRecord {
    std::vector<InitEffect> effects;
    ScriptFunction residual;
    bool valid = false;
    std::uint32_t generation = 0;
};

// The classic class compiler, which the runtime asks to compile a classic
// function on its first call and again after a reload.
class ClassicCodeGen {
public:
    virtual ~ClassicCodeGen() = default;
    virtual Result<std::uint16_t> localSlot(std::uint8_t typeCode, std::string_view name) = 0;
    virtual Status compileStatement(std::vector<ScriptStatement>& out, const void* statement) = 0;
    virtual std::vector<std::string_view>& localNames() = 0;
    virtual bool keepResult() const = 0;
};
struct ClassVarInit {
    std::string_view name;  // translated, lower case
    ScriptValue value;
};
class ClassicCompiler {
public:
    virtual ~ClassicCompiler() = default;
    // The kept record of a class file's parsed functions, as context.
    virtual Result<const void*> parseClassicFunctions(ScriptRuntime& runtime, std::string_view path) = 0;
    virtual Result<std::unique_ptr<ClassicCodeGen>> beginFunction(ScriptRuntime& runtime, const ScriptClass* cls,
                                                                  const void* context) = 0;
    // Whether a statement sets a declared variable of the class to a constant.
    virtual Result<std::optional<ClassVarInit>> findClassVarInitializer(ScriptRuntime& runtime, const ScriptClass& cls,
                                                                       const ScriptStatement& statement) = 0;
};

struct FaultDetail {
    std::string source;
    std::string message;
    std::uint32_t line = 0;
};

struct EventSubscription {
    ScriptObject* listener = nullptr;
    std::string_view event;  // a copy in the runtime's arena
    SymbolId handler = 0;
};

// Hooks the level start installs (the engine side of the runtime).
// Whether a text stored into the int variable `variable` stands for a number.
using NameToNumberHook = std::optional<std::int32_t> (*)(void* context, std::string_view variable, std::string_view text);
using NativeMethodHook = Result<ScriptValue> (*)(void* context, ScriptRuntime& runtime, ScriptObject* object,
                                                  std::string_view method, const ScriptValue* args, std::uint32_t count);
using HostVariableHook = std::optional<ScriptValue> (*)(void* context, ScriptObject& object, std::string_view field);
using HostKindHook = std::string_view (*)(void* context, const ScriptObject& object);
// The bytes of a class file by its path as written; none when there is none.
using ScriptReadHook = Result<std::optional<std::string>> (*)(void* context, std::string_view path);
// Answers a trait method for a component whose class has a native handler table.
using NativeHandlerHook = CallResult (*)(void* context, ScriptRuntime& runtime, ScriptObject& component,
                                         std::uint8_t kind, std::string_view method, ScriptValue* args,
                                         std::uint32_t count);

struct ScriptRuntime {
    ScriptRuntime();
    ~ScriptRuntime();
    ScriptRuntime(const ScriptRuntime&) = delete;
    ScriptRuntime& operator=(const ScriptRuntime&) = delete;

    FaultDetail diagnostic;  // filled by failStatement
    ScriptObject* actingObject = nullptr;
    std::unordered_map<std::string, std::uint32_t> unknownNames;
    std::uint64_t topLevelCalls = 0;
    // Temporaries of a top-level call; reset when the depth returns to 0.
    Arena scratch;
    // Values that outlive a top-level call.
    Arena arena;
    // Compiled function bodies, and the number that tells this runtime's
    // apart from another's (numbers are never reused).
    Arena code;
    std::uint64_t codeId = 0;
    bool compileBodies = true;
    // Run bodies without loops and calls compiled also when the engine calls
    // them, not only as inner calls (for tests).
    bool compileEveryBody = false;
    // Frames of the calls compiled bodies make to one another, as a stack.
    std::unique_ptr<std::byte[]> compiledFrames;
    std::uint32_t compiledLevels = 0;
    FaultDetail fault;
    NameToNumberHook nameToNumber = nullptr;
    void* nameToNumberContext = nullptr;
    NativeMethodHook nativeMethod = nullptr;
    void* nativeMethodContext = nullptr;
    HostVariableHook hostVariable = nullptr;
    void* hostVariableContext = nullptr;
    HostKindHook hostKind = nullptr;
    void* hostKindContext = nullptr;
    ScriptReadHook readScript = nullptr;
    void* readScriptContext = nullptr;
    std::unordered_map<const FunctionSlot*, std::unordered_map<const ScriptClass*, std::unique_ptr<InitRecord>>> initRecords;
    std::vector<EventSubscription> subscriptions;
    // One snapshot buffer per emit depth, kept between emits.
    std::array<std::vector<EventSubscription>, 8> emitSnapshots;
    NativeHandlerHook nativeHandler = nullptr;
    void* nativeHandlerContext = nullptr;
    // Set by the level start with the hooks that have a world context.
    bool hostVariablePresent = false;
    bool nativeMethodPresent = false;
    // The engine's ability-component table and its row count.
    const void* abilityTable = nullptr;
    std::uint32_t abilityCount = 0;
    std::uint32_t callDepth = 0;
    std::uint32_t generation = 0;
    std::uint32_t emitDepth = 0;
    bool recordedInit = false;
    bool linkedCall = false;
    // Set by the outermost script-call boundary (script_call_boundary.h).
    bool insideScriptCall = false;

    // Natives.
    IdMap<NativeEntry> natives;
    std::vector<std::unique_ptr<NativeEntry>> nativeStore;
    std::unordered_map<std::string, SymbolId> scriptNames;
    std::unordered_map<std::string, std::uint32_t> unknownFunctions;
    std::unordered_set<SymbolId> classicFunctionNames;

    // The object registry: objects in creation order and the first object
    // of each lower-cased name.
    std::vector<std::unique_ptr<ScriptObject>> objects;
    std::unordered_map<std::string, ScriptObject*> objectsByName;
    std::vector<std::unique_ptr<ScriptObject>> componentObjects;
    std::vector<std::unique_ptr<ScriptClass>> classes;
    // Classic classes and parsed class files (arena records), by lower-cased path.
    std::unordered_map<std::string, ScriptClass*> classMap;
    std::unordered_map<std::string, const void*> classicScripts;
    std::vector<std::unique_ptr<FunctionSlot>> slots;
    std::unordered_map<const ComponentDecl*, ScriptClass*> componentClasses;
    // Filled by the checker before any script runs.
    std::unordered_map<const ComponentDecl*, const ComponentLayout*> componentLayouts;
    // Qualified names of the declared enums, for enum value texts.
    std::vector<std::string_view> enumNames;

    // Objects of other levels named by restored references, by the
    // lower-cased "level::name", and their one class.
    std::unordered_map<std::string, ScriptObject*> farObjects;
    std::vector<std::unique_ptr<ScriptObject>> farObjectStore;
    ScriptClass* farClass = nullptr;

    ClassicCompiler* classicCompiler = nullptr;
    const FoundationTables* foundation = nullptr;  // loadFoundation() when none

    // Safety bounds.
    std::uint32_t evalNesting = 0;
    std::uintptr_t stackBase = 0;  // where the outermost evaluation began
    std::uint64_t stepBudget = kDefaultStepBudget;
    std::uint64_t stepsUsed = 0;
    std::uint64_t byteBudget = kDefaultByteBudget;
    std::vector<std::unique_ptr<char[]>> retiredTexts;
    // Argument values of the calls being made, as a stack, so that calls
    // allocate nothing and evaluation frames stay small.
    std::unique_ptr<ScriptValue[]> argStack;
    std::uint32_t argTop = 0;
    std::unique_ptr<NamedValue[]> namedStack;
    std::uint32_t namedTop = 0;

    // Makes a world object of the name, entered in the registry.
    Result<ScriptObject*> createObject(std::string_view name, ScriptClass* cls);
    ScriptClass* newClass();
    FunctionSlot* newSlot();
    const FoundationTables& foundationTables();
};

// The object whose name equals `name` ignoring ASCII case, or none.
ScriptObject* objectByName(ScriptRuntime& runtime, std::string_view name);

// Running functions.
CallResult runFunction(ScriptRuntime& runtime, ScriptObject* self, FunctionSlot& slot, const ScriptValue* args,
                       std::uint32_t count);
Result<const ScriptFunction*> compileFunction(ScriptRuntime& runtime, FunctionSlot& slot);
CallResult invokeFunction(ScriptRuntime& runtime, ScriptObject* self, const ScriptFunction& function,
                          const ScriptValue* args, std::uint32_t count, const NamedValue* named = nullptr,
                          std::uint32_t namedCount = 0);
Result<BlockExit> runBlock(ScriptRuntime& runtime, CallFrame& frame, StatementList statements);
Result<ScriptValue> storeAssignment(ScriptRuntime& runtime, CallFrame& frame, const AssignOps& assign,
                                    const ScriptValue& value);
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
void countUnknownName(ScriptRuntime& runtime, std::string_view name);
// Truth results: bools in .hvs code (or outside any function), ints in classic.
ScriptValue truthValue(const CallFrame* frame, bool truth);

// Calls.
Result<ScriptValue> callByName(ScriptRuntime& runtime, ScriptObject* self, SymbolId id, std::string_view name,
                               const ScriptValue* args, std::uint32_t count, const CallFrame* caller = nullptr);
Result<ScriptValue> callLinked(ScriptRuntime& runtime, CallFrame& frame, const CallTarget& target,
                               const ScriptValue* args, std::uint32_t count, const ExprNode* node);
Result<ScriptValue> callMethod(ScriptRuntime& runtime, CallFrame& frame, const ExprNode* node);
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
CallResult callComponentFunction(ScriptRuntime& runtime, ScriptObject& object, SymbolId id, std::string_view name,
                                 const ScriptValue* args, std::uint32_t count);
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
