/*
 * Asks the components of some hosts to answer one trait method and folds their answers into one
 * result by the method's combine mode. callTraitMethod enters the script-call boundary,
 * callTraitMethodInside walks hosts and components, and askComponent picks what runs for each: a
 * script function, the engine's native handler or a sibling's function. A component that fails is
 * logged and skipped so that the others still answer; the one error that ends the walk is
 * OutOfMemory. Engine code names its hooks as text, resolved once into a TraitHookCache.
 */
#include "script/runtime/trait_calls.h"

#include <cstdlib>

#include "base/log.h"
#include "base/text.h"
#include "script/runtime/script_call_boundary.h"

namespace halvren {
void writeLogLine(std::string_view prefix, std::string_view message);
}

namespace halvren::script::runtime {

namespace {

// The set is four 64-bit words: bit 70 is bit 6 of word 1. A bit at or past kMethodSetBits answers
// false before the array is indexed.
bool hasBit(const std::array<std::uint64_t, 4>& set, std::uint32_t bit) {
    return bit < kMethodSetBits && ((set[bit / 64] >> (bit % 64)) & 1u) != 0;
}

// hookMethod returns a reference and hookBit a plain number, so neither can answer "none". A name
// the engine relies on but the foundation lacks therefore ends the process.
[[noreturn]] void stopMissing(std::string_view what, std::string_view name) {
    writeLogLine("", text::cat("foundation/traits.hvs has no ", what, " ", name));
    std::exit(1);
}

// The index of a chain method's last argument: the commas of its parameters.
std::uint32_t chainIndex(const TraitMethod& method) { return method.commas; }

// A component the engine answers itself, or one whose call goes to a
// sibling's function.
[[gnu::noinline]] bool askOtherwise(ScriptRuntime& runtime, ScriptObject& component, const TraitMethod& method,
                                    ScriptValue* args, std::uint32_t count, CallResult& out, Error& error) {
    const ScriptClass* cls = component.cls;
    Result<CallResult> result = CallResult{};
    if (cls != nullptr && cls->nativeHandlers != nullptr) {
        result = runtime.nativeHandler(runtime.nativeHandlerContext, runtime, component, cls->nativeKind, method.name,
                                       args, count);
        if (!result && result.error() != Error::OutOfMemory && result.error() != Error::ScriptFault) {
            runtime.fault = {std::string(component.name), std::string(errorName(result.error())), 0};
            error = Error::ScriptFault;
            return false;
        }
    } else {
        result = callComponentFunction(runtime, component, method.symbol, method.name, args, count);
    }
    if (!result) {
        error = result.error();
        return false;
    }
    out = *result;
    return true;
}

// The component's answer in `out` (left not answered when it has none), or
// false with the error in `error`.
bool askComponent(ScriptRuntime& runtime, ScriptObject& component, const TraitMethod& method, ScriptValue* args,
                  std::uint32_t count, CallResult& out, Error& error) {
    ScriptClass* cls = component.cls;
    const bool native = cls != nullptr && cls->nativeHandlers != nullptr;
    if (!native) {
        // callComponentFunction's own function of the component, run from here.
        const HandlerLookup found =
            findHandler(cls, reinterpret_cast<std::uintptr_t>(&method), method.symbol, method.name, true);
        // The method's address is the key under which the class remembers this lookup, so a
        // TraitMethod has to stay where it is while classes may hold it.
        if (found.function != nullptr) [[likely]]
            return runHandlerInto(runtime, &component, *found.slot, *found.function, args, count, out, error);
        if (FunctionSlot* slot = found.slot) {
            // A slot found by symbol whose name differs counts as no answer: true is returned with
            // `out` untouched.
            if (!functionSlotNameMatches(*slot, method.name)) return true;
            return runFunctionInto(runtime, &component, *slot, args, count, out, error);
        }
    } else if (!hasBit(cls->methodSet, method.bit) || runtime.nativeHandler == nullptr) {
        return true;
    }
    return askOtherwise(runtime, component, method, args, count, out, error);
}

}  // namespace

void warnHandlerError(std::string_view component, std::string_view method, Error error) {
    logWarningf(component, ".", method, ": ", errorName(error));
}

// Reads the place from the fault detail, so it has to run before another call can replace
// runtime.fault.
void warnScriptFault(const FaultDetail& fault, std::string_view component, std::string_view method) {
    logWarningf(fault.source, ":", static_cast<unsigned long long>(fault.line), ": ", text::cutLongWords(fault.message),
                " (", component, ".", method, ")");
}

namespace {

Result<CallResult> callTraitMethodInside(ScriptRuntime& runtime, ScriptObject* const* hosts, std::uint32_t hostCount,
                                         const TraitMethod& method, ScriptValue* args, std::uint32_t count) {
    CallResult none;
    none.value = ScriptValue::ofInt(0);
    // Hosts and components are chosen by method bit, so a method without one cannot be dispatched
    // here. The result is an unanswered 0.
    if (!method.hasBit || method.native || hostCount == 0) return none;
    // The comma count is the index of the last argument: three parameters have two commas, so
    // args[2].
    const std::uint32_t last = method.combine == CombineMode::chain ? chainIndex(method) : 0;
    bool answered = false;
    ScriptValue kept;
    std::int32_t sum = 0;
    for (std::uint32_t h = 0; h < hostCount; ++h) {
        ScriptObject* host = hosts[h];
        if (host == nullptr || !hasBit(host->methodSet, method.bit)) continue;
        // Handlers may attach components: the count is taken once and each
        // component fetched again by index, no pointer kept across a call.
        const std::size_t componentCount = host->components.size();
        // Components attached during the walk are not asked in this round: with three at the
        // start, a fourth added by a handler waits for the next call. The second test covers a
        // list that shrank.
        for (std::size_t c = 0; c < componentCount && c < host->components.size(); ++c) {
            ScriptObject* component = host->components[c];
            // Zero needed roles means no restriction; otherwise one shared bit is enough. Needed 6
            // on a host with mask 2 is asked, needed 4 is not.
            if (component->neededRoles != 0 && (component->neededRoles & host->roleMask) == 0) continue;
            CallResult answer;
            Error error;
            if (!askComponent(runtime, *component, method, args, count, answer, error)) {
                if (error == Error::OutOfMemory) return Error::OutOfMemory;
                if (error == Error::ScriptFault) warnScriptFault(runtime.fault, component->name, method.name);
                else warnHandlerError(component->name, method.name, error);
                continue;
            }
            // A handler that returns nil counts as not having answered, so it neither vetoes nor
            // changes a sum.
            if (!answer.answered || answer.value.kind == ValueKind::nil) continue;
            answered = true;
            switch (method.combine) {
                // Every component is asked and the last answer wins.
                case CombineMode::all: kept = answer.value; break;
                case CombineMode::chain:
                    // The answer replaces the last argument in the caller's own array, so the next
                    // component receives it. Starting from 10, a first answer of 15 is what the
                    // second one sees; if that returns 12, the result is 12.
                    if (last < count) args[last] = ScriptValue::ofInt(valueAsInt(answer.value));
                    break;
                case CombineMode::veto:
                    if (!truthOfValue(answer.value)) return CallResult{ScriptValue::ofBool(false), true};
                    break;
                case CombineMode::first: return CallResult{answer.value, true};
                case CombineMode::handled:
                    if (truthOfValue(answer.value)) return CallResult{ScriptValue::ofBool(true), true};
                    break;
                case CombineMode::sum:
                    // Added as unsigned because signed overflow is undefined; 2147483647 + 1 wraps
                    // to -2147483648.
                    sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) +
                                                    static_cast<std::uint32_t>(valueAsInt(answer.value)));
                    break;
            }
        }
    }
    if (!answered) return none;
    switch (method.combine) {
        case CombineMode::all: return CallResult{kept, true};
        case CombineMode::chain: return CallResult{last < count ? args[last] : ScriptValue::ofInt(0), true};
        // Getting here means no answer was false, since a false one returns from inside the loop.
        // Handled mirrors this: no answer was true.
        case CombineMode::veto: return CallResult{ScriptValue::ofBool(true), true};
        case CombineMode::handled: return CallResult{ScriptValue::ofBool(false), true};
        case CombineMode::sum: return CallResult{ScriptValue::ofInt(sum), true};
        case CombineMode::first: break;
    }
    return none;
}

}  // namespace

Result<CallResult> callTraitMethod(ScriptRuntime& runtime, ScriptObject* const* hosts, std::uint32_t hostCount,
                                   const TraitMethod& method, ScriptValue* args, std::uint32_t count) {
    return atScriptCallBoundary(runtime,
                                [&] { return callTraitMethodInside(runtime, hosts, hostCount, method, args, count); });
}

const TraitMethod& hookMethod(TraitHookCache& cache, std::string_view fullName) {
    // The name is looked up on the first call alone; later calls ignore `fullName`, so one cache
    // must serve one name.
    if (cache.method == nullptr) {
        cache.method = findTraitMethod(fullName);
        if (cache.method == nullptr) stopMissing("method", fullName);
    }
    return *cache.method;
}

std::uint32_t hookBit(TraitHookCache& cache, std::string_view name) {
    // A separate flag is needed because 0 is a valid bit. The bit is the name's position in
    // bitNames, so the search runs once per cache.
    if (!cache.found) {
        const auto& names = loadFoundation().bitNames;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) {
                cache.bit = static_cast<std::uint32_t>(i);
                cache.found = true;
                break;
            }
        if (!cache.found) stopMissing("method or mark", name);
    }
    return cache.bit;
}

bool heroCanSelect(ScriptRuntime& runtime, ScriptObject& hero) {
    static TraitHookCache cache;
    ScriptObject* hosts[] = {&hero};
    Result<CallResult> result = callTraitMethod(runtime, hosts, 1, hookMethod(cache, "Hero.CanSelect"), nullptr, 0);
    // Selecting is allowed unless a component says otherwise: an error and silence both give true.
    if (!result || !result->answered) return true;
    return truthOfValue(result->value);
}

Result<bool> fighterCanPush(ScriptRuntime& runtime, ScriptObject& fighter) {
    static TraitHookCache cache;
    ScriptObject* hosts[] = {&fighter};
    // Unlike heroCanSelect, an error goes up to the caller; only silence counts as permission.
    HV_TRY_ASSIGN(CallResult result, callTraitMethod(runtime, hosts, 1, hookMethod(cache, "Fighter.CanPush"), nullptr, 0));
    if (!result.answered) return true;
    return truthOfValue(result.value);
}

}  // namespace halvren::script::runtime
