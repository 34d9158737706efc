#pragma once

// Level-changing natives called while a level load is pending: kept for the next level.

#include <cstdint>

#include "base/result.h"
#include "script/value.h"
#include "world/state/world.h"

namespace halvren::world {

// Whether the call is kept in `deferred_natives` instead of acting now: with
// a level load pending, every call while the natives are replayed or while
// no other script function has started since the load was asked for in this
// call; a later call only when it is itself a level load (which is then
// dropped). Texts are copied, object references kept as their names.
// OutOfMemory.
Result<bool> deferLevelCall(state::World& world, state::DeferredKind kind, const script::ScriptValue* args,
                            std::uint32_t count);

}  // namespace halvren::world
