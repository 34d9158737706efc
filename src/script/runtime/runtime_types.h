#pragma once

// The records the interpreter state is made of: classes, function slots,
// frames, natives and the hooks the engine installs.

#include <array>
#include <atomic>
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

// Counts every entry made in any IdMap, so that a lookup remembered from
// one (a class's handler slots) knows when a table may answer otherwise.
inline std::atomic<std::uint64_t> gIdMapEdits{1};
inline std::uint64_t idMapEdits() { return gIdMapEdits.load(std::memory_order_relaxed); }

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
        gIdMapEdits.fetch_add(1, std::memory_order_relaxed);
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
    // The .hvs functions trait calls and events last found in the chain,
    // by trait method or handler: see findHandlerSlot.
    struct HandlerSlot {
        std::uintptr_t key = 0;
        std::uint64_t edits = 0;
        FunctionSlot* slot = nullptr;
        const ScriptFunction* function = nullptr;
    };
    std::array<HandlerSlot, 4> handlerSlots{};
};

// What a script call gives back when it does not fail (a failure is the
// Result's error, a ScriptFault's place and message in the runtime's fault).
struct CallResult {
    ScriptValue value;
    bool answered = false;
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
    std::uint32_t place = 0;  // where the listener last stood in its host's components
};

}  // namespace halvren::script::runtime
