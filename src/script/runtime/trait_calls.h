#pragma once

// The engine's calls of foundation trait methods on the components of
// hosts, method sets and roles, calls by name, class names, events and
// battle variables.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "script/runtime/runtime.h"
#include "script/traits.h"

namespace halvren::world::state {
struct World;
}
namespace halvren::battle::state {
struct BattleState;
}

namespace halvren::script::runtime {

// Asks every component of the hosts that defines the method, in host and
// attach order, and joins the answers by the method's combine mode. A chain
// method rewrites the last argument. Only OutOfMemory is returned as an
// error; other handler errors are logged and skipped.
Result<CallResult> callTraitMethod(ScriptRuntime& runtime, ScriptObject* const* hosts, std::uint32_t hostCount,
                                   const TraitMethod& method, ScriptValue* args, std::uint32_t count);

// "warning: <component>.<method>: <ErrorName>"
void warnHandlerError(std::string_view component, std::string_view method, Error error);
// "warning: <source>:<line>: <message> (<component>.<method>)"
void warnScriptFault(const FaultDetail& fault, std::string_view component, std::string_view method);

// One per engine call site: the method or bit found on first use. A name
// the foundation lacks stops the program.
struct TraitHookCache {
    const TraitMethod* method = nullptr;
    std::uint32_t bit = 0;
    bool found = false;
};
const TraitMethod& hookMethod(TraitHookCache& cache, std::string_view fullName);
std::uint32_t hookBit(TraitHookCache& cache, std::string_view name);

bool heroCanSelect(ScriptRuntime& runtime, ScriptObject& hero);
Result<bool> fighterCanPush(ScriptRuntime& runtime, ScriptObject& fighter);

// Method sets and roles.
inline constexpr std::uint8_t kHeroRole = 0;
inline constexpr std::uint8_t kEnemyRole = 1;
void recomputeMethodSet(ScriptRuntime& runtime, ScriptObject& object);
Status setFighterRole(ScriptRuntime& runtime, ScriptObject& fighter, std::uint8_t role, bool grant);
// Never interns the name: a name no script mentioned is no answer.
Result<CallResult> callObjectFunction(ScriptRuntime& runtime, ScriptObject& object, std::string_view name,
                                      const ScriptValue* args, std::uint32_t count);

// A classic declaration's statements as the class-name walk sees them.
struct ClassicSourceEntry {
    std::string_view directivePath;  // an #include or #inherit line
    const ClassicSourceEntry* nested = nullptr;  // a declaration's entries
    std::uint32_t nestedCount = 0;
    bool isDirective = false;
};
// The classic seam: the entries of a classic function's declaration.
using ClassicSourcesHook = Span<const ClassicSourceEntry> (*)(const ClassicFunctionDecl& declaration);
void setClassicSourcesHook(ClassicSourcesHook hook);
ClassicSourcesHook classicSourcesHook();
std::optional<std::string_view> classNameFromSources(Span<const ClassicSourceEntry> entries);
std::string_view objectClassName(ScriptRuntime& runtime, ScriptClass* chain);
bool isCombatLevel(const ScriptClass* chain);

struct ObjectIdentity {
    std::string_view className;
    std::string_view name;
    std::uint32_t classicId = 0;
};
// Outside project mode only the classic id takes part.
ObjectIdentity objectIdentity(ScriptRuntime& runtime, ScriptObject& object);

std::string classScriptName(std::string_view name);  // "<name>.s"
std::string underscoreName(std::string_view first, std::string_view second);

// Events.
Result<std::int32_t> subscribeHandler(ScriptRuntime& runtime, ScriptObject* component, std::string_view event,
                                      std::string_view handler);
Result<std::int32_t> unsubscribeHandler(ScriptRuntime& runtime, ScriptObject* component, std::string_view event,
                                        std::optional<std::string_view> handler);
Result<std::int32_t> emitEvent(ScriptRuntime& runtime, world::state::World* world, std::string_view event,
                               const ScriptValue* args, std::uint32_t count);

// Battle variables.
Status setBattleVar(battle::state::BattleState& battle, world::state::World& world, std::string_view name, const ScriptValue& value);
struct AnsweredValue {
    ScriptValue value;
    bool answered = false;
};
AnsweredValue fighterSideValue(world::state::World& world, ScriptObject& object, std::string_view key);

// The battle tile [x, y] as a script value; the combat floor gives it.
using TileValueHook = Result<ScriptValue> (*)(world::state::World& world, std::int32_t x, std::int32_t y);
void setTileValueHook(TileValueHook hook);
TileValueHook tileValueHook();

// The six natives of events and battle variables, with the World as context.
Result<ScriptValue> nativeSubscribe(void* context, ScriptRuntime& runtime, ScriptObject* acting, const ScriptValue* args,
                                    std::uint32_t count);
Result<ScriptValue> nativeUnsubscribe(void* context, ScriptRuntime& runtime, ScriptObject* acting,
                                      const ScriptValue* args, std::uint32_t count);
Result<ScriptValue> nativeEmit(void* context, ScriptRuntime& runtime, ScriptObject* acting, const ScriptValue* args,
                               std::uint32_t count);
Result<ScriptValue> nativeBattleSetVar(void* context, ScriptRuntime& runtime, ScriptObject* acting,
                                       const ScriptValue* args, std::uint32_t count);
Result<ScriptValue> nativeBattleAddVar(void* context, ScriptRuntime& runtime, ScriptObject* acting,
                                       const ScriptValue* args, std::uint32_t count);
Result<ScriptValue> nativeBattleGetVar(void* context, ScriptRuntime& runtime, ScriptObject* acting,
                                       const ScriptValue* args, std::uint32_t count);

}  // namespace halvren::script::runtime

namespace halvren::script::runtime {

// What the checker asks of a name that may be a native.
struct SymbolAnswer {
    std::string_view signature;
    std::optional<std::string_view> scriptName;  // none; empty (unlisted); a text
    SymbolId id = 0;
    bool found = false;
};
SymbolAnswer lookupSymbolHook(const ScriptRuntime& runtime, std::string_view name);

}  // namespace halvren::script::runtime
