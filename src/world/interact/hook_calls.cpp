/*
 * Wraps trait method calls for the interaction code: a bit test says whether an object has a
 * method, callHook runs it on one host, and refused or handled reads the answer.
 */
#include "world/interact/hook_calls.h"

namespace halvren::world {

using script::runtime::ScriptObject;

bool hostHasBit(const ScriptObject& object, script::runtime::TraitHookCache& cache, std::string_view shortName) {
    const std::uint32_t bit = script::runtime::hookBit(cache, shortName);
    // The set is an array of 64-bit words: bit 70 is bit 6 of word 1.
    return ((object.methodSet[bit / 64] >> (bit % 64)) & 1u) != 0;
}

Result<script::runtime::CallResult> callHook(state::World& world, ScriptObject& host,
                                             script::runtime::TraitHookCache& cache, std::string_view fullName,
                                             script::ScriptValue* args, std::uint32_t count) {
    ScriptObject* hosts[] = {&host};
    return script::runtime::callTraitMethod(*world.runtime, hosts, 1, script::runtime::hookMethod(cache, fullName), args,
                                            count);
}

// With no answer, both this and handled are false, so the engine's own action goes on.
bool refused(const script::runtime::CallResult& answer) { return answer.answered && !script::truthOfValue(answer.value); }

bool handled(const script::runtime::CallResult& answer) { return answer.answered && script::truthOfValue(answer.value); }

script::ScriptValue objectValue(ScriptObject* object) {
    return object != nullptr ? script::runtime::referenceTo(*object) : script::ScriptValue::nil();
}

bool hasNoHands(const ScriptObject& object) {
    // The cache is shared by all calls, which works because the name asked for here is fixed.
    static script::runtime::TraitHookCache noHands;
    return hostHasBit(object, noHands, "NoHands");
}

}  // namespace halvren::world
