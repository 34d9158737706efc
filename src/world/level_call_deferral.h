#pragma once

// Level-changing natives called while a level load is pending wait for the next level.

#include <cstdint>
#include <vector>

#include "base/result.h"
#include "script/runtime/runtime.h"
#include "world/state/world.h"

namespace halvren::world {

// Whether the call waits for the next level: deferred calls are recorded in
// `deferred_natives` with copies of their texts. OutOfMemory.
Result<bool> deferLevelCall(state::World& world, state::DeferredKind kind, const script::ScriptValue* args,
                            std::uint32_t count);

// A recorded call's arguments, their texts read from the call's own copies.
std::vector<script::ScriptValue> deferredArguments(const state::DeferredLevelCall& call);

}  // namespace halvren::world
