/*
 * Tests an object's method set for a name and runs hooks that pass a number through script,
 * falling back to the number given when no script answers.
 */
#include "battle/strike/hook_calls.h"

#include "battle/texts/battle_log.h"
#include "world/state/world.h"

namespace halvren::battle::strike {

bool definesName(const script::runtime::ScriptObject& object, script::runtime::TraitHookCache& cache, std::string_view name) {
    // The set is an array of 64-bit words: bit 70 is bit 6 of word 1.
    const std::uint32_t bit = script::runtime::hookBit(cache, name);
    return ((object.methodSet[bit / 64] >> (bit % 64)) & 1u) != 0;
}

bool defines(const script::runtime::ScriptObject& object, Hook& hook) { return definesName(object, hook.bit, hook.bare); }

Result<std::int32_t> chainValue(state::BattleState& battle, world::state::World& world, Hook& hook,
                                script::runtime::ScriptObject* const* hosts, std::uint32_t hostCount,
                                script::ScriptValue* args, std::uint32_t count, std::int32_t value,
                                const script::runtime::ScriptObject* traceHost) {
    const script::TraitMethod& method = script::runtime::hookMethod(hook.method, hook.full);
    // Overwrites the caller's last argument, so count must be at least 1 and that slot needs only
    // a placeholder.
    args[count - 1] = script::ScriptValue::ofInt(value);
    HV_TRY_ASSIGN(script::runtime::CallResult result,
                  script::runtime::callTraitMethod(*world.runtime, hosts, hostCount, method, args, count));
    // An error has already returned above; this is a call that ran without an answer.
    if (!result.answered) return value;
    const std::int32_t after = script::valueAsInt(result.value);
    // An answer equal to the input leaves no trace.
    if (traceHost != nullptr && after != value)
        traceChainChange(battle.log ? &*battle.log : nullptr, {hook.bare, traceHost->name, value, after});
    return after;
}

script::ScriptValue refOf(script::runtime::ScriptObject* object) {
    return object != nullptr ? script::runtime::referenceTo(*object) : script::ScriptValue::nil();
}

}  // namespace halvren::battle::strike
