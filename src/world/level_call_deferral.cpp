/*
 * Records natives called while a level load is pending, and rebuilds their arguments for the
 * replay.
 */
#include "world/level_call_deferral.h"

#include "base/memory_boundary.h"

namespace halvren::world {

Result<bool> deferLevelCall(state::World& world, state::DeferredKind kind, const script::ScriptValue* args,
                            std::uint32_t count) {
    if (world.level_to_load.empty()) return false;
    const script::runtime::ScriptRuntime& runtime = *world.runtime;
    // True while the top-level script call that requested the load is still running.
    const bool sameCall = runtime.callDepth != 0 && runtime.topLevelCalls == world.load_request_serial;
    // Outside that call and a replay nothing is recorded: a further level_load is answered as
    // waiting, and other kinds are left to run now.
    if (world.replaying_natives == 0 && !sameCall) return kind == state::DeferredKind::level_load;
    HV_TRY(withMemoryBoundary([&]() -> Status {
        state::DeferredLevelCall call;
        call.kind = kind;
        call.args.assign(args, args + count);
        for (std::uint32_t i = 0; i < count; ++i)
            if (args[i].kind == script::ValueKind::string) call.texts.emplace_back(args[i].payload.s);
        // The values keep no view of the caller's texts: deferredArguments binds them again.
        for (script::ScriptValue& value : call.args)
            if (value.kind == script::ValueKind::string) value = script::ScriptValue::ofString({});
        world.deferred_natives.push_back(std::move(call));
        return {};
    }));
    return true;
}

// Texts are matched to the string arguments in order: for (string, number, string) they fill the
// first and third. The results view call.texts, so the call must outlive them.
std::vector<script::ScriptValue> deferredArguments(const state::DeferredLevelCall& call) {
    std::vector<script::ScriptValue> out = call.args;
    std::size_t text = 0;
    for (script::ScriptValue& value : out)
        if (value.kind == script::ValueKind::string && text < call.texts.size())
            value = script::ScriptValue::ofString(call.texts[text++]);
    return out;
}

}  // namespace halvren::world
